#pragma once

#include <memory>
#include <string>

#include "platform/app/Settings.h"
#include "platform/async/Task.h"
#include "platform/sdk/AdMediation.h"

namespace platform {

/// Real-time delays of the local ad network, in seconds.
struct LocalAdTimings {
    /// From a request to its first event, and between events that follow one another.
    float responseDelay = 0.1f;
    /// From Init to its result.
    float initDelay = 0.3f;
    /// Countdown of a rewarded video, from the request to its end.
    float rewardedSeconds = 3.0f;
    /// Countdown of an interstitial, from the request until it closes by itself.
    float interstitialSeconds = 2.0f;
    /// From an advert closing until the next one of its format is ready.
    float reloadSeconds = 0.5f;
    /// From LoadBanner to its result.
    float bannerLoadSeconds = 0.3f;
};

/// How often the local network lets an interstitial be shown, as mediation dashboards set it on
/// the network's side. Zero values pace nothing.
struct InterstitialPacing {
    /// Real seconds from one interstitial being shown until the next may be.
    float minIntervalSeconds = 0.0f;
    /// Readiness questions answered "not ready" before the first interstitial; a game asks once
    /// per natural break (a level's result), so this is the number of levels without one.
    int offersBeforeFirst = 0;
};

/// Format of a full-screen advert.
enum class AdFormat { Rewarded, Interstitial };

/// The full-screen placeholder of the advert showing now, for a UI to draw.
struct AdPlaceholder {
    /// True while an advert covers the screen.
    bool visible = false;
    /// Rewarded video or interstitial.
    AdFormat format = AdFormat::Rewarded;
    /// Scene name the advert was requested for.
    std::string scene;
    /// Real seconds until the countdown ends (0 once it has).
    float secondsLeft = 0.0f;
    /// Whole seconds to print on the countdown (secondsLeft rounded up).
    int countdown = 0;
};

/// The banner, for a UI to draw as a strip at its edge of the screen.
struct BannerState {
    /// True once a LoadBanner succeeded.
    bool loaded = false;
    /// True while the banner is displayed.
    bool visible = false;
    /// Size asked for.
    BannerSize size = BannerSize::Standard;
    /// Edge of the screen asked for.
    BannerPosition position = BannerPosition::Bottom;
    /// Height of the strip in density-independent pixels (50 for the standard size).
    float height = 50.0f;
};

/// An ad network that lives inside the game: adverts are always ready (`ready`), never ready
/// (`none`), or every request fails (`fail`: initialisation reports an error, the adverts claim
/// to be ready but fail to show, the banner fails to load).
///
/// A shown advert raises its events in the order a real network does, each after a short real
/// time delay on the main thread (engine coroutines), never inside the call that asked for it:
/// a rewarded video raises shown, started, then when its countdown ends ended and rewarded, then
/// closed; an interstitial raises shown, then closed. While an advert shows, no other of its
/// format is available; the next one is ready a moment after it closed. Interstitials are also
/// paced (InterstitialPacing): the network reports none ready for the first questions and until
/// the interval since the last one shown has passed.
class LocalAdMediation : public AdMediation {
public:
    /// A network answering in this mode.
    explicit LocalAdMediation(AdsMode mode, LocalAdTimings timings = {});
    ~LocalAdMediation() override;
    LocalAdMediation(const LocalAdMediation&) = delete;
    LocalAdMediation& operator=(const LocalAdMediation&) = delete;

    void Init(const std::string& appKey) override;
    bool IsInterstitialReady() override;
    void ShowInterstitial(const std::string& scene) override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo(const std::string& scene) override;
    void LoadBanner(const std::string& placementId, BannerSize size, BannerPosition position) override;
    void DisplayBanner(const std::string& placementId) override;
    void HideBanner(const std::string& placementId) override;
    void LaunchTestSuite(const std::string& appKey) override;
    void LaunchInspector() override;

    /// How the network answers.
    AdsMode mode() const { return mode_; }
    /// Changes how later requests are answered.
    void SetMode(AdsMode mode) { mode_ = mode; }
    /// The delays in use.
    const LocalAdTimings& timings() const { return timings_; }
    /// Changes the delays of later requests.
    void SetTimings(const LocalAdTimings& timings) { timings_ = timings; }
    /// True once initialisation succeeded.
    bool initialised() const { return initialised_; }
    /// The interstitial pacing in use.
    const InterstitialPacing& pacing() const { return pacing_; }
    /// Changes the interstitial pacing; questions already answered still count.
    void SetPacing(const InterstitialPacing& pacing) { pacing_ = pacing; }

    /// The full-screen advert showing now.
    AdPlaceholder placeholder() const;
    /// The banner.
    const BannerState& banner() const { return banner_; }
    /// The player taps the full-screen advert: raises its clicked event.
    void ClickPlaceholder();
    /// The player closes the full-screen advert: it closes at once; a rewarded video closed
    /// before its countdown ended reports no end and no reward.
    void ClosePlaceholder();
    /// The player taps the banner: raises BannerClicked.
    void ClickBanner();
    /// Times the test suite was asked for.
    int testSuiteLaunches() const { return testSuiteLaunches_; }
    /// Times the inspector was asked for.
    int inspectorLaunches() const { return inspectorLaunches_; }

private:
    // Each routine holds a weak copy of life_ and checks it after every wait and every event,
    // because a handler may destroy the network it listens to.
    using Life = std::weak_ptr<int>;

    void BeginShow(AdFormat format, const std::string& scene, float seconds);
    Task InitRoutine(Life life, AdsMode mode);
    Task RewardedRoutine(Life life, int show, std::string scene);
    Task InterstitialRoutine(Life life, int show, std::string scene);
    Task CloseRoutine(Life life, AdFormat format, std::string scene);
    Task ReloadRoutine(Life life, AdFormat format);
    Task BannerRoutine(Life life, int load, std::string placementId, AdsMode mode);
    Task RaiseLater(Life life, AdEvent kind, AdEventArgs args);
    static std::string RefusalReason(AdsMode mode, bool initialised, bool loaded, bool busy);
    bool IntervalPassed() const;

    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    AdsMode mode_;
    LocalAdTimings timings_;
    InterstitialPacing pacing_;
    int interstitialQuestions_ = 0;
    bool interstitialShownOnce_ = false;
    double lastInterstitialAt_ = 0.0;
    bool initCalled_ = false;
    bool initialised_ = false;
    bool rewardedLoaded_ = false;
    bool interstitialLoaded_ = false;
    bool showing_ = false;
    AdFormat showingFormat_ = AdFormat::Rewarded;
    std::string showingScene_;
    double endsAt_ = 0.0;
    int showId_ = 0;
    int bannerLoadId_ = 0;
    std::string bannerPlacement_;
    BannerState banner_;
    int testSuiteLaunches_ = 0;
    int inspectorLaunches_ = 0;
};

}  // namespace platform
