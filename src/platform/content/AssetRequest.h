#pragma once

#include <exception>
#include <type_traits>

#include "platform/content/AssetRequestHandle.h"

namespace platform {

/// A typed asset load: T is GameObject (a template) or Picture. Awaitable from any engine
/// coroutine: `GameObject* t = co_await store.LoadAsync<GameObject>("prefabs/player");`
/// A finished load goes on without suspending; otherwise the routine resumes in the async phase
/// of the frame the load completes in. A failed load rethrows its error at the await.
template <typename T>
class AssetRequest : public AssetRequestHandle {
    static_assert(std::is_same_v<T, GameObject> || std::is_same_v<T, Picture>,
                  "assets are templates (GameObject) or pictures (Picture)");

public:
    using AssetRequestHandle::AssetRequestHandle;

    /// The loaded asset; null while the load runs, after a failure, or once a template was destroyed.
    T* asset() const {
        if (!state_) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return state_->templateRoot.get();
        } else {
            return state_->picture.get();
        }
    }

    /// The awaitable protocol: go on at once when done, else resume once the load completes.
    bool await_ready() const { return isDone(); }
    template <typename Promise>
    void await_suspend(coro::coroutine_handle<Promise> h) const {
        detail::ScheduleResumeOnSignal(h, h.promise().state, state_->signal);
    }
    T* await_resume() const {
        if (state_->error) std::rethrow_exception(state_->error);
        return asset();
    }
};

}  // namespace platform
