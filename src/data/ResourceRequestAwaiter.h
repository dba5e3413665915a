#pragma once

#include <functional>

#include "platform/async/Coroutine.h"
#include "platform/async/ValueTask.h"
#include "platform/content/AssetRequestHandle.h"

/// Makes an asset request of the content store awaitable by its done flag. It hands out no asset,
/// and it does not wait: OnCompleted runs the continuation at once, so awaiting a request that is
/// still loading goes on at once too. Nothing in the game awaits one; it stands beside ResManager.
class ResourceRequestAwaiter {
public:
    /// The request waited on.
    const platform::AssetRequestHandle _asyncOperation;

    /// An awaiter over `request`.
    explicit ResourceRequestAwaiter(platform::AssetRequestHandle request) : _asyncOperation(std::move(request)) {}

    /// A copy of this awaiter.
    ResourceRequestAwaiter GetAwaiter() const { return *this; }
    /// The request's done flag; throws std::logic_error when there is no request.
    bool IsCompleted() const { return _asyncOperation.isDone(); }
    /// Returns nothing: the asset is not handed out through the awaiter.
    void GetResult() const {}
    /// Runs `action` at once, on the calling thread.
    void OnCompleted(const std::function<void()>& action) const;

    /// The awaitable protocol, in terms of IsCompleted, OnCompleted and GetResult.
    bool await_ready() const { return IsCompleted(); }
    /// Hands the continuation to OnCompleted; since that runs it at once, the routine goes on
    /// without suspending.
    bool await_suspend(platform::coro::coroutine_handle<> h) const;
    void await_resume() const { GetResult(); }

private:
    friend class ResourceRequestAwaiterTest;

    // Polls the done flag once per frame and runs `action` when it is set. A missing request or
    // action ends the task with that failure.
    platform::ValueTask<void> GetValue(std::function<void()> action) const;
};
