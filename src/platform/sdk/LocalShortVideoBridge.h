#pragma once

#include <string>

#include "platform/sdk/ShortVideoBridge.h"

namespace platform {

/// The bridge outside the short-video platform: there is nothing to record, share or show, so
/// every operation does nothing and no action is ever run. A share request still leaves the
/// notice the player would otherwise get from the platform's share sheet ("Shared!"), for the
/// game to show once (TakeNotice).
class LocalShortVideoBridge : public ShortVideoBridge {
public:
    /// The notice a share request leaves.
    static constexpr const char* kSharedNotice = "Shared!";

    void Init() override {}
    void ShowInterstitial(bool) override {}
    void ShowRewardedVideo(std::function<void()>) override {}
    void StartRecord() override {}
    void EndRecord() override {}
    void Share(std::function<void()>) override { notice_ = kSharedNotice; }

    /// The notice left by the last request, emptied by reading it.
    std::string TakeNotice() {
        std::string out;
        out.swap(notice_);
        return out;
    }

private:
    std::string notice_;
};

}  // namespace platform
