#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/render/Mesh.h"
#include "platform/slicing/SliceScratch.h"

// The slicer's SIMD kernels. Each does, for a leading part of its work, exactly what the
// scalar code of its stage (named with each) does, bit for bit, and says where it stopped so
// the scalar code can finish. A stage calls its kernels from one place, chosen by the cut's
// SimdPath; they exist only where ORCHARD_SLICER_X86 is set (Sse2Kernels.cpp, Avx2Kernels.cpp).

namespace platform::slicing {

// What classifying a vertex needs: the plane, the tolerance, where the results go and the
// running count of each side.
struct ClassifyState {
    const MeshVertex* verts;
    float nx, ny, nz, d0, eps;
    float* dist;
    uint32_t* code;
    uint32_t count[3];  // on, negative, positive so far
    bool finite;
};

// One vertex, branch-free: its signed distance, its side and its code. Every kernel computes
// the distance in this order too, so a vertex gets the same distance whichever path takes it.
[[gnu::always_inline]] inline void ClassifyOne(ClassifyState& c, size_t i) {
    const Vector3& p = c.verts[i].position;
    const float d = c.nx * p.x + c.ny * p.y + c.nz * p.z - c.d0;
    c.dist[i] = d;
    c.finite &= std::fabs(d) <= FLT_MAX;
    const uint32_t side = d < -c.eps ? kNeg : (d > c.eps ? kPos : kOn);
    c.code[i] = (side << kSideShift) | c.count[side]++;
}

// Where the whole-triangle pass writes next: each piece's indices, the triangles left for the
// careful cut, and the first triangle with an index past the vertices (if any).
struct WriteHeads {
    uint32_t* neg;
    uint32_t* pos;
    MixedTriangle* mixed;
    const uint32_t* bad;
};

// Sends the triangle at tri, given its corners' codes, to its piece renumbered, or keeps it
// for the careful cut.
[[gnu::always_inline]] inline void SortOne(uint32_t c0, uint32_t c1, uint32_t c2, const uint32_t* tri,
                                           WriteHeads& h) {
    const uint32_t all = (c0 & c1 & c2) >> kSideShift;
    if (all == kNeg) {
        h.neg[0] = c0 & kIndexMask;
        h.neg[1] = c1 & kIndexMask;
        h.neg[2] = c2 & kIndexMask;
        h.neg += 3;
    } else if (all == kPos) {
        h.pos[0] = c0 & kIndexMask;
        h.pos[1] = c1 & kIndexMask;
        h.pos[2] = c2 & kIndexMask;
        h.pos += 3;
    } else {
        *h.mixed++ = {{tri[0], tri[1], tri[2]}, {c0, c1, c2}};
    }
}

// Where the split vertices are read from and written to, held apart from the cut's state: the
// compiler cannot tell that the vertex stores leave that state alone, and would load it again
// after every store.
struct SplitTargets {
    MeshVertex* neg;
    MeshVertex* pos;
    Vector3* points;
    const SplitEdge* edges;
    const MeshVertex* verts;
    uint32_t negBase, posBase;
    bool plain;
    // Split k's slots in neg, pos and points (CutState::VertexOf, less the pieces' shares of
    // the input).
    SplitVertex Slots(uint32_t k) const {
        if (plain) return {k, k, k};
        const SplitVertex& v = edges[k].vertex;
        return {v.neg - negBase, v.pos - posBase, v.cap};
    }
};

// The cap's vertices as PieceWriter lays them out: points `ids` (count of them) at their
// positions, with plane coordinates px, py mapped to 0..1 by (p - min) * span.
struct CapLayout {
    const uint32_t* ids;
    uint32_t count;
    const double* px;
    const double* py;
    const Vector3* points;
    double minU, minV, spanU, spanV;
    Vector3 normal;
};

namespace sse2 {

// VertexClassifier::Classify, four vertices at a time from vertex i; returns where it stopped.
size_t Classify(ClassifyState& c, size_t i, size_t n);

// TriangleSplitter::MakeSplitVertices, all `count` of them (and the bounds of their positions).
void MakeSplitVertices(const SplitTargets& out, uint32_t count, const float* dist, uint32_t* splitHead, Vector3& lo,
                       Vector3& hi);

// OutlineWelder::LinkOutline's search for loose ends (points with only one of their two links),
// four points at a time: appends them to loose, in order. Returns where it stopped, or
// kInvalid when there are more than `max`.
uint32_t FindLooseEnds(const uint32_t* next, const uint32_t* into, uint32_t count, uint32_t* loose,
                       uint32_t& looseCount, uint32_t max);

// CapBuilder::Project, two points at a time from point 0; returns where it stopped.
uint32_t Project(const Vector3* points, uint32_t count, const Vector3& origin, const Vector3& u, const Vector3& v,
                 double* px, double* py);

// CapFan's sweep check, two rays at a time from ray k; returns where it stopped and sets
// `missed` when a ray failed.
uint32_t Sweep(const double* u, const double* v, uint32_t k, uint32_t n, const double apex[2], const double first[2],
               const double last[2], bool& missed);

// CapFan's numbered triangles (0, tri + second, tri + third), four at a time from tri = 1;
// returns the next tri, with `out` moved past what it wrote.
uint32_t FanTriangles(uint32_t*& out, uint32_t n, uint32_t second, uint32_t third);

// CapFan's extent of the ring's coordinates u[0..n), v[0..n), two at a time; returns where it
// stopped, the extent so far in minU..maxV.
uint32_t Extent(const double* u, const double* v, uint32_t n, double& minU, double& maxU, double& minV, double& maxV);

// PieceWriter::CopyRuns: the input's vertices off the plane copied to their pieces.
void CopyRuns(const uint32_t* code, const MeshVertex* verts, size_t count, MeshVertex* out[2], Vector3 lo[2],
              Vector3 hi[2]);

// PieceWriter::CopyGrow: copies [first, last) to out, growing lo and hi; returns the end of out.
MeshVertex* CopyGrow(Vector3& lo, Vector3& hi, const MeshVertex* first, const MeshVertex* last, MeshVertex* out);

// PieceWriter's cap vertices, when both pieces take them: all of them, and their bounds.
void WriteCapVertices(const CapLayout& cap, MeshVertex* neg, MeshVertex* pos, Vector3& lo, Vector3& hi);

// PieceWriter's reversed cap triangles (a b c becomes a c b, plus base), four at a time;
// returns where it stopped.
size_t ReverseTriangles(const uint32_t* tris, size_t count, uint32_t base, uint32_t* out);

}  // namespace sse2

namespace avx2 {

// VertexClassifier::Classify, eight vertices at a time from vertex 0; returns where it stopped.
size_t Classify(ClassifyState& c, size_t n);

// TriangleSplitter::SortWhole, eight triangles at a time from `first`; returns where it stopped
// (a block with an index past the vertices, or fewer than eight left), with h moved on.
const uint32_t* SortWhole(const uint32_t* first, const uint32_t* end, const uint32_t* code, size_t vertexCount,
                          WriteHeads& h);

// OutlineWelder::WeldLooseEnds's remap of the segments, four at a time, for as long as no
// segment's ends merge; returns how many it remapped in place.
size_t RemapSegments(CapSegment* segments, size_t count, const uint32_t* remap);

// CapFan's sweep check, four rays at a time from ray k; as sse2::Sweep.
uint32_t Sweep(const double* u, const double* v, uint32_t k, uint32_t n, const double apex[2], const double first[2],
               const double last[2], bool& missed);

}  // namespace avx2

}  // namespace platform::slicing
