/*
 * Builds the collider's world-space sphere from the frame that ReadFrame returns on each call.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

namespace platform {

WorldShape SphereCollider::worldShape() const {
    const Frame& f = ReadFrame();
    return WorldShape::Sphere(f.center, radius * std::max(f.scale.x, std::max(f.scale.y, f.scale.z)));
}

}  // namespace platform
