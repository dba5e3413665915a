#pragma once

#include "platform/scene/Component.h"

/// A component that sword templates may carry; it has no behaviour. Its frame step is the engine's
/// empty default, so it drops off the frame after its first call.
class SwordController : public platform::Component {
    PLATFORM_COMPONENT(SwordController)

public:
    /// Does nothing.
    void OnStart() override;
};
