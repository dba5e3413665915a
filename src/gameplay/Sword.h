#pragma once

#include "platform/scene/Component.h"

/// A marker component for sword templates; it has no behaviour. Its frame step is the engine's
/// empty default, so it drops off the frame after its first call.
class Sword : public platform::Component {
    PLATFORM_COMPONENT(Sword)

public:
    /// Does nothing.
    void OnStart() override;
};
