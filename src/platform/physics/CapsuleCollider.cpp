/*
 * Turns the capsule's settings and frame into a world segment with a radius.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace platform {

WorldShape CapsuleCollider::worldShape() const {
    const Frame& f = ReadFrame();
    const int axis = std::clamp(direction, 0, 2);
    const float r = std::fabs(radius) * std::max(f.scale[(axis + 1) % 3], f.scale[(axis + 2) % 3]);
    const float h = std::fabs(height) * f.scale[axis];
    // Height includes the round ends: at scale 1, height 2 and radius 0.5 leave 0.5; too small a
    // height gives a sphere.
    const float half = std::max(0.5f * h - r, 0.0f);
    const Vector3 offset = f.axes[axis] * half;
    return WorldShape::Capsule(f.center - offset, f.center + offset, r);
}

}  // namespace platform
