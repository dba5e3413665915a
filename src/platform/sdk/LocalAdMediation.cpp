/*
 * Simulates an ad network with timed coroutines that raise events through the base class. A show
 * request is either refused through RaiseLater or claims the screen in BeginShow and starts a
 * routine that carries the advert to its close, after which ReloadRoutine readies the next one.
 * Both formats share one screen state, and showId_ tells a waiting routine whether its advert is
 * still the current one; bannerLoadId_ does the same for banner loads. Destroying the object
 * expires life_, which stops pending routines before they touch members again.
 */
#include "platform/sdk/LocalAdMediation.h"

#include <cmath>

#include "platform/log/Debug.h"
#include "platform/scene/Engine.h"

namespace platform {

namespace {

// Without a running engine the clock reads 0, so no time appears to pass.
double Now() {
    Engine* e = Engine::TryCurrent();
    return e ? e->time().realtime : 0.0;
}

float BannerHeight(BannerSize size) {
    switch (size) {
        case BannerSize::Large: return 90.0f;
        case BannerSize::Rectangle: return 250.0f;
        case BannerSize::Standard:
        case BannerSize::Smart: return 50.0f;
    }
    return 50.0f;
}

constexpr const char* kFailText = "local ad network is set to fail";

}  // namespace

LocalAdMediation::LocalAdMediation(AdsMode mode, LocalAdTimings timings) : mode_(mode), timings_(timings) {}

LocalAdMediation::~LocalAdMediation() = default;

void LocalAdMediation::Init(const std::string&) {
    // Only the first call counts, even if that initialisation failed.
    if (initCalled_) return;
    initCalled_ = true;
    InitRoutine(life_, mode_);
}

// The mode is the one copied at the Init call, so SetMode during the delay does not alter this
// result. Arguments are taken by value because the coroutine outlives the call that started it.
Task LocalAdMediation::InitRoutine(Life life, AdsMode mode) {
    co_await WaitRealtime(timings_.initDelay);
    if (life.expired()) co_return;
    if (mode == AdsMode::Fail) {
        AdEventArgs failed;
        failed.error = kFailText;
        Raise(AdEvent::InitFailed, failed);
        co_return;
    }
    // State is set before the event, so a handler may request an advert straight away.
    initialised_ = true;
    rewardedLoaded_ = interstitialLoaded_ = mode == AdsMode::Ready;
    Raise(AdEvent::InitSucceeded, {});
    if (life.expired()) co_return;
    AdEventArgs availability;
    availability.available = mode == AdsMode::Ready;
    Raise(AdEvent::RewardedVideoAvailabilityChanged, availability);
    if (life.expired()) co_return;
    Raise(AdEvent::InterstitialAvailabilityChanged, availability);
}

// An empty result means the request may go on. The order picks the most telling reason: a showing
// advert has already used up its loaded flag, so testing busy first reports "another advert is
// showing" rather than "no advert loaded".
std::string LocalAdMediation::RefusalReason(AdsMode mode, bool initialised, bool loaded, bool busy) {
    if (mode == AdsMode::Fail) return kFailText;
    if (mode == AdsMode::None) return "no fill";
    if (!initialised) return "not initialised";
    if (busy) return "another advert is showing";
    if (!loaded) return "no advert loaded";
    return std::string();
}

bool LocalAdMediation::IsRewardedVideoAvailable() {
    // Initialisation in this mode does not set initialised_, so the claim of readiness rests on
    // Init having been called.
    if (mode_ == AdsMode::Fail) return initCalled_;
    return mode_ == AdsMode::Ready && initialised_ && rewardedLoaded_ && !showing_;
}

// Asking changes state: with offersBeforeFirst = 2 the first two questions get false and the third
// is answered from the real state. Questions asked before initialisation finishes count too, so
// call this once per real opportunity.
bool LocalAdMediation::IsInterstitialReady() {
    if (mode_ == AdsMode::Fail) return initCalled_;
    if (interstitialQuestions_ < pacing_.offersBeforeFirst) {
        ++interstitialQuestions_;
        return false;
    }
    return mode_ == AdsMode::Ready && initialised_ && interstitialLoaded_ && !showing_ && IntervalPassed();
}

// With a 30 second interval and a show at 100, a request at 129 is too soon and one at 130 passes.
// The first interstitial has nothing to wait for.
bool LocalAdMediation::IntervalPassed() const {
    return !interstitialShownOnce_ || Now() - lastInterstitialAt_ >= pacing_.minIntervalSeconds;
}

// Takes the screen at the request, so placeholder() shows the advert before its shown event, and
// the countdown includes the response delays. Callers must read showId_ after this call to hand
// their routine the new number.
void LocalAdMediation::BeginShow(AdFormat format, const std::string& scene, float seconds) {
    showing_ = true;
    showingFormat_ = format;
    showingScene_ = scene;
    endsAt_ = Now() + seconds;
    ++showId_;
}

void LocalAdMediation::ShowRewardedVideo(const std::string& scene) {
    std::string refusal = RefusalReason(mode_, initialised_, rewardedLoaded_, showing_);
    if (!refusal.empty()) {
        AdEventArgs failed;
        failed.error = refusal;
        RaiseLater(life_, AdEvent::RewardedVideoShowFailed, failed);
        return;
    }
    rewardedLoaded_ = false;
    BeginShow(AdFormat::Rewarded, scene, timings_.rewardedSeconds);
    RewardedRoutine(life_, showId_, scene);
}

// With the default timings, counted from the request: shown at about 0.1 s, started at 0.2, ended
// and rewarded at 3.0, closed at 3.1. ClosePlaceholder advances showId_, which ends this routine
// at its next check and leaves the closed event to CloseRoutine.
Task LocalAdMediation::RewardedRoutine(Life life, int show, std::string scene) {
    AdEventArgs args;
    args.scene = scene;
    co_await WaitRealtime(timings_.responseDelay);
    if (life.expired() || show != showId_) co_return;
    Raise(AdEvent::RewardedVideoShown, args);
    if (life.expired() || show != showId_) co_return;
    AdEventArgs unavailable;
    Raise(AdEvent::RewardedVideoAvailabilityChanged, unavailable);
    co_await WaitRealtime(timings_.responseDelay);
    if (life.expired() || show != showId_) co_return;
    Raise(AdEvent::RewardedVideoStarted, args);
    if (life.expired() || show != showId_) co_return;
    // Waits for what remains until endsAt_, here about 2.8 s, so earlier delays do not lengthen
    // the countdown.
    const double left = endsAt_ - Now();
    if (left > 0.0) co_await WaitRealtime(static_cast<float>(left));
    if (life.expired() || show != showId_) co_return;
    Raise(AdEvent::RewardedVideoEnded, args);
    if (life.expired() || show != showId_) co_return;
    Raise(AdEvent::RewardedVideoRewarded, args);
    co_await WaitRealtime(timings_.responseDelay);
    if (life.expired() || show != showId_) co_return;
    // The screen is released before the closed event, so its handler can already show an advert of
    // the other format.
    showing_ = false;
    ++showId_;
    Raise(AdEvent::RewardedVideoClosed, args);
    // showId_ is not compared here: a handler that starts another show must not cancel this
    // format's reload.
    if (life.expired()) co_return;
    ReloadRoutine(life, AdFormat::Rewarded);
}

void LocalAdMediation::ShowInterstitial(const std::string& scene) {
    std::string refusal = RefusalReason(mode_, initialised_, interstitialLoaded_, showing_);
    // Pacing is enforced here as well, for callers that skip IsInterstitialReady; the count of
    // first questions is not.
    if (refusal.empty() && !IntervalPassed()) refusal = "interstitial pacing: too soon after the last one";
    if (!refusal.empty()) {
        AdEventArgs failed;
        failed.error = refusal;
        RaiseLater(life_, AdEvent::InterstitialShowFailed, failed);
        return;
    }
    interstitialLoaded_ = false;
    interstitialShownOnce_ = true;
    lastInterstitialAt_ = Now();
    BeginShow(AdFormat::Interstitial, scene, timings_.interstitialSeconds);
    InterstitialRoutine(life_, showId_, scene);
}

Task LocalAdMediation::InterstitialRoutine(Life life, int show, std::string scene) {
    AdEventArgs args;
    args.scene = scene;
    co_await WaitRealtime(timings_.responseDelay);
    if (life.expired() || show != showId_) co_return;
    Raise(AdEvent::InterstitialShown, args);
    if (life.expired() || show != showId_) co_return;
    AdEventArgs unavailable;
    Raise(AdEvent::InterstitialAvailabilityChanged, unavailable);
    const double left = endsAt_ - Now();
    if (left > 0.0) co_await WaitRealtime(static_cast<float>(left));
    if (life.expired() || show != showId_) co_return;
    showing_ = false;
    ++showId_;
    Raise(AdEvent::InterstitialClosed, args);
    if (life.expired()) co_return;
    ReloadRoutine(life, AdFormat::Interstitial);
}

Task LocalAdMediation::ReloadRoutine(Life life, AdFormat format) {
    co_await WaitRealtime(timings_.reloadSeconds);
    if (life.expired() || mode_ != AdsMode::Ready) co_return;
    AdEventArgs available;
    available.available = true;
    if (format == AdFormat::Rewarded) {
        rewardedLoaded_ = true;
        Raise(AdEvent::RewardedVideoAvailabilityChanged, available);
    } else {
        interstitialLoaded_ = true;
        Raise(AdEvent::InterstitialAvailabilityChanged, available);
    }
}

AdPlaceholder LocalAdMediation::placeholder() const {
    AdPlaceholder p;
    if (!showing_) return p;
    p.visible = true;
    p.format = showingFormat_;
    p.scene = showingScene_;
    const double left = endsAt_ - Now();
    p.secondsLeft = left > 0.0 ? static_cast<float>(left) : 0.0f;
    // The small subtraction absorbs rounding noise: 2.00005 prints 2 instead of 3, while 2.3 still
    // prints 3 and 0 stays 0.
    p.countdown = static_cast<int>(std::ceil(p.secondsLeft - 1e-4f));
    return p;
}

// The advert keeps running; the click event follows after the response delay, even if the advert
// has closed by then.
void LocalAdMediation::ClickPlaceholder() {
    if (!showing_) return;
    AdEventArgs args;
    args.scene = showingScene_;
    RaiseLater(life_, showingFormat_ == AdFormat::Rewarded ? AdEvent::RewardedVideoClicked : AdEvent::InterstitialClicked,
               args);
}

void LocalAdMediation::ClosePlaceholder() {
    if (!showing_) return;
    showing_ = false;
    ++showId_;  // the running routine stops before its next event
    CloseRoutine(life_, showingFormat_, showingScene_);
}

// Takes no show number, since a new advert started during the wait must not swallow this one's
// closed event or its reload.
Task LocalAdMediation::CloseRoutine(Life life, AdFormat format, std::string scene) {
    AdEventArgs args;
    args.scene = scene;
    co_await WaitRealtime(timings_.responseDelay);
    if (life.expired()) co_return;
    Raise(format == AdFormat::Rewarded ? AdEvent::RewardedVideoClosed : AdEvent::InterstitialClosed, args);
    if (life.expired()) co_return;
    ReloadRoutine(life, format);
}

// Replaces the current banner at once, hiding it. The new load number makes an earlier pending
// load end without an event.
void LocalAdMediation::LoadBanner(const std::string& placementId, BannerSize size, BannerPosition position) {
    banner_ = BannerState{};
    banner_.size = size;
    banner_.position = position;
    banner_.height = BannerHeight(size);
    bannerPlacement_ = placementId;
    ++bannerLoadId_;
    BannerRoutine(life_, bannerLoadId_, placementId, mode_);
}

Task LocalAdMediation::BannerRoutine(Life life, int load, std::string placementId, AdsMode mode) {
    co_await WaitRealtime(timings_.bannerLoadSeconds);
    if (life.expired() || load != bannerLoadId_) co_return;
    AdEventArgs args;
    args.placementId = placementId;
    // The mode dates from the request but initialised_ is read after the wait, so a load requested
    // shortly before initialisation completes can succeed. Full-screen adverts do not block
    // banners, hence the fixed true and false.
    std::string refusal = RefusalReason(mode, initialised_, true, false);
    if (!refusal.empty()) {
        args.error = refusal;
        Raise(AdEvent::BannerLoadFailed, args);
        co_return;
    }
    banner_.loaded = true;
    Raise(AdEvent::BannerLoaded, args);
}

// A request before the load has finished is dropped, not remembered, so call this from or after
// BannerLoaded.
void LocalAdMediation::DisplayBanner(const std::string& placementId) {
    if (banner_.loaded && placementId == bannerPlacement_) banner_.visible = true;
}

void LocalAdMediation::HideBanner(const std::string& placementId) {
    if (placementId == bannerPlacement_) banner_.visible = false;
}

void LocalAdMediation::ClickBanner() {
    if (!banner_.visible) return;
    AdEventArgs args;
    args.placementId = bannerPlacement_;
    RaiseLater(life_, AdEvent::BannerClicked, args);
}

void LocalAdMediation::LaunchTestSuite(const std::string&) {
    ++testSuiteLaunches_;
    Debug::Log("local ads: test suite opened");
}

void LocalAdMediation::LaunchInspector() {
    ++inspectorLaunches_;
    Debug::Log("local ads: inspector opened");
}

// Keeps refusals and clicks from raising events inside the caller's own call.
Task LocalAdMediation::RaiseLater(Life life, AdEvent kind, AdEventArgs args) {
    co_await WaitRealtime(timings_.responseDelay);
    if (life.expired()) co_return;
    Raise(kind, args);
}

}  // namespace platform
