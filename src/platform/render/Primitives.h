#pragma once

#include "platform/math/Vector3.h"
#include "platform/render/Mesh.h"

namespace platform {

/// Procedural meshes for templates and tests, centred at the origin.
///
/// Every mesh is closed once welded by position, wound clockwise seen from outside with
/// outward normals, has one sub-mesh and its bounds set. Round shapes are built like the
/// usual UV layouts: a seam where u wraps (duplicated vertices with u = 0 and u = 1) and, where
/// a shape narrows to a point, one vertex per segment with the segment's own u.
class Primitives {
public:
    /// Axis-aligned box; each face has its own four vertices and a full 0..1 UV square.
    static Mesh Box(const Vector3& size = {1.0f, 1.0f, 1.0f});
    /// UV sphere: longitude segments around Y, latitude segments from pole to pole.
    static Mesh Sphere(float radius = 0.5f, int longitudeSegments = 24, int latitudeSegments = 16);
    /// Capsule along Y: total height includes both hemispheres (a cylinder part of height - 2r).
    static Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int hemisphereRings = 8);
    /// Cylinder along Y with flat end caps.
    static Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    /// Cone along Y: base disk at -height/2, apex at +height/2.
    static Mesh Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
};

}  // namespace platform
