#pragma once

#include "platform/scene/Component.h"

/// A scratch component that templates may carry; it has no behaviour. Its frame step is the engine's
/// empty default, so it drops off the frame after its first call.
class Test : public platform::Component {
    PLATFORM_COMPONENT(Test)

public:
    /// Does nothing.
    void OnStart() override;
};
