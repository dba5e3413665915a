#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/EngineSystem.h"

namespace platform {

/// A perspective camera looking along its transform's forward axis. Screen points are pixels
/// with (0, 0) at the bottom-left; viewport points run 0..1; depth is along the camera's forward.
class ComponentRegistry;

class Camera final : public Component {
    PLATFORM_COMPONENT(Camera)

public:
    /// Registers the camera's template properties (fieldOfView, nearClipPlane, farClipPlane).
    static void RegisterType(ComponentRegistry& registry);

    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    /// A look-only offset of the picture, in the camera's own axes: the renderer draws from the
    /// transform moved by `viewOffset` and turned by `viewRoll` degrees about the forward axis.
    /// Nothing else sees it (screen conversions, tweens and shakes of the transform), so a kick
    /// of the picture never fights a shake of the camera nor moves what the player aims at.
    Vector3 viewOffset;
    float viewRoll = 0.0f;

    /// The enabled camera whose object is tagged "MainCamera", or null.
    static Camera* main();
    /// Camera::main(), or a MissingReferenceError when there is none.
    static Camera& RequireMain();

    void OnEnable() override;
    void OnDisable() override;

    /// Width over height of the screen.
    float aspect() const;
    /// World to camera space (camera at the origin looking along +Z).
    Matrix4x4 worldToCameraMatrix() const;
    /// World to camera space as drawn: worldToCameraMatrix with the look-only offset.
    Matrix4x4 viewMatrix() const;
    /// Where the picture is drawn from: the position moved by the look-only offset.
    Vector3 viewPosition() const;
    /// Camera space to OpenGL clip space.
    Matrix4x4 projectionMatrix() const;

    Vector3 ScreenToViewportPoint(const Vector3& p) const;
    Vector3 ViewportToScreenPoint(const Vector3& p) const;
    /// The world point at screen (x, y) and `z` units along the camera's forward axis.
    Vector3 ScreenToWorldPoint(const Vector3& p) const;
    Vector3 ViewportToWorldPoint(const Vector3& p) const;
    /// Screen pixels of a world point; z is its depth along the forward axis.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    /// Unit direction in world space of the ray through a screen point.
    Vector3 ScreenPointToRayDirection(const Vector3& p) const;

private:
    // What the world-to-view conversion needs, kept while the camera's pose, field of view and
    // the screen stay as they were (the game projects every fruit every frame).
    struct Projection {
        Vector3 position;
        Quaternion inverseRotation;
        float tanHalf = 0.0f;
        float aspect = 0.0f;
        uint32_t poseVersion = 0;
        float fieldOfView = 0.0f;
        int screenWidth = 0;
        int screenHeight = 0;
        bool known = false;

        // A copy of the camera works its own out: pose versions count per transform.
        Projection() = default;
        Projection(const Projection&) {}
        Projection& operator=(const Projection&) {
            known = false;
            return *this;
        }
    };
    const Projection& projection() const;
    mutable Projection projection_;
};

/// The cameras enabled in the current engine, for Camera::main().
class CameraRegistry : public EngineSystem {
public:
    std::vector<Camera*> cameras;
};

}  // namespace platform
