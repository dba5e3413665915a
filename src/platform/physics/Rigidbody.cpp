/*
 * Turns forces and torques into motion: the Force and Acceleration modes add to accumulators that
 * the next physics step applies and clears, while Impulse and VelocityChange alter the velocities
 * at once. A torque impulse goes through the inverse inertia, which is worked out anew from the
 * object's colliders, mass and scale on each call. Enabling the body adds it to the current
 * engine's PhysicsWorld, and disabling takes it out again.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

constexpr float kMinMass = 1e-6f;
constexpr float kMinInertia = 1e-9f;

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      useGravity(o.useGravity),
      isKinematic(o.isKinematic),
      velocity(o.velocity),
      angularVelocity(o.angularVelocity),
      constraints(o.constraints) {}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force: accumulatedForce_ += force; break;
        case ForceMode::Acceleration: accumulatedAccel_ += force; break;
        case ForceMode::Impulse: velocity += force / std::max(mass, kMinMass); break;
        case ForceMode::VelocityChange: velocity += force; break;
    }
    // Without this a push would leave sleeping_ set, and the world skips a resting body.
    WakeUp();
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force: accumulatedTorque_ += torque; break;
        case ForceMode::Acceleration: accumulatedAngularAccel_ += torque; break;
        case ForceMode::Impulse: angularVelocity += InverseInertiaTimes(torque); break;
        case ForceMode::VelocityChange: angularVelocity += torque; break;
    }
    WakeUp();
}

Vector3 Rigidbody::inertiaTensor() const {
    const float m = std::max(mass, kMinMass);
    const Vector3 scale = Abs(transform().lossyScale());
    // A radius of 0.5 gives 0.4 * m * 0.25 = 0.1 * m; the object's scale does not change this
    // fallback.
    Vector3 inertia{0.1f * m, 0.1f * m, 0.1f * m};
    for (const auto& c : gameObject().components()) {
        if (auto* box = dynamic_cast<const BoxCollider*>(c.get())) {
            const Vector3 s = Vector3::Scale(Abs(box->size), scale);
            // With mass 12 and a scaled size of (1, 2, 3) this gives (13, 10, 5).
            inertia = Vector3{s.y * s.y + s.z * s.z, s.x * s.x + s.z * s.z, s.x * s.x + s.y * s.y} * (m / 12.0f);
            break;
        }
        if (auto* sphere = dynamic_cast<const SphereCollider*>(c.get())) {
            const float r = std::fabs(sphere->radius) * std::max(scale.x, std::max(scale.y, scale.z));
            inertia = Vector3::One() * (0.4f * m * r * r);
            break;
        }
        if (auto* capsule = dynamic_cast<const CapsuleCollider*>(c.get())) {
            const int axis = std::clamp(capsule->direction, 0, 2);
            const float r = std::fabs(capsule->radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            // The height includes both caps, so it is at least 2r: radius 0.5 with height 0.6
            // counts as 1.
            const float h = std::max(std::fabs(capsule->height) * scale[axis], 2.0f * r);
            const float across = m * (3.0f * r * r + h * h) / 12.0f;
            inertia = Vector3::One() * across;
            inertia[axis] = 0.5f * m * r * r;
            break;
        }
    }
    // A zero scale or size would leave zeros here, and InverseInertiaTimes divides by each
    // component.
    return Vector3::Max(inertia, Vector3::One() * kMinInertia);
}

// The tensor is diagonal only in the object's local axes, so the torque is rotated into them,
// divided per axis and rotated back.
Vector3 Rigidbody::InverseInertiaTimes(const Vector3& torque) const {
    const Quaternion q = transform().rotation();
    const Vector3 inertia = inertiaTensor();
    Vector3 local = Quaternion::Inverse(q) * torque;
    local = {local.x / inertia.x, local.y / inertia.y, local.z / inertia.z};
    return q * local;
}

void Rigidbody::WakeUp() {
    sleeping_ = false;
    restTime_ = 0.0f;
}

void Rigidbody::OnEnable() { Engine::Current().GetSystem<PhysicsWorld>().AddBody(*this); }

void Rigidbody::OnDisable() {
    // With no current engine, or no PhysicsWorld in it, there is nothing to leave, so a null from
    // either lookup is accepted.
    if (Engine* engine = Engine::TryCurrent())
        if (PhysicsWorld* world = engine->FindSystem<PhysicsWorld>()) world->RemoveBody(*this);
}

}  // namespace platform
