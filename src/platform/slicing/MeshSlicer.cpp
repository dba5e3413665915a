/*
 * Cuts a mesh by a plane, and measures meshes for volume, cap area and closedness. Slice checks
 * its input, gathers the triangle ranges, picks a tolerance and hands a CutState to Cut, which
 * runs the stages in a fixed order. The stages share that state and the thread's SliceScratch, so
 * each one builds on what the earlier ones left there. Volume, CapArea and IsClosed read only the
 * mesh they are given and use none of that scratch.
 */
#include "platform/slicing/MeshSlicer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/slicing/CapBuilder.h"
#include "platform/slicing/CutState.h"
#include "platform/slicing/OutlineWelder.h"
#include "platform/slicing/PieceWriter.h"
#include "platform/slicing/PointWelder.h"
#include "platform/slicing/SimdDispatch.h"
#include "platform/slicing/SliceScratch.h"
#include "platform/slicing/TriangleSplitter.h"
#include "platform/slicing/VertexClassifier.h"

namespace platform {
namespace {

using namespace slicing;

SliceScratch& LocalScratch() {
    thread_local SliceScratch scratch;
    return scratch;
}

// One cut, stage by stage: every vertex classified by side, every triangle sent to its piece
// or cut, the outline welded, the cap built, the pieces laid out.
SliceResult Cut(CutState& cut) {
    // A false result ends the cut here with both pieces null.
    if (!VertexClassifier(cut).Run()) return {};
    TriangleSplitter(cut).Run();
    OutlineWelder(cut).Run();
    CapBuilder(cut.s, cut.n, cut.WeldEps(), cut.simd).Build();
    return PieceWriter(cut).Run();
}

// Cut tolerance: 1e-5 of the mesh's size, and never below what float coordinates that far from
// the origin can resolve.
float Tolerance(const Mesh& mesh) {
    Bounds b = mesh.bounds;
    // With zero extents the box is measured from the positions instead. Reading vertices[0] relies
    // on Slice having turned away a mesh without vertices.
    if (b.extents == Vector3::Zero()) {
        Vector3 lo = mesh.vertices[0].position, hi = lo;
        for (const MeshVertex& v : mesh.vertices) {
            lo = Vector3::Min(lo, v.position);
            hi = Vector3::Max(hi, v.position);
        }
        b = Bounds::FromMinMax(lo, hi);
    }
    const Vector3 e = b.extents, c = b.center;
    const float size = 2.0f * std::max({std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
    const float reach = std::max({std::fabs(c.x) + std::fabs(e.x), std::fabs(c.y) + std::fabs(e.y),
                                  std::fabs(c.z) + std::fabs(e.z)});
    // A mesh 1 wide centred at x = 100 has size 1 and reach 100.5, so 4e-7 * 100.5 = 4.02e-5 beats
    // 1e-5. Centred on the origin its reach is 0.5 and the size term wins. The last term keeps the
    // tolerance above zero.
    const float eps = std::max({1e-5f * size, 4e-7f * reach, 1e-30f});
    return std::isfinite(eps) ? eps : 1e-30f;
}

}  // namespace

SliceResult MeshSlicer::Slice(const Mesh& mesh, const SlicePlane& plane) {
    const size_t vertexCount = mesh.vertices.size();
    if (vertexCount == 0 || mesh.indices.size() < 3) return {};
    if (vertexCount > kIndexMask)
        throw std::invalid_argument("MeshSlicer::Slice: " + std::to_string(vertexCount) +
                                    " vertices is more than a mesh may have");
    const float length = plane.normal.Magnitude();
    // The comparisons are negated so that a NaN length fails them too; the FLT_MAX test turns away
    // an infinite one.
    if (!(length > 1e-5f) || !(length <= FLT_MAX) || !std::isfinite(plane.distance)) return {};

    SliceScratch& s = LocalScratch();
    s.ranges.clear();
    const size_t indexCount = mesh.indices.size();
    if (mesh.subMeshes.empty()) {
        s.ranges.push_back({0, static_cast<uint32_t>(indexCount - indexCount % 3), 0});
    } else {
        for (size_t k = 0; k < mesh.subMeshes.size(); ++k) {
            // Clamping the start first keeps the subtraction below from wrapping. With 12 indices,
            // a sub-mesh at 9 asking for 6 gets 3; one starting past the end gets none and is
            // dropped.
            const size_t start = std::min<size_t>(mesh.subMeshes[k].indexStart, indexCount);
            size_t count = std::min<size_t>(mesh.subMeshes[k].indexCount, indexCount - start);
            count -= count % 3;
            if (count > 0)
                s.ranges.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(count), k == 1 ? 1u : 0u});
        }
    }
    if (s.ranges.empty()) return {};
    // Normal and distance are divided by the same length, which leaves the plane where it was:
    // normal (0, 2, 0) with distance 4 becomes (0, 1, 0) with distance 2.
    CutState cut(s, mesh, plane.normal / length, plane.distance / length, Tolerance(mesh), SimdDispatch::Active());
    return Cut(cut);
}

float MeshSlicer::Volume(const Mesh& mesh) {
    const size_t n = mesh.vertices.size();
    double sum = 0.0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        // A triangle with a bad index is left out of the sum rather than reported; CapArea does
        // the same, while IsClosed answers false.
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const Vector3& a = mesh.vertices[i0].position;
        const Vector3& b = mesh.vertices[i1].position;
        const Vector3& c = mesh.vertices[i2].position;
        const double cx = static_cast<double>(b.y) * c.z - static_cast<double>(b.z) * c.y;
        const double cy = static_cast<double>(b.z) * c.x - static_cast<double>(b.x) * c.z;
        const double cz = static_cast<double>(b.x) * c.y - static_cast<double>(b.y) * c.x;
        // Adds a . (b x c), six times the signed volume of the tetrahedron from the origin to the
        // triangle. For (1,0,0), (0,1,0), (0,0,1) that is 1, so 1/6 after the division. Doubles
        // limit the rounding as large terms of opposite sign cancel.
        sum += a.x * cx + a.y * cy + a.z * cz;
    }
    return static_cast<float>(sum / 6.0);
}

float MeshSlicer::CapArea(const Mesh& mesh) {
    if (mesh.subMeshes.size() < 2) return 0.0f;
    const size_t n = mesh.vertices.size();
    // A start past the end is pulled back to it, so the loop runs zero times.
    const size_t start = std::min<size_t>(mesh.subMeshes[1].indexStart, mesh.indices.size());
    const size_t end = std::min<size_t>(start + mesh.subMeshes[1].indexCount, mesh.indices.size());
    double sum = 0.0;
    for (size_t t = start; t + 3 <= end; t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const Vector3& a = mesh.vertices[i0].position;
        const Vector3 c = Vector3::Cross(mesh.vertices[i1].position - a, mesh.vertices[i2].position - a);
        // Half the cross product's length is the triangle's area, whichever way it is wound.
        sum += 0.5 * static_cast<double>(c.Magnitude());
    }
    return static_cast<float>(sum);
}

bool MeshSlicer::IsClosed(const Mesh& mesh, float weldEps) {
    const size_t n = mesh.vertices.size();
    if (n == 0 || mesh.indices.size() < 3) return false;
    Vector3 lo = mesh.vertices[0].position, hi = lo;
    for (const MeshVertex& v : mesh.vertices) {
        // Written so that NaN fails as well as infinity, before any position reaches the welder.
        if (!(std::fabs(v.position.x) <= FLT_MAX && std::fabs(v.position.y) <= FLT_MAX &&
              std::fabs(v.position.z) <= FLT_MAX))
            return false;
        lo = Vector3::Min(lo, v.position);
        hi = Vector3::Max(hi, v.position);
    }
    const float eps = std::max(weldEps, 0.0f);
    const float size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    PointWelder welder;
    // The second argument stays above zero even when eps is 0 and all positions coincide.
    welder.Reset(eps, std::max({16.0f * eps, 1e-6f * size, 1e-30f}), n);
    std::vector<uint32_t> ids(n);
    for (size_t i = 0; i < n; ++i) ids[i] = welder.Weld(mesh.vertices[i].position);
    std::vector<std::pair<uint64_t, uint32_t>> edges;
    edges.reserve(mesh.indices.size());
    for (size_t t = 0; t + 3 <= mesh.indices.size(); t += 3) {
        uint32_t w[3];
        for (int k = 0; k < 3; ++k) {
            const uint32_t i = mesh.indices[t + static_cast<size_t>(k)];
            if (i >= n) return false;
            w[k] = ids[i];
        }
        // A triangle collapsed by welding walks one edge both ways: it adds nothing.
        if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = w[k], b = w[(k + 1) % 3];
            // The smaller id goes in the high half, so both directions of an edge share a key: 2
            // to 5 is stored with flag 0 and 5 to 2 with flag 1. Sorting then puts the two side by
            // side, flag 0 first.
            const uint64_t key = a < b ? (static_cast<uint64_t>(a) << 32 | b) : (static_cast<uint64_t>(b) << 32 | a);
            edges.push_back({key, a < b ? 0u : 1u});
        }
    }
    if (edges.empty()) return false;
    std::sort(edges.begin(), edges.end());
    // Takes the sorted uses in pairs. A border edge has no partner with its key, two neighbours
    // wound alike give equal flags, and a third use such as 0, 1, 1 is caught by looking one entry
    // past the pair.
    for (size_t i = 0; i < edges.size(); i += 2) {
        if (i + 1 >= edges.size() || edges[i].first != edges[i + 1].first) return false;
        if (edges[i].second != 0 || edges[i + 1].second != 1) return false;
        if (i + 2 < edges.size() && edges[i + 2].first == edges[i].first) return false;
    }
    return true;
}

}  // namespace platform
