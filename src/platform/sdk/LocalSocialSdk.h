#pragma once

#include <functional>
#include <memory>

#include "platform/async/Task.h"
#include "platform/sdk/JsonLinesRecorder.h"
#include "platform/sdk/SocialSdk.h"

namespace platform {

/// The social network SDK recorded to analytics.jsonl (sdk "social", calls "init" and
/// "activate_app"). Initialising finishes in the next frame, where the callback runs inside the
/// engine's guard; with no engine running it finishes at once.
class LocalSocialSdk : public SocialSdk {
public:
    LocalSocialSdk() : recorder_("social") {}
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitialized) override;
    void ActivateApp() override;
    /// App activations recorded so far.
    int activations() const { return activations_; }

private:
    Task FinishInit(std::weak_ptr<int> life, std::function<void()> onInitialized);
    void Complete(const std::function<void()>& onInitialized);

    JsonLinesRecorder recorder_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    bool initialized_ = false;
    int activations_ = 0;
};

}  // namespace platform
