#pragma once

#include "platform/physics/Collider.h"

namespace platform {

/// A capsule collider: a cylinder with hemispherical ends along one local axis. `height` is the
/// full length, caps included; a capsule no taller than its diameter is a sphere. Under scale
/// the height follows the axis's scale and the radius the larger of the other two.
class CapsuleCollider final : public Collider {
    PLATFORM_COMPONENT(CapsuleCollider)

public:
    /// Local axis of the capsule.
    enum Direction : int { X = 0, Y = 1, Z = 2 };

    /// Radius in the object's local units.
    float radius = 0.5f;
    /// Full length along the axis, caps included, in local units.
    float height = 2.0f;
    /// 0, 1 or 2 for the local x, y or z axis.
    int direction = Y;

    WorldShape worldShape() const override;
    Settings settings() const override { return {{radius, height, static_cast<float>(direction), 0.0f}}; }
};

}  // namespace platform
