/*
 * Records social SDK calls; both paths through Init end in Complete, which sets the flag first so
 * the callback sees IsInitialized() as true.
 */
#include "platform/sdk/LocalSocialSdk.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Guard.h"

namespace platform {

void LocalSocialSdk::Init(std::function<void()> onInitialized) {
    recorder_.Record("init", std::nullopt, {});
    if (Engine::TryCurrent())
        FinishInit(life_, std::move(onInitialized));
    else
        Complete(onInitialized);
}

Task LocalSocialSdk::FinishInit(std::weak_ptr<int> life, std::function<void()> onInitialized) {
    co_await NextFrame();
    // The SDK may be destroyed during the wait, and Complete would then touch dead members.
    if (life.expired()) co_return;
    Complete(onInitialized);
}

void LocalSocialSdk::Complete(const std::function<void()>& onInitialized) {
    initialized_ = true;
    if (onInitialized) RunGuarded(onInitialized);
}

void LocalSocialSdk::ActivateApp() {
    ++activations_;
    recorder_.Record("activate_app", std::nullopt, {});
}

}  // namespace platform
