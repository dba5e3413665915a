#pragma once

#include <cstdint>

#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"

namespace platform {

/// The kinds of collider shape.
enum class ShapeKind : uint8_t { Sphere, Capsule, Box };

/// A collider's shape placed in the world: a sphere, a capsule (a segment swept by a radius)
/// or an oriented box. Colliders make one from their transform, scale included.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    /// Centre of the sphere or box; midpoint of the capsule's segment.
    Vector3 center;
    /// Box: its unit axes in world space.
    Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
    /// Box: half its size along each of its axes.
    Vector3 halfExtents;
    /// Capsule: the two ends of its core segment (equal for a capsule no taller than wide).
    Vector3 segmentA;
    /// The other end of the capsule's segment.
    Vector3 segmentB;
    /// Sphere and capsule radius.
    float radius = 0.0f;

    /// A sphere.
    static WorldShape Sphere(const Vector3& center, float radius);
    /// A capsule around the segment a-b.
    static WorldShape Capsule(const Vector3& a, const Vector3& b, float radius);
    /// An oriented box; the axes must be unit length and orthogonal.
    static WorldShape Box(const Vector3& center, const Vector3& axisX, const Vector3& axisY, const Vector3& axisZ,
                          const Vector3& halfExtents);

    /// The world axis-aligned box around the shape.
    Bounds bounds() const;
    /// The same shape moved by `delta`.
    void Translate(const Vector3& delta);
    /// Radius of the largest sphere around the centre that fits inside (for sweeps).
    float innerRadius() const;
};

/// How two overlapping shapes touch.
struct ShapeContact {
    /// Unit direction in which the first shape must move to separate from the second.
    Vector3 normal;
    /// How far it must move along the normal (0 for shapes that only touch).
    float depth = 0.0f;
    /// A world point of the contact, on the second shape's surface.
    Vector3 point;
};

/// True when the shapes overlap or touch (exact for every pair of kinds). With `contact`,
/// also tells how to separate them.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b, ShapeContact* contact = nullptr);

}  // namespace platform
