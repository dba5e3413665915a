#pragma once

#include <exception>
#include <memory>

#include "platform/async/Coroutine.h"
#include "platform/scene/Ref.h"

namespace platform {

class Component;

/// What a coroutine and its Task share: whether it finished and which component owns it.
struct TaskState {
    bool done = false;
    bool owned = false;
    Ref<Component> owner;
};

/// A fire-and-forget coroutine on the main thread. It starts at once, runs to its first
/// suspension, and frees itself when it ends. An exception that leaves it is logged as an
/// unhandled error of an async routine.
///
///     Task Blink() { co_await WaitRealtime(0.3f); ... }
class Task {
public:
    struct promise_type {
        std::shared_ptr<TaskState> state = std::make_shared<TaskState>();

        Task get_return_object() { return Task(state); }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_never final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };

    Task() = default;
    /// True once the routine has run to its end (or was stopped).
    bool done() const { return !state_ || state_->done; }
    /// The shared state (StartCoroutine uses it to set the owner).
    const std::shared_ptr<TaskState>& state() const { return state_; }

private:
    explicit Task(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
    std::shared_ptr<TaskState> state_;
};

namespace detail {
/// Hands a suspended coroutine to the current engine's scheduler.
enum class WaitKind { Realtime, Scaled, NextFrame, Signal };
void ScheduleResume(coro::coroutine_handle<> h, std::shared_ptr<TaskState> state, WaitKind kind, double seconds);

/// A flag raised on the main thread when a piece of async work has finished (a value task, an
/// asset load). Coroutines that wait on it resume in the async phase of the frame it is raised.
struct Signal {
    bool set = false;
};
/// Resumes `h` in the async phase once `signal` is set (never in the frame it started waiting).
void ScheduleResumeOnSignal(coro::coroutine_handle<> h, std::shared_ptr<TaskState> state,
                            std::shared_ptr<const Signal> signal);
/// Logs a failure that ended a value task nobody ever read.
void LogUnobservedFailure(const std::exception_ptr& failure);
}  // namespace detail

// The waits below work in any engine coroutine whose promise carries a `state` (Task, ValueTask).

/// Awaitable: resume in the first frame at or after `seconds` of real time from now.
struct WaitRealtime {
    explicit WaitRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(coro::coroutine_handle<Promise> h) {
        detail::ScheduleResume(h, h.promise().state, detail::WaitKind::Realtime, seconds);
    }
    void await_resume() const noexcept {}
};

/// Awaitable: resume in the first frame at or after `seconds` of scaled game time from now.
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(coro::coroutine_handle<Promise> h) {
        detail::ScheduleResume(h, h.promise().state, detail::WaitKind::Scaled, seconds);
    }
    void await_resume() const noexcept {}
};

/// Awaitable: resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(coro::coroutine_handle<Promise> h) {
        detail::ScheduleResume(h, h.promise().state, detail::WaitKind::NextFrame, 0.0);
    }
    void await_resume() const noexcept {}
};

}  // namespace platform
