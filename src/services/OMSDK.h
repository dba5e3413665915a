#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "platform/sdk/AdMediation.h"

/// The game's only contact with the ad mediation SDK: starts it, shows the bottom banner once the
/// SDK is ready, offers interstitials when a result window opens, and shows rewarded videos whose
/// reward action runs when the SDK reports that the video ended. Every SDK event is logged.
class OMSDK : public Singleton<OMSDK> {
public:
    /// A reward action: no arguments, no result.
    using CompletedCallback = std::function<void()>;

    /// Reads the app key and banner id from the build settings and picks the local ad network
    /// in the mode the settings ask for.
    OMSDK();

    /// Starts the SDK and registers the event handlers (start-up, once).
    void initSDK();
    /// Shows an interstitial if one is ready; otherwise nothing.
    void showInterAd();
    /// Shows a rewarded video if one is ready, and keeps `callback` as the action to run when a
    /// video ends (replacing the previous one, shown or not). The action runs once for each video
    /// shown: a repeated end report only writes its log line.
    void ShowVideoAd(CompletedCallback callback);
    /// True while an interstitial asked for by showInterAd covers the screen (until the SDK
    /// reports it closed or failed); the result windows start their count-ups after it.
    bool isInterstitialShowing() const { return interstitialShowing_; }
    /// True if a rewarded video could be shown now (buttons that offer one show whether it is).
    bool isRewardedVideoReady();
    /// The same as ShowVideoAd(callback); the other arguments are not used.
    void showRewaredAd(CompletedCallback callback, std::function<void()> closeEvent, std::function<void()> errorEvent,
                       int32_t tryCount);

    /// The SDK behind the wrapper (tests inspect the local network through it).
    platform::AdMediation& mediation() { return *mediation_; }
    /// Puts another SDK behind the wrapper; call before initSDK (tests install fakes).
    void UseMediation(std::unique_ptr<platform::AdMediation> mediation) { mediation_ = std::move(mediation); }

private:
    void addLisenter();
    void SdkInitSuccessEvent();
    void SdkInitFailedEvent(const std::string& error);
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdShowedEvent(const std::string& scene);
    void RewardedVideoAdShowFailedEvent(const std::string& error);
    void RewardedVideoAdStartedEvent(const std::string& scene);
    void RewardedVideoAdEndedEvent(const std::string& scene);
    void RewardedVideoAdRewardedEvent(const std::string& scene);
    void RewardedVideoAdClickedEvent(const std::string& scene);
    void RewardedVideoAdClosedEvent(const std::string& scene);
    void InterstitialAdAvailabilityChangedEvent(bool available);
    void InterstitialAdShowedEvent(const std::string& scene);
    void InterstitialAdShowFailedEvent(const std::string& error);
    void InterstitialAdClickedEvent(const std::string& scene);
    void InterstitialAdClosedEvent(const std::string& scene);
    void BannerLoadSuccessEvent(const std::string& placementId);
    void BannerLoadFailedEvent(const std::string& placementId, const std::string& error);
    void BannerClickedEvent(const std::string& placementId);

    bool isTest = false;
    std::string appkey;
    std::string bannerId;
    CompletedCallback callbacks;
    // True from showing a video until its end report has run the stored action.
    bool rewardOwed_ = false;
    bool interstitialShowing_ = false;
    std::unique_ptr<platform::AdMediation> mediation_;
};
