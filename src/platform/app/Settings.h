#pragma once

#include <string>

namespace platform {

/// How the local ad provider answers: adverts always ready, never ready, or every request failing.
enum class AdsMode { Ready, None, Fail };

/// Values supplied with the build (SDK keys and ad-unit ids) and the ads mode.
///
/// They come from `<contentPath>/settings.json`; each is overridden by a non-empty environment
/// variable (ORCHARD_AD_APP_KEY, ORCHARD_AD_BANNER_ID, ORCHARD_ANALYTICS_KEY,
/// ORCHARD_BRIDGE_INTERSTITIAL_UNIT, ORCHARD_BRIDGE_REWARD_UNIT, ORCHARD_ADS). Every key and id is
/// registered with Debug::AddSecret as soon as it is known, so no log line can show it.
///
/// The ads mode is, from strongest to weakest: SetAdsMode (the `--ads` flag), ORCHARD_ADS, the
/// file's "ads" ("auto" or absent defers), then `none` in headless runs and `ready` in a window.
class Settings {
public:
    /// Reads the settings file and the environment. Throws std::runtime_error naming the file
    /// when it is missing, is not JSON, or holds a value of the wrong kind.
    static void Load();
    /// True once Load succeeded.
    static bool loaded();
    /// The settings file: `<contentPath>/settings.json`.
    static std::string FilePath();

    /// The ad mediation SDK's application key (32 letters and digits).
    static std::string adAppKey();
    /// The banner placement id (5 digits).
    static std::string adBannerId();
    /// The analytics SDK's API key (20 upper-case letters and digits).
    static std::string analyticsKey();
    /// The short-video platform's interstitial ad-unit id (18 lower-case letters and digits).
    static std::string bridgeInterstitialUnit();
    /// The short-video platform's rewarded-video ad-unit id (18 lower-case letters and digits).
    static std::string bridgeRewardUnit();

    /// Real seconds the local ad network leaves between two interstitials
    /// ("interstitialIntervalSeconds", 60 when the file has none).
    static float interstitialIntervalSeconds();
    /// Level results the local ad network lets pass before its first interstitial
    /// ("interstitialLevelsBeforeFirst", 3 when the file has none).
    static int interstitialLevelsBeforeFirst();

    /// The ads mode in force now (see the class comment for the order of sources).
    static AdsMode adsMode();
    /// Forces the ads mode (the command line's `--ads`); beats the environment and the file.
    static void SetAdsMode(AdsMode mode);
    /// Parses "ready", "none" or "fail"; false for anything else.
    static bool ParseAdsMode(const std::string& text, AdsMode& mode);
    /// "ready", "none" or "fail".
    static const char* AdsModeName(AdsMode mode);

    /// Forgets everything read or forced, so the next access reads again. Used only by tests.
    static void ResetForTests();
};

}  // namespace platform
