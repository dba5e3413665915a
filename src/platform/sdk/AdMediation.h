#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace platform {

/// The kinds of event an ad mediation SDK reports.
enum class AdEvent {
    InitSucceeded,
    InitFailed,
    RewardedVideoAvailabilityChanged,
    RewardedVideoShown,
    RewardedVideoShowFailed,
    RewardedVideoStarted,
    RewardedVideoEnded,
    RewardedVideoRewarded,
    RewardedVideoClicked,
    RewardedVideoClosed,
    InterstitialAvailabilityChanged,
    InterstitialShown,
    InterstitialShowFailed,
    InterstitialClicked,
    InterstitialClosed,
    BannerLoaded,
    BannerLoadFailed,
    BannerClicked,
};

/// Number of AdEvent kinds.
constexpr size_t kAdEventCount = 18;

/// The data of one ad event; each kind fills the fields it has and leaves the rest empty.
struct AdEventArgs {
    /// Scene (placement) name the advert was shown for: the shown, started, ended, rewarded,
    /// clicked and closed events.
    std::string scene;
    /// Error description: the failed events.
    std::string error;
    /// Banner placement id: the banner events.
    std::string placementId;
    /// Availability flag: the availability-changed events.
    bool available = false;
};

/// Size of a banner advert.
enum class BannerSize { Standard, Large, Rectangle, Smart };

/// Where a banner sits on the screen.
enum class BannerPosition { Top, Bottom };

/// An ad mediation SDK: banner, interstitial and rewarded adverts from several networks.
///
/// Every result arrives later as an event, on the main thread, through the handler registered
/// for its kind. Handlers run inside the engine's guard, so a failing handler is logged and the
/// SDK goes on.
class AdMediation {
public:
    /// Handler of one event kind.
    using Handler = std::function<void(const AdEventArgs&)>;

    virtual ~AdMediation() = default;

    /// Starts the SDK with the application key; reports InitSucceeded or InitFailed later.
    virtual void Init(const std::string& appKey) = 0;
    /// True if an interstitial can be shown now.
    virtual bool IsInterstitialReady() = 0;
    /// Shows an interstitial for the named scene.
    virtual void ShowInterstitial(const std::string& scene) = 0;
    /// True if a rewarded video can be shown now.
    virtual bool IsRewardedVideoAvailable() = 0;
    /// Shows a rewarded video for the named scene; progress is reported through the events.
    virtual void ShowRewardedVideo(const std::string& scene) = 0;
    /// Loads a banner; reports BannerLoaded or BannerLoadFailed later.
    virtual void LoadBanner(const std::string& placementId, BannerSize size, BannerPosition position) = 0;
    /// Shows a loaded banner.
    virtual void DisplayBanner(const std::string& placementId) = 0;
    /// Hides a shown banner.
    virtual void HideBanner(const std::string& placementId) = 0;
    /// Shows the SDK's diagnostic screen (integration checks).
    virtual void LaunchTestSuite(const std::string& appKey) = 0;
    /// Shows the SDK's ad inspector.
    virtual void LaunchInspector() = 0;

    /// Registers the handler of one event kind, replacing an earlier one.
    void SetHandler(AdEvent kind, Handler handler);
    /// The kinds registered so far, in the order of their first registration.
    const std::vector<AdEvent>& registrationOrder() const { return registrationOrder_; }
    /// True if a handler is registered for the kind.
    bool HasHandler(AdEvent kind) const;

    /// The event kind's name ("RewardedVideoEnded").
    static const char* EventName(AdEvent kind);

protected:
    /// Delivers one event to its handler inside the engine's guard; nothing if none is set.
    void Raise(AdEvent kind, const AdEventArgs& args);

private:
    std::array<Handler, kAdEventCount> handlers_;
    std::vector<AdEvent> registrationOrder_;
};

}  // namespace platform
