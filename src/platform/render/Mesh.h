#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

/// One vertex: position, normal and texture coordinate (32 bytes, interleaved for upload).
struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

/// Indexed triangles with sub-meshes. Sub-mesh 0 is the skin; sub-mesh 1, when present, is a
/// cut face made by the slicer and drawn with the cut-face material.
///
/// Meshes are plain values shared between objects through std::shared_ptr<const Mesh>; a mesh
/// that is changed in place must bump `version` so the renderer uploads it again.
class Mesh {
public:
    /// A range of `indices` drawn with one material.
    struct SubMesh {
        uint32_t indexStart = 0;
        uint32_t indexCount = 0;
    };

    std::vector<MeshVertex> vertices;
    /// Three indices per triangle. Front faces wind clockwise seen from outside (left-handed
    /// convention); normals point out of the surface.
    std::vector<uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    /// Local-space bounds; RecalculateBounds() refreshes it.
    Bounds bounds;
    /// Changes whenever the data changes, so GPU copies know to refresh.
    uint64_t version = 0;

    /// Number of triangles over all sub-meshes.
    size_t TriangleCount() const { return indices.size() / 3; }
    /// Recomputes `bounds` from the vertices (empty bounds at the origin when there are none).
    void RecalculateBounds();
    /// Makes one sub-mesh covering all indices when none is declared.
    void EnsureSubMesh();
};

}  // namespace platform
