#pragma once

#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace platform {

/// Axes a Rigidbody may not move along or turn about, in world space. Flags combine with |.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezePosition = 14,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezeRotation = 112,
    FreezeAll = 126,
};

/// Both sets of flags.
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
/// The flags in both sets.
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
/// True when every flag of `flag` is set in `set`.
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

/// How AddForce and AddTorque apply their argument.
enum class ForceMode {
    Force,           // a force (N, N·m) over the next physics step, scaled by mass or inertia
    Acceleration,    // an acceleration over the next physics step, mass ignored
    Impulse,         // an instant change of momentum, scaled by mass or inertia
    VelocityChange,  // an instant change of velocity, mass ignored
};

/// A body moved by the physics world: gravity, forces, drag and collisions with static
/// colliders. It moves the colliders on its object and on descendants without a body of their
/// own. Each fixed step it reads its object's transform (so code or tweens may place it) and
/// writes back where it moved. A kinematic body is never moved by the world; it still counts as
/// a body for trigger contacts and blocks dynamic bodies like a static collider.
class Rigidbody final : public Component {
    PLATFORM_COMPONENT(Rigidbody)

public:
    /// Mass in kilograms (values at or below 1e-6 count as 1e-6).
    float mass = 1.0f;
    /// Linear damping per second.
    float drag = 0.0f;
    /// Angular damping per second.
    float angularDrag = 0.05f;
    /// Whether the world's gravity pulls the body.
    bool useGravity = true;
    /// Moved only by code; the world neither integrates nor pushes it.
    bool isKinematic = false;
    /// World-space velocity in units per second.
    Vector3 velocity;
    /// World-space angular velocity in radians per second (axis times rate).
    Vector3 angularVelocity;
    /// Frozen world axes.
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    Rigidbody() = default;
    /// Copies the settings and velocities; forces and sleep state start fresh.
    Rigidbody(const Rigidbody& o);

    /// Adds a world-space force (see ForceMode).
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// Adds a world-space torque (see ForceMode); turned into spin through inertiaTensor().
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    /// Diagonal inertia in the object's local axes, from the first collider on the object
    /// (a solid box, sphere, or cylinder for a capsule) and the mass; a sphere of diameter 1
    /// without a collider.
    Vector3 inertiaTensor() const;
    /// True while the body rests and the world skips it.
    bool IsSleeping() const { return sleeping_; }
    /// Makes a resting body move again in the next step.
    void WakeUp();

    /// Joins the physics world.
    void OnEnable() final;
    /// Leaves the physics world; its colliders count as static from the next step.
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    Vector3 InverseInertiaTimes(const Vector3& torque) const;

    Vector3 accumulatedForce_;    // N, applied and cleared by the next step
    Vector3 accumulatedAccel_;    // m/s², likewise
    Vector3 accumulatedTorque_;   // N·m
    Vector3 accumulatedAngularAccel_;
    bool sleeping_ = false;
    float restTime_ = 0.0f;       // seconds spent slow and in contact
    int32_t worldIndex_ = -1;
};

}  // namespace platform
