#pragma once

#include "platform/scene/Component.h"

/// A component that time-zone templates may carry; it has no behaviour. Its frame step is the engine's
/// empty default, so it drops off the frame after its first call.
class TimeCollider : public platform::Component {
    PLATFORM_COMPONENT(TimeCollider)

public:
    /// Does nothing.
    void OnStart() override;
};
