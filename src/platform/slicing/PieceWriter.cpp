/*
 * Turns the results of the earlier cut stages into finished meshes. Run sizes each piece's
 * buffers, copies the kept input vertices, appends the extras and the cap, then fills in the
 * indices after the skin, the sub-meshes and the bounds. The copying helpers advance an output
 * cursor per side, and the cap's first vertex number follows from the strict and extra counts, so
 * the vertex order and those counts must agree. The vector kernels stand in for the scalar loops
 * where the CPU path allows.
 */
#include "platform/slicing/PieceWriter.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "platform/slicing/SliceKernels.h"

namespace platform::slicing {
namespace {

// Starting value for bounds: lo at +inf and hi at -inf, so the first position replaces both, and
// bounds that met no vertex change nothing when merged.
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

SliceResult PieceWriter::Run() {
    const size_t capIndices = s_.capTris.size();
    const uint32_t capVertices = static_cast<uint32_t>(s_.capPoints.size());
    MeshVertex* out[2] = {nullptr, nullptr};
    for (int side = 0; side < 2; ++side) {
        // Only skin and earlier cut triangles count here: a side without them is dropped even if a
        // cap was built. Its out pointer stays null, which the copying below tests for.
        if (cut_.used[side][0] + cut_.used[side][1] == 0) {
            cut_.piece[side].reset();
            continue;
        }
        // Pooled pieces keep their old contents, so sizing them seldom has to fill anything.
        cut_.piece[side]->vertices.resize(cut_.strict[side] + cut_.extraCount[side] + capVertices);
        // Nothing below writes the first used[side][0] indices. They must already hold the skin,
        // which resize preserves.
        cut_.piece[side]->indices.resize(cut_.used[side][0] + cut_.used[side][1] + capIndices);
        out[side] = cut_.piece[side]->vertices.data();
    }
    if (!cut_.piece[0] && !cut_.piece[1]) return {};
    Vector3 lo[2] = {{kInf, kInf, kInf}, {kInf, kInf, kInf}}, hi[2] = {-lo[0], -lo[1]};
    // Leaves each out[side] just past that side's copied vertices, which is where its extras go.
    CopyRuns(out, lo, hi);
    uint32_t capBase[2] = {0, 0};
    MeshVertex* cap[2] = {nullptr, nullptr};
    for (int side = 0; side < 2; ++side) {
        // With 100 strict vertices and 12 extras the cap starts at vertex 112.
        capBase[side] = cut_.strict[side] + static_cast<uint32_t>(cut_.extraCount[side]);
        if (cut_.piece[side]) cap[side] = cut_.piece[side]->vertices.data() + capBase[side];
    }
    // Both pieces carry the same cap positions, so their bounds are gathered once and merged into
    // each piece below. Without a cap they stay infinite and have no effect.
    Vector3 capLo{kInf, kInf, kInf}, capHi = -capLo;
    WriteCapVertices(cap, capLo, capHi);
    SliceResult result;
    for (int side = 0; side < 2; ++side) {
        if (!cut_.piece[side]) continue;
        Mesh& m = *cut_.piece[side];
        // Extras in place need no copying, only the bounds of the split points; otherwise they are
        // appended from the scratch at the cursor CopyRuns left.
        if (cut_.ExtrasInPlace()) {
            lo[side] = Vector3::Min(lo[side], cut_.splitLo);
            hi[side] = Vector3::Max(hi[side], cut_.splitHi);
        } else {
            const std::vector<MeshVertex>& extras = s_.extras[side];
            const MeshVertex* first = extras.data();
            const MeshVertex* last = first + cut_.extraCount[side];
#if ORCHARD_SLICER_X86
            if (cut_.simd >= SimdPath::Sse2)
                sse2::CopyGrow(lo[side], hi[side], first, last, out[side]);
            else
#endif
                CopyGrow(lo[side], hi[side], first, last, out[side]);
        }
        const Vector3 l = Vector3::Min(lo[side], capLo), h = Vector3::Max(hi[side], capHi);
        const size_t skinCount = cut_.used[side][0], cutCount = cut_.used[side][1];
        uint32_t* idx = m.indices.data();
        std::copy(s_.cutTris[side].data(), s_.cutTris[side].data() + cutCount, idx + skinCount);
        WriteCapTriangles(side, capBase[side], idx + skinCount + cutCount);
        const uint32_t skin = static_cast<uint32_t>(skinCount);
        // The second range covers the earlier cut faces and the new cap together: 300 skin, 30 cut
        // and 60 cap indices give {0, 300} and {300, 90}.
        m.subMeshes = {{0, skin}, {skin, static_cast<uint32_t>(m.indices.size()) - skin}};
        m.bounds = m.vertices.empty() ? Bounds{} : Bounds::FromMinMax(l, h);
        // Everything at one point: nothing to show or to cut again.
        if (m.bounds.extents == Vector3::Zero()) continue;
        (side == 0 ? result.negative : result.positive) = std::move(cut_.piece[side]);
    }
    return result;
}

MeshVertex* PieceWriter::CopyGrow(Vector3& lo, Vector3& hi, const MeshVertex* first, const MeshVertex* last,
                                  MeshVertex* out) {
    // Locals keep the running bounds in registers (the compiler cannot rule out that they alias
    // the vertex floats), and two of each halve the dependency chains.
    Vector3 l0 = lo, h0 = hi, l1 = lo, h1 = hi;
    for (; last - first >= 2; first += 2, out += 2) {
        const MeshVertex a = first[0], b = first[1];
        out[0] = a;
        out[1] = b;
        l0 = Vector3::Min(l0, a.position);
        h0 = Vector3::Max(h0, a.position);
        l1 = Vector3::Min(l1, b.position);
        h1 = Vector3::Max(h1, b.position);
    }
    // An odd count leaves one vertex over: five are copied as two pairs and this one.
    if (first != last) {
        *out++ = *first;
        l0 = Vector3::Min(l0, first->position);
        h0 = Vector3::Max(h0, first->position);
    }
    // Both halves began from the caller's bounds, so merging them grows those bounds and never
    // shrinks them.
    lo = Vector3::Min(l0, l1);
    hi = Vector3::Max(h0, h1);
    return out;
}

void PieceWriter::CopyRuns(MeshVertex* out[2], Vector3 lo[2], Vector3 hi[2]) const {
    const uint32_t* code = s_.code.data();
    const size_t count = cut_.vertexCount;
#if ORCHARD_SLICER_X86
    if (cut_.simd >= SimdPath::Sse2) {
        sse2::CopyRuns(code, cut_.verts, count, out, lo, hi);
        return;
    }
#endif
    for (size_t i = 0; i < count;) {
        // A side other than kOn is one more than its piece's number, hence the side - 1 below.
        // Sides 1, 1, 2 make a run of two for the negative piece and a run of one for the
        // positive. Vertices on the plane are passed over, as they arrive with the extras.
        const uint32_t side = code[i] >> kSideShift;
        size_t j = i + 1;
        while (j < count && (code[j] >> kSideShift) == side) ++j;
        if (side != kOn && out[side - 1])
            out[side - 1] = CopyGrow(lo[side - 1], hi[side - 1], cut_.verts + i, cut_.verts + j, out[side - 1]);
        i = j;
    }
}

void PieceWriter::WriteCapVertices(MeshVertex* cap[2], Vector3& lo, Vector3& hi) const {
    const double minU = s_.capMinU, maxU = s_.capMaxU, minV = s_.capMinV, maxV = s_.capMaxV;
    // A section with no extent along an axis gets scale 0, so its coordinate is 0 instead of a
    // division by zero. For U from 2 to 6 the scale is 0.25, and a point at 3 maps to 0.25.
    const double spanU = maxU - minU > 0 ? 1.0 / (maxU - minU) : 0.0;
    const double spanV = maxV - minV > 0 ? 1.0 / (maxV - minV) : 0.0;
    const uint32_t count = static_cast<uint32_t>(s_.capPoints.size());
#if ORCHARD_SLICER_X86
    // The kernel writes both pieces at once, so a cut with one piece missing takes the scalar
    // loop, which tests each pointer.
    if (cut_.simd >= SimdPath::Sse2 && cap[0] && cap[1]) {
        const CapLayout layout{s_.capPoints.data(), count, s_.px.data(), s_.py.data(), s_.points.data(),
                               minU, minV, spanU, spanV, cut_.n};
        sse2::WriteCapVertices(layout, cap[0], cap[1], lo, hi);
        return;
    }
#endif
    const Vector3 back = -cut_.n;
    for (uint32_t i = 0; i < count; ++i) {
        // The cap numbers its own vertices; capPoints leads from that number to the outline point,
        // which indexes px, py and points alike.
        const uint32_t id = s_.capPoints[i];
        const float u = static_cast<float>((s_.px[id] - minU) * spanU);
        const float v = static_cast<float>((s_.py[id] - minV) * spanV);
        const Vector3& p = s_.points[id];
        if (cap[0]) cap[0][i] = {p, cut_.n, Vector2{v, u}};
        if (cap[1]) cap[1][i] = {p, back, Vector2{u, v}};
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
}

void PieceWriter::WriteCapTriangles(int side, uint32_t base, uint32_t* out) const {
    const uint32_t* tris = s_.capTris.data();
    const size_t count = s_.capTris.size();
    if (side == 0) {
        for (size_t t = 0; t < count; ++t) out[t] = base + tris[t];
        return;
    }
    size_t t = 0;
#if ORCHARD_SLICER_X86
    // Returns how many indices are done. The loop below carries on from there in steps of three,
    // so it has to be a whole number of triangles.
    if (cut_.simd >= SimdPath::Sse2) t = sse2::ReverseTriangles(tris, count, base, out);
#endif
    for (; t < count; t += 3) {
        // Swapping the last two corners flips the facing: with base 112, triangle 0, 1, 2 becomes
        // 112, 114, 113.
        out[t] = base + tris[t];
        out[t + 1] = base + tris[t + 2];
        out[t + 2] = base + tris[t + 1];
    }
}

}  // namespace platform::slicing
