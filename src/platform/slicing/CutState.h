#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/math/Vector3.h"
#include "platform/render/Mesh.h"
#include "platform/slicing/SimdDispatch.h"
#include "platform/slicing/SliceScratch.h"

namespace platform::slicing {

// One cut of one mesh as its stages pass it on: the input and the plane, the kernels' path,
// and what each stage has counted so far. The stages run in order (VertexClassifier,
// TriangleSplitter, OutlineWelder, CapBuilder, PieceWriter), each reading what the ones before
// it left here and in the scratch memory.
struct CutState {
    CutState(SliceScratch& scratch, const Mesh& mesh, const Vector3& normal, float distance, float tolerance,
             SimdPath path)
        : s(scratch), verts(mesh.vertices.data()), vertexCount(mesh.vertices.size()), indices(mesh.indices.data()),
          n(normal), dist(distance), eps(tolerance), simd(path) {}

    // Welding only has to merge points that agree to within rounding (seam duplicates, split
    // points of shared edges); a tenth of the cut tolerance keeps tiny real loops.
    float WeldEps() const { return 0.1f * eps; }

    // With no vertex on the plane the extra vertices are all splits, made straight into the
    // pieces after each piece's share of the input (see TriangleSplitter::PlaceExtras).
    bool ExtrasInPlace() const { return plain && extraCount[0] > 0; }

    // The numbers of split k's vertex. With no vertex on the plane they follow from k (split k
    // is extra vertex k of both pieces and cap point k) and are not stored.
    SplitVertex VertexOf(uint32_t k) const {
        return plain ? SplitVertex{strict[0] + k, strict[1] + k, k} : s.splits[k].vertex;
    }

    SliceScratch& s;
    const MeshVertex* verts;
    size_t vertexCount;
    const uint32_t* indices;
    Vector3 n;      // unit plane normal
    float dist;     // plane offset along n
    float eps;      // distance within which a vertex counts as on the plane
    SimdPath simd;  // the kernels this cut runs

    uint32_t strict[2] = {0, 0};  // per piece: input vertices off the plane on its side
    bool plain = true;            // no vertex on the plane
    size_t used[2][2] = {{0, 0}, {0, 0}};           // [side][group]: indices written
    std::shared_ptr<Mesh> piece[2];                 // the pieces being written
    size_t extraCount[2] = {0, 0};                  // per piece: vertices added after its share of the input
    MeshVertex* extraOut[2] = {nullptr, nullptr};   // where those are (TriangleSplitter::PlaceExtras)
    Vector3 splitLo, splitHi;                       // bounds of the split vertices
    size_t pointCount = 0;                          // cap points numbered so far
};

}  // namespace platform::slicing
