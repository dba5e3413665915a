#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "platform/async/Task.h"
#include "platform/sdk/ShortVideoBridge.h"

/// The game's bridge to the short-video platform's mini-game SDK: recording a run, sharing the
/// recording, and the platform's own adverts. Outside that platform the bridge behind it does
/// nothing, so every operation here has no effect and runs no action.
class Vornix : public Singleton<Vornix> {
public:
    /// A reward action: no arguments, no result.
    using CompletedCallback = std::function<void()>;

    /// Reads the two ad-unit ids from the build settings and picks the local bridge.
    Vornix();

    /// Starts the platform SDK.
    void Init();
    /// Shows the platform's interstitial advert.
    void ShowInterAd(bool useTime);
    /// Shows the platform's rewarded video, then would run the action.
    void ShowVideoAd(CompletedCallback callback);
    /// Starts recording the run (a run starts).
    void StartRecord();
    /// Stops recording (the level is won).
    void EndRecord();
    /// Shares the recording, then would run the action (the win window's share button).
    void Share(std::function<void()> callback);

    /// The bridge behind (tests inspect it).
    platform::ShortVideoBridge& bridge() { return *bridge_; }
    /// Puts another bridge behind (tests install fakes).
    void UseBridge(std::unique_ptr<platform::ShortVideoBridge> bridge) { bridge_ = std::move(bridge); }

    /// The platform's ad-unit id for interstitial adverts.
    std::string interAdId;
    /// The platform's ad-unit id for rewarded videos.
    std::string videoAdId;

protected:
    /// The sharing step behind Share.
    void DoShare(std::function<void()> callback);
    /// Runs `callback` 0.1 s of real time later on the main thread; started and not awaited. A
    /// failure of the callback ends the routine and is written to the log.
    platform::Task DelayCallback(std::function<void()> callback);

private:
    std::unique_ptr<platform::ShortVideoBridge> bridge_;
};
