#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/async/Task.h"
#include "platform/render/Picture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace platform {

/// A handle to one asset load of the content store, in flight or finished. Copies share the load.
/// Everything in it is read and written on the main thread only; the worker never sees it.
class AssetRequestHandle {
public:
    /// What the store and every handle share about one load.
    struct State {
        /// The asset key the load was asked for.
        std::string key;
        /// Raised on the main thread when the load has finished, with an asset or a failure.
        std::shared_ptr<detail::Signal> signal = std::make_shared<detail::Signal>();
        /// The loaded template (an asset object), for template loads.
        Ref<GameObject> templateRoot;
        /// The decoded picture, for picture loads.
        std::shared_ptr<Picture> picture;
        /// Why the load failed, or null.
        std::exception_ptr error;
        /// The frame the load was asked for in; it completes in a later one.
        int64_t frame = 0;
    };

    /// An empty handle (no request).
    AssetRequestHandle() = default;
    /// A handle on a load's shared state.
    explicit AssetRequestHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

    /// True when the handle refers to a load.
    bool valid() const { return state_ != nullptr; }
    /// True once the load has finished (with an asset or a failure). Throws std::logic_error on an
    /// empty handle.
    bool isDone() const { return Checked().signal->set; }
    /// The key of the load. Throws std::logic_error on an empty handle.
    const std::string& key() const { return Checked().key; }
    /// Why the load failed, or null (also while it runs).
    std::exception_ptr error() const { return state_ ? state_->error : nullptr; }
    /// The shared state (null for an empty handle).
    const std::shared_ptr<State>& state() const { return state_; }

protected:
    const State& Checked() const {
        if (!state_) throw std::logic_error("empty asset request");
        return *state_;
    }

    std::shared_ptr<State> state_;
};

}  // namespace platform
