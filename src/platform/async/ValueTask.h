#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/async/Task.h"

namespace platform {

template <typename T>
class ValueTask;

namespace detail {

// What a value task's routine and every copy of its ValueTask share.
template <typename T>
struct ValueTaskState {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::shared_ptr<Signal> signal = std::make_shared<Signal>();
    std::optional<Stored> value;
    std::exception_ptr failure;
    bool observed = false;

    ~ValueTaskState() {
        if (failure && !observed) LogUnobservedFailure(failure);
    }
};

template <typename T>
struct ValueTaskPromiseBase {
    std::shared_ptr<TaskState> state = std::make_shared<TaskState>();
    std::shared_ptr<ValueTaskState<T>> result = std::make_shared<ValueTaskState<T>>();

    ValueTask<T> get_return_object();
    coro::suspend_never initial_suspend() noexcept { return {}; }
    coro::suspend_never final_suspend() noexcept {
        state->done = true;
        result->signal->set = true;
        return {};
    }
    void unhandled_exception() { result->failure = std::current_exception(); }
};

template <typename T>
struct ValueTaskPromise : ValueTaskPromiseBase<T> {
    void return_value(T v) { this->result->value = std::move(v); }
};

template <>
struct ValueTaskPromise<void> : ValueTaskPromiseBase<void> {
    void return_void() { this->result->value = true; }
};

}  // namespace detail

/// An async routine on the main thread that ends with a value of type T (or with a failure).
///
/// Like Task it starts at once and runs to its first suspension. Awaiting it from another engine
/// coroutine gives the value, or rethrows the failure; awaiting one that has already finished
/// goes on without suspending. A waiter resumes in the async phase of the frame the routine
/// ends in (never in the frame it started waiting). A failure that nobody reads — no await, no
/// result() — is logged as an unhandled async error when the last copy is dropped.
///
///     ValueTask<int> Answer() { co_await NextFrame(); co_return 42; }
///     Task User() { int v = co_await Answer(); }
template <typename T>
class ValueTask {
public:
    using promise_type = detail::ValueTaskPromise<T>;

    /// No routine: never done.
    ValueTask() = default;

    /// True once the routine has ended, with a value or a failure.
    bool done() const { return state_ && state_->signal->set; }
    /// True once the routine has ended with a failure.
    bool failed() const { return state_ && state_->failure != nullptr; }
    /// The value; rethrows the routine's failure; throws std::logic_error while it runs.
    decltype(auto) result() const {
        Check();
        if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*state_->value);
    }
    /// The failure the routine ended with, or null (reading it counts as handling it).
    std::exception_ptr failure() const {
        if (!state_) return nullptr;
        state_->observed = true;
        return state_->failure;
    }

    /// The awaitable protocol: go on at once when done, else resume in the frame it ends.
    bool await_ready() const noexcept { return done(); }
    template <typename Promise>
    void await_suspend(coro::coroutine_handle<Promise> h) {
        detail::ScheduleResumeOnSignal(h, h.promise().state, state_->signal);
    }
    T await_resume() const {
        Check();
        if constexpr (!std::is_void_v<T>) return *state_->value;
    }

private:
    friend struct detail::ValueTaskPromiseBase<T>;
    explicit ValueTask(std::shared_ptr<detail::ValueTaskState<T>> s) : state_(std::move(s)) {}

    void Check() const {
        if (!done()) throw std::logic_error("the async routine has not finished");
        state_->observed = true;
        if (state_->failure) std::rethrow_exception(state_->failure);
    }

    std::shared_ptr<detail::ValueTaskState<T>> state_;
};

template <typename T>
ValueTask<T> detail::ValueTaskPromiseBase<T>::get_return_object() {
    return ValueTask<T>(result);
}

}  // namespace platform
