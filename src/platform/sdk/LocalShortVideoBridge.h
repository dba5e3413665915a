#pragma once

#include "platform/sdk/ShortVideoBridge.h"

namespace platform {

/// The bridge outside the short-video platform: there is nothing to record, share or show, so
/// every operation does nothing and no action is ever run.
class LocalShortVideoBridge : public ShortVideoBridge {
public:
    void Init() override {}
    void ShowInterstitial(bool) override {}
    void ShowRewardedVideo(std::function<void()>) override {}
    void StartRecord() override {}
    void EndRecord() override {}
    void Share(std::function<void()>) override {}
};

}  // namespace platform
