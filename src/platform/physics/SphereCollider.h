#pragma once

#include "platform/physics/Collider.h"

namespace platform {

/// A sphere collider. Under non-uniform scale the radius grows with the largest scale
/// component, so the sphere stays round and covers the scaled object.
class SphereCollider final : public Collider {
    PLATFORM_COMPONENT(SphereCollider)

public:
    /// Radius in the object's local units.
    float radius = 0.5f;

    WorldShape worldShape() const override;
    Settings settings() const override { return {{radius, 0.0f, 0.0f, 0.0f}}; }
};

}  // namespace platform
