#pragma once

#include <functional>

namespace platform {

/// A short-video platform's mini-game SDK: screen recording, sharing the recording, and the
/// platform's own adverts.
class ShortVideoBridge {
public:
    virtual ~ShortVideoBridge() = default;
    /// Starts the platform SDK.
    virtual void Init() = 0;
    /// Shows the platform's interstitial advert (`useTime`: only once enough play time passed).
    virtual void ShowInterstitial(bool useTime) = 0;
    /// Shows the platform's rewarded video and runs `onRewarded` when it was watched.
    virtual void ShowRewardedVideo(std::function<void()> onRewarded) = 0;
    /// Starts recording the screen.
    virtual void StartRecord() = 0;
    /// Stops recording the screen.
    virtual void EndRecord() = 0;
    /// Shares the last recording and runs `onShared` when done.
    virtual void Share(std::function<void()> onShared) = 0;
};

}  // namespace platform
