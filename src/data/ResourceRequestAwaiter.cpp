#include "data/ResourceRequestAwaiter.h"

#include <stdexcept>

void ResourceRequestAwaiter::OnCompleted(const std::function<void()>& action) const { action(); }

bool ResourceRequestAwaiter::await_suspend(platform::coro::coroutine_handle<>) const {
    bool ranAtOnce = false;
    OnCompleted([&ranAtOnce] { ranAtOnce = true; });
    return !ranAtOnce;
}

platform::ValueTask<void> ResourceRequestAwaiter::GetValue(std::function<void()> action) const {
    // Copied into the routine's frame: the awaiter may be gone before the request is done.
    const platform::AssetRequestHandle request = _asyncOperation;
    if (!action) throw std::invalid_argument("ResourceRequestAwaiter::GetValue: no action");
    while (!request.isDone()) co_await platform::NextFrame();
    action();
}
