/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * OnEnable and OnDisable maintain the CameraRegistry that main searches. Screen conversions go
 * through viewport space in both directions, and world-to-viewport work uses values cached by
 * projection. Only viewPosition and viewMatrix apply viewOffset and viewRoll, so the drawn picture
 * can shift while the conversions stay put.
 */
#include "platform/scene/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ComponentRegistry.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/scene/Screen.h"

namespace platform {

void Camera::RegisterType(ComponentRegistry& registry) {
    registry.Register<Camera>()
        .Property("fieldOfView", &Camera::fieldOfView)
        .Property("nearClipPlane", &Camera::nearClipPlane)
        .Property("farClipPlane", &Camera::farClipPlane);
}

Camera* Camera::main() {
    CameraRegistry* reg = Engine::Current().FindSystem<CameraRegistry>();
    if (!reg) return nullptr;
    static const std::string kMainTag = "MainCamera";  // built once: every fruit asks every frame
    // Cameras are listed in the order they were enabled, so if several carry the tag, the one
    // enabled earliest wins.
    for (Camera* c : reg->cameras)
        if (c->gameObject().CompareTag(kMainTag)) return c;
    return nullptr;
}

Camera& Camera::RequireMain() {
    Camera* cam = main();
    if (!cam) throw MissingReferenceError("There is no camera tagged \"MainCamera\".");
    return *cam;
}

void Camera::OnEnable() { Engine::Current().GetSystem<CameraRegistry>().cameras.push_back(this); }

void Camera::OnDisable() {
    auto& cams = Engine::Current().GetSystem<CameraRegistry>().cameras;
    cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

// Unit scale is passed in place of the transform's own, so scaling the camera's object does not
// distort the view.
Matrix4x4 Camera::worldToCameraMatrix() const {
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::One()).Inverse();
}

Vector3 Camera::viewPosition() const { return transform().position() + transform().rotation() * viewOffset; }

Matrix4x4 Camera::viewMatrix() const {
    // The roll is multiplied on the right, so it turns about the camera's own forward axis, not
    // the world's.
    Quaternion turn = transform().rotation() * Quaternion::AngleAxis(viewRoll, Vector3{0.0f, 0.0f, 1.0f});
    return Matrix4x4::TRS(viewPosition(), turn, Vector3::One()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
    return {p.x / static_cast<float>(Screen::width()), p.y / static_cast<float>(Screen::height()), p.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& p) const {
    return {p.x * static_cast<float>(Screen::width()), p.y * static_cast<float>(Screen::height()), p.z};
}

// Undoes WorldToViewportPoint. At 60 degrees tanHalf is about 0.577, so with aspect 0.5 the
// viewport point (1, 0.5, 10) lies 1 * 0.577 * 0.5 * 10 = 2.89 units right of the forward axis and
// 0 above it. Depth 0 gives the camera's position for any x and y.
Vector3 Camera::ViewportToWorldPoint(const Vector3& p) const {
    float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    float cx = (p.x * 2.0f - 1.0f) * tanHalf * aspect() * p.z;
    float cy = (p.y * 2.0f - 1.0f) * tanHalf * p.z;
    return transform().position() + transform().rotation() * Vector3{cx, cy, p.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

const Camera::Projection& Camera::projection() const {
    Projection& p = projection_;
    const uint32_t pose = transform().worldVersion();
    const Engine& engine = Engine::Current();  // once: every fruit and the bot ask every frame
    // Every input of the cached values must be compared here, or a change to it would leave stale
    // results. The clip planes are absent because nothing cached depends on them.
    if (!p.known || p.poseVersion != pose || p.fieldOfView != fieldOfView || p.screenWidth != engine.screenWidth() ||
        p.screenHeight != engine.screenHeight()) {
        p.position = transform().position();
        p.inverseRotation = Quaternion::Inverse(transform().rotation());
        p.tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        p.aspect = aspect();
        p.poseVersion = pose;
        p.fieldOfView = fieldOfView;
        p.screenWidth = engine.screenWidth();
        p.screenHeight = engine.screenHeight();
        p.known = true;
    }
    return p;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Projection& p = projection();
    Vector3 c = p.inverseRotation * (world - p.position);
    // Depths within 1e-7 of zero are replaced to avoid dividing by zero, but the true depth is
    // returned. Behind the camera z is negative and x and y come out mirrored, so check the sign
    // of z before using them.
    float z = std::fabs(c.z) > 1e-7f ? c.z : 1e-7f;
    return {(c.x / (z * p.tanHalf * p.aspect)) * 0.5f + 0.5f, (c.y / (z * p.tanHalf)) * 0.5f + 0.5f, c.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenPointToRayDirection(const Vector3& p) const {
    // Any positive depth gives the same direction; depth 0 would leave a zero vector to normalize.
    return Vector3::Normalize(ScreenToWorldPoint({p.x, p.y, 1.0f}) - transform().position());
}

}  // namespace platform
