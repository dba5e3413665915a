#pragma once

#include <memory>

#include "platform/math/Vector3.h"
#include "platform/render/Mesh.h"

namespace platform {

/// A cutting plane in a mesh's local space: the points p with Dot(normal, p) == distance.
struct SlicePlane {
    /// Unit normal; the positive side is where Dot(normal, p) > distance.
    Vector3 normal{0.0f, 1.0f, 0.0f};
    /// Signed offset of the plane from the origin along the normal.
    float distance = 0.0f;
};

/// The two pieces of a cut; a side is null when no triangle of the mesh lies on it.
struct SliceResult {
    /// The part where Dot(normal, p) < distance.
    std::shared_ptr<Mesh> negative;
    /// The part where Dot(normal, p) > distance.
    std::shared_ptr<Mesh> positive;
};

/// Cuts a triangle mesh in two along a plane and closes both cross-sections with a cap.
///
/// Vertices within a small tolerance of the plane (1e-5 of the mesh's size, taken from its
/// bounds) count as lying on it and go to both pieces unchanged, so nothing thinner than that
/// is ever created. Triangles that straddle the plane are split with position, normal and UV
/// interpolated; the split point of an edge is computed the same way for every triangle that
/// shares it, so seams stay watertight. A triangle lying in the plane goes to the piece its
/// normal faces away from (the solid it bounds is on that side).
///
/// Caps: the cross-section's outline is welded by position (UV seams and poles do not break
/// it), chained into loops, sorted into outer rings and holes by signed area and containment,
/// and triangulated by ear clipping with holes bridged in, so concave and holed sections come
/// out right. The negative piece's cap faces +normal, the positive piece's -normal; cap UVs
/// are a planar projection spanning 0..1 over the section's bounding rectangle, laid out so
/// the texture reads unmirrored from outside on both pieces. Where the outline does not close
/// (an open mesh), that part gets no cap. A mesh turned inside out gets caps wound like its
/// skin.
///
/// Output sub-meshes: 0 holds the skin (input sub-mesh 0 and any other sub-mesh except 1);
/// 1 holds the cut faces (input sub-mesh 1, an earlier cut, followed by the new cap). Bounds
/// are recalculated. A mesh without sub-meshes is all skin.
///
/// Slice() is safe to call from several threads at once: its only state is per-thread scratch
/// memory, kept between calls so that a cut allocates little more than its two results.
class MeshSlicer {
public:
    /// Cuts `mesh` by `plane` (both in the mesh's local space). Empty or degenerate input
    /// (no triangles, non-finite positions, a zero normal) gives no pieces. Throws
    /// std::invalid_argument when an index points past the vertices.
    static SliceResult Slice(const Mesh& mesh, const SlicePlane& plane);
    /// Enclosed volume (divergence theorem over all triangles); positive for outward winding.
    static float Volume(const Mesh& mesh);
    /// Total area of sub-mesh 1, the cut faces.
    static float CapArea(const Mesh& mesh);
    /// True when, after welding positions closer than weldEps, every edge is used exactly
    /// twice, once in each direction. A mesh without triangles is not closed.
    static bool IsClosed(const Mesh& mesh, float weldEps);
};

}  // namespace platform
