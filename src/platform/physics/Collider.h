#pragma once

#include <cstdint>

#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"
#include "platform/physics/WorldShape.h"
#include "platform/scene/Component.h"

namespace platform {

class Rigidbody;

/// Base of the collider components: a shape on a game object that takes part in trigger
/// contacts and collisions while it is enabled and its object is active.
///
/// The shape follows the object's transform, scale included: `center` is in the object's local
/// space, and the subclasses scale their sizes by the transform's lossy scale.
class Collider : public Component {
public:
    static const char* StaticTypeName() { return "Collider"; }

    /// Shape centre in the object's local space.
    Vector3 center;
    /// A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and never blocks bodies.
    bool isTrigger = false;

    Collider() = default;
    /// Copies the settings; the copy joins the physics world on its own when enabled.
    Collider(const Collider& o) : Component(o), center(o.center), isTrigger(o.isTrigger) {}

    /// The enabled Rigidbody on this object or its nearest ancestor, or null (a static collider).
    Rigidbody* attachedRigidbody() const;
    /// The shape in world space from the current transform.
    virtual WorldShape worldShape() const = 0;
    /// The shape's own settings (sizes, radius, ...) as four numbers, unused ones 0: with the
    /// same transform pose and `center` they give the same world shape.
    struct Settings {
        float values[4] = {};
    };
    virtual Settings settings() const = 0;
    /// World axis-aligned box around the shape.
    Bounds bounds() const { return worldShape().bounds(); }
    /// True while the collider takes part in the physics world.
    bool isRegistered() const { return serial_ != 0; }

    /// Joins the physics world.
    void OnEnable() final;
    /// Leaves the physics world; its contacts end without an exit message.
    void OnDisable() final;

protected:
    /// The parts of the transform the shapes need, read once.
    struct Frame {
        Vector3 center;     // world position of `center`
        Vector3 axes[3];    // unit world axes of the object
        Vector3 scale;      // absolute world scale along those axes
    };
    /// Reads the transform into a Frame; kept until the transform or `center` changes.
    const Frame& ReadFrame() const;

private:
    friend class PhysicsWorld;
    uint32_t serial_ = 0;      // registration number; 0 while not in the world
    int32_t worldIndex_ = -1;  // slot in the world's collider table
    // The last frame read, and what it was read from.
    mutable Frame frame_;
    mutable Vector3 frameCenter_;
    mutable uint32_t frameVersion_ = 0;
    mutable bool frameRead_ = false;
    void ComputeFrame() const;
};

}  // namespace platform
