/*
 * Derives bounds and a default sub-mesh from a mesh's vertex and index lists.
 */
#include "platform/render/Mesh.h"

namespace platform {

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds{};
        return;
    }
    // Seeding from a vertex keeps the origin out of the box.
    Vector3 lo = vertices[0].position, hi = lo;
    for (const MeshVertex& v : vertices) {
        lo = Vector3::Min(lo, v.position);
        hi = Vector3::Max(hi, v.position);
    }
    bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::EnsureSubMesh() {
    if (subMeshes.empty()) subMeshes.push_back({0, static_cast<uint32_t>(indices.size())});
}

}  // namespace platform
