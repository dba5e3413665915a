#pragma once

#include "platform/physics/Rigidbody.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

/// Drives a rigid body that a tap throws upward and that keeps spinning about its depth axis,
/// faster while rising and, while falling, by how far its depth-axis angle is from 270 degrees.
class rot : public platform::Component {
    PLATFORM_COMPONENT(rot)

public:
    /// Spin speed while falling at a depth-axis angle of 270 degrees.
    float min = 10.0f;
    /// Spin speed while rising, and the highest spin speed while falling.
    float max = 20.0f;
    /// Upward speed given by a tap.
    float upSpeed = 4.9f;

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

    /// The spin speed set in the last physics step (for tests).
    float spinSpeed() const { return speed; }

private:
    platform::Ref<platform::Rigidbody> rigidbody;
    float speed = 0.0f;
    bool isUp = false;
};
