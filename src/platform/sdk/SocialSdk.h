#pragma once

#include <functional>

namespace platform {

/// A social network SDK, used to record app activations. Its credentials come from its own
/// configuration.
class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    /// True once the SDK has finished initialising.
    virtual bool IsInitialized() const = 0;
    /// Starts initialising; `onInitialized` runs on the main thread when it is ready.
    virtual void Init(std::function<void()> onInitialized) = 0;
    /// Records an activation of the app.
    virtual void ActivateApp() = 0;
};

}  // namespace platform
