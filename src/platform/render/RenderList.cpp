/*
 * Builds the camera matrices for a view and empties a frame's lists.
 */
#include "platform/render/RenderList.h"

namespace platform {

RenderView RenderView::Perspective(const Vector3& position, const Quaternion& rotation, float fovYDeg, float aspect,
                           float nearPlane, float farPlane) {
    RenderView c;
    c.position = position;
    // TRS places the camera in the world, so its inverse takes world points into camera space.
    c.view = Matrix4x4::TRS(position, rotation, Vector3::One()).Inverse();
    c.projection = Matrix4x4::Perspective(fovYDeg, aspect, nearPlane, farPlane);
    return c;
}

void RenderList::Clear() {
    items.clear();
    particles.clear();
    trails.clear();
    ui.clear();
}

}  // namespace platform
