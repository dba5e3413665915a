/*
 * Forwards recording, sharing and advert calls to the object in bridge_, which the constructor
 * fills so that calls have a target before UseBridge is used. Callbacks are moved into the bridge,
 * which decides when they run.
 */
#include "services/Vornix.h"

#include "platform/app/Settings.h"
#include "platform/sdk/LocalShortVideoBridge.h"

Vornix::Vornix()
    : interAdId(platform::Settings::bridgeInterstitialUnit()),
      videoAdId(platform::Settings::bridgeRewardUnit()),
      bridge_(std::make_unique<platform::LocalShortVideoBridge>()) {}

void Vornix::Init() { bridge_->Init(); }

void Vornix::ShowInterAd(bool useTime) { bridge_->ShowInterstitial(useTime); }

void Vornix::ShowVideoAd(CompletedCallback callback) { bridge_->ShowRewardedVideo(std::move(callback)); }

void Vornix::StartRecord() { bridge_->StartRecord(); }

void Vornix::EndRecord() { bridge_->EndRecord(); }

void Vornix::Share(std::function<void()> callback) { bridge_->Share(std::move(callback)); }

void Vornix::DoShare(std::function<void()>) {}

// The callback is taken by value, so the coroutine owns it across the wait.
platform::Task Vornix::DelayCallback(std::function<void()> callback) {
    co_await platform::WaitRealtime(0.1f);
    if (callback) callback();
}
