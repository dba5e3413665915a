#pragma once

#include "platform/physics/Collider.h"

namespace platform {

/// An oriented box collider: `size` in local units, scaled and turned with the transform.
class BoxCollider final : public Collider {
    PLATFORM_COMPONENT(BoxCollider)

public:
    /// Full edge lengths in the object's local space.
    Vector3 size{1, 1, 1};

    WorldShape worldShape() const override;
    Settings settings() const override { return {{size.x, size.y, size.z, 0.0f}}; }
};

}  // namespace platform
