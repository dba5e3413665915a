/*
 * Drives ad mediation through one owned SDK object and reacts to its events. initSDK registers the
 * handlers and then starts the SDK; a successful start loads the banner, and a successful load
 * displays it. Show requests raise a flag before they call the SDK, and a later event handler
 * lowers it again. For rewarded videos, the stored action and rewardOwed_ link the request to the
 * end event, which is where the reward is paid. The remaining handlers only write log lines.
 */
#include "services/OMSDK.h"

#include "platform/app/Settings.h"
#include "platform/log/Debug.h"
#include "platform/scene/Guard.h"
#include "platform/sdk/LocalAdMediation.h"

using platform::AdEvent;
using platform::AdEventArgs;
using platform::Debug;

namespace {
const char* kInterstitialScene = "Your Video SceneName";
const char* kRewardedScene = "SampleScene";

// Gives the capitalised spelling used in the log lines, so an availability of true is logged as
// "value = True".
const char* TrueFalse(bool v) { return v ? "True" : "False"; }
}  // namespace

OMSDK::OMSDK() : appkey(platform::Settings::adAppKey()), bannerId(platform::Settings::adBannerId()) {
    auto local = std::make_unique<platform::LocalAdMediation>(platform::Settings::adsMode());
    // Has to come before the move below, which leaves `local` null.
    local->SetPacing({platform::Settings::interstitialIntervalSeconds(), platform::Settings::interstitialLevelsBeforeFirst()});
    mediation_ = std::move(local);
}

void OMSDK::initSDK() {
    // The handlers go in first, so an SDK that answers from inside Init is heard too.
    addLisenter();
    mediation_->Init(appkey);
    if (isTest) {
        mediation_->LaunchTestSuite(appkey);
        mediation_->LaunchInspector();
    }
}

// Each handler captures `this` and passes on only the event fields its method takes. The handlers
// are set on the object mediation_ holds at this moment, so one installed later by UseMediation
// would have none of them. mediation_ is declared last and therefore destroyed first, while the
// members the handlers use still exist.
void OMSDK::addLisenter() {
    platform::AdMediation& m = *mediation_;
    m.SetHandler(AdEvent::InitSucceeded, [this](const AdEventArgs&) { SdkInitSuccessEvent(); });
    m.SetHandler(AdEvent::InitFailed, [this](const AdEventArgs& a) { SdkInitFailedEvent(a.error); });
    m.SetHandler(AdEvent::RewardedVideoAvailabilityChanged,
                 [this](const AdEventArgs& a) { RewardedVideoAvailabilityChangedEvent(a.available); });
    m.SetHandler(AdEvent::RewardedVideoShown, [this](const AdEventArgs& a) { RewardedVideoAdShowedEvent(a.scene); });
    m.SetHandler(AdEvent::RewardedVideoShowFailed,
                 [this](const AdEventArgs& a) { RewardedVideoAdShowFailedEvent(a.error); });
    m.SetHandler(AdEvent::RewardedVideoStarted, [this](const AdEventArgs& a) { RewardedVideoAdStartedEvent(a.scene); });
    m.SetHandler(AdEvent::RewardedVideoEnded, [this](const AdEventArgs& a) { RewardedVideoAdEndedEvent(a.scene); });
    m.SetHandler(AdEvent::RewardedVideoRewarded,
                 [this](const AdEventArgs& a) { RewardedVideoAdRewardedEvent(a.scene); });
    m.SetHandler(AdEvent::RewardedVideoClicked, [this](const AdEventArgs& a) { RewardedVideoAdClickedEvent(a.scene); });
    m.SetHandler(AdEvent::RewardedVideoClosed, [this](const AdEventArgs& a) { RewardedVideoAdClosedEvent(a.scene); });
    m.SetHandler(AdEvent::InterstitialAvailabilityChanged,
                 [this](const AdEventArgs& a) { InterstitialAdAvailabilityChangedEvent(a.available); });
    m.SetHandler(AdEvent::InterstitialShown, [this](const AdEventArgs& a) { InterstitialAdShowedEvent(a.scene); });
    m.SetHandler(AdEvent::InterstitialShowFailed,
                 [this](const AdEventArgs& a) { InterstitialAdShowFailedEvent(a.error); });
    m.SetHandler(AdEvent::InterstitialClicked, [this](const AdEventArgs& a) { InterstitialAdClickedEvent(a.scene); });
    m.SetHandler(AdEvent::InterstitialClosed, [this](const AdEventArgs& a) { InterstitialAdClosedEvent(a.scene); });
    m.SetHandler(AdEvent::BannerLoaded, [this](const AdEventArgs& a) { BannerLoadSuccessEvent(a.placementId); });
    m.SetHandler(AdEvent::BannerLoadFailed,
                 [this](const AdEventArgs& a) { BannerLoadFailedEvent(a.placementId, a.error); });
    m.SetHandler(AdEvent::BannerClicked, [this](const AdEventArgs& a) { BannerClickedEvent(a.placementId); });
}

void OMSDK::showInterAd() {
    if (!mediation_->IsInterstitialReady()) return;
    // Set before the show call, because an SDK may report a failure or a close from inside it. Set
    // afterwards, the flag would stay true with no further event to clear it.
    interstitialShowing_ = true;
    mediation_->ShowInterstitial(kInterstitialScene);
}

bool OMSDK::isRewardedVideoReady() { return mediation_->IsRewardedVideoAvailable(); }

void OMSDK::ShowVideoAd(CompletedCallback callback) {
    // Kept before the show, so an SDK that reports the end from inside the show call still runs
    // this request's action, not the previous one.
    callbacks = std::move(callback);
    // Storing an action does not by itself earn a reward: this return leaves rewardOwed_ as it
    // was, and an end report pays only while that flag is true.
    if (!mediation_->IsRewardedVideoAvailable()) return;
    // Raised before the show, so that an end report arriving from inside ShowRewardedVideo finds
    // it true and pays.
    rewardOwed_ = true;
    mediation_->ShowRewardedVideo(kRewardedScene);
}

void OMSDK::showRewaredAd(CompletedCallback callback, std::function<void()>, std::function<void()>, int32_t) {
    ShowVideoAd(std::move(callback));
}

// The banner request waits for this event, and its display waits in turn for
// BannerLoadSuccessEvent. A failed start only logs, so it asks for no banner.
void OMSDK::SdkInitSuccessEvent() {
    mediation_->LoadBanner(bannerId, platform::BannerSize::Standard, platform::BannerPosition::Bottom);
    Debug::Log("OMSDK INIT SUCCESS");
}

void OMSDK::SdkInitFailedEvent(const std::string& error) { Debug::Log("OMSDK INIT FAILED,error=" + error); }

void OMSDK::RewardedVideoAvailabilityChangedEvent(bool available) {
    Debug::Log(std::string("plume-script: I got RewardedVideoAvailabilityChangedEvent, value = ") + TrueFalse(available));
}

void OMSDK::RewardedVideoAdShowedEvent(const std::string& scene) {
    Debug::Log("plume-script: I got RewardedVideoAdOpenedEvent: " + scene);
}

void OMSDK::RewardedVideoAdShowFailedEvent(const std::string& error) {
    Debug::Log("plume-script: I got RewardedVideoAdShowFailedEvent, error: " + error);
}

void OMSDK::RewardedVideoAdStartedEvent(const std::string& scene) {
    Debug::Log("plume-script: I got RewardedVideoAdStartedEvent: " + scene);
}

void OMSDK::RewardedVideoAdEndedEvent(const std::string& scene) {
    // One reward per shown video: a network that reports the end twice pays once, and an end
    // report with no video shown for the stored action pays nothing.
    // A copy: the action may ask for another video, which replaces `callbacks` while it runs.
    // Guarded, so a failing action is logged and the event's own line is still written.
    CompletedCallback action = rewardOwed_ ? callbacks : CompletedCallback();
    // Cleared before the action runs. If the action calls ShowVideoAd, that call raises the flag
    // for the next video, and clearing it afterwards would lose that video's reward. On a second
    // end report the flag is already false, so `action` is empty and only the log line follows.
    rewardOwed_ = false;
    // The test also covers a request made with an empty callback, since calling an empty
    // std::function throws.
    if (action) platform::RunGuarded(action);
    Debug::Log("plume-script: I got RewardedVideoAdEndedEvent: " + scene);
}

// Pays nothing despite its name: the stored action runs from RewardedVideoAdEndedEvent, so acting
// here as well would reward one video twice.
void OMSDK::RewardedVideoAdRewardedEvent(const std::string& scene) {
    Debug::Log("plume-script: I got RewardedVideoAdRewardedEvent: " + scene);
}

void OMSDK::RewardedVideoAdClickedEvent(const std::string& scene) {
    Debug::Log("plume-script: I got RewardedVideoAdClickedEvent, name = " + scene);
}

void OMSDK::RewardedVideoAdClosedEvent(const std::string& scene) {
    Debug::Log("plume-script: I got RewardedVideoAdClosedEvent: " + scene);
}

void OMSDK::InterstitialAdAvailabilityChangedEvent(bool available) {
    Debug::Log(std::string("plume-script: I got InterstitialAdReadyEvent: ") + TrueFalse(available));
}

void OMSDK::InterstitialAdShowedEvent(const std::string& scene) {
    Debug::Log("plume-script: I got InterstitialAdOpenedEvent: " + scene);
}

// A failed show lowers the flag just as a close does; otherwise isInterstitialShowing would stay
// true and the result windows would go on waiting.
void OMSDK::InterstitialAdShowFailedEvent(const std::string& error) {
    interstitialShowing_ = false;
    Debug::Log("plume-script: I got InterstitialAdShowFailedEvent, code: " + error);
}

void OMSDK::InterstitialAdClickedEvent(const std::string& scene) {
    Debug::Log("plume-script: I got InterstitialAdClickedEvent: " + scene);
}

void OMSDK::InterstitialAdClosedEvent(const std::string& scene) {
    interstitialShowing_ = false;
    Debug::Log("plume-script: I got InterstitialAdClosedEvent: " + scene);
}

// Displays the configured bannerId, the same id that was passed to LoadBanner, and ignores the
// placement id in the event.
void OMSDK::BannerLoadSuccessEvent(const std::string&) {
    mediation_->DisplayBanner(bannerId);
    Debug::Log("plume-script: I got BannerLoadSuccessEvent ");
}

void OMSDK::BannerLoadFailedEvent(const std::string&, const std::string& error) {
    Debug::Log("plume-script: I got BannerLoadFailedEvent: " + error);
}

void OMSDK::BannerClickedEvent(const std::string&) { Debug::Log("plume-script: I got BannerClickedEvent"); }
