#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/scene/Guard.h"

namespace platform {

/// A list of listeners that a control calls when something happens to it (a click, a new value).
///
/// Every listener runs inside RunGuarded: one that throws is logged and the others still run.
/// Listeners added or removed while the event is being invoked take effect from the next call.
/// Copying a control (Instantiate) does not copy its listeners: they were added by code that
/// holds on to the original, so a copy starts with none.
template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    /// Adds a listener; it runs after the ones added before it.
    void AddListener(Listener listener) {
        if (listener) listeners_.push_back(std::move(listener));
    }
    /// Drops every listener.
    void RemoveAllListeners() { listeners_.clear(); }
    /// Number of listeners.
    size_t listenerCount() const { return listeners_.size(); }
    /// Calls every listener in the order added.
    void Invoke(Args... args) const {
        if (listeners_.empty()) return;
        std::vector<Listener> snapshot = listeners_;
        for (const Listener& l : snapshot) RunGuarded([&] { l(args...); });
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace platform
