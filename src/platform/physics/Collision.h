#pragma once

#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace platform {

/// What OnCollisionEnter tells each side about a new contact between a dynamic body and a
/// static collider. Every vector is in world space and seen from the receiving side.
struct Collision {
    /// The other side's collider.
    Ref<Collider> collider;
    /// The other side's body; empty for a collider without one.
    Ref<Rigidbody> rigidbody;
    /// Velocity of the other side relative to this side at the moment of impact.
    Vector3 relativeVelocity;
    /// A point of the contact.
    Vector3 point;
    /// Unit contact normal pointing from the other side toward this side.
    Vector3 normal;
    /// How far the shapes overlapped before the world pushed them apart.
    float separationDepth = 0.0f;

    /// The other collider's object, or null once it is destroyed.
    GameObject* gameObject() const {
        Collider* c = collider.get();
        return c ? &c->gameObject() : nullptr;
    }
};

}  // namespace platform
