/*
 * Builds the world box from the collider's frame, passing half the scaled edge lengths.
 */
#include "platform/physics/BoxCollider.h"

namespace platform {

WorldShape BoxCollider::worldShape() const {
    const Frame& f = ReadFrame();
    return WorldShape::Box(f.center, f.axes[0], f.axes[1], f.axes[2], Vector3::Scale(size, f.scale) * 0.5f);
}

}  // namespace platform
