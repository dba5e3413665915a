#include "platform/slicing/CapFan.h"

#include <algorithm>
#include <vector>

#include "platform/slicing/SliceKernels.h"

namespace platform::slicing {

bool CapFan::Run(uint32_t ringIndex, bool numbered) {
    for (const Loop& loop : s_.loops)
        if (!loop.flat && !loop.outer && loop.parent == static_cast<int32_t>(ringIndex)) return false;
    const Loop& ring = s_.loops[ringIndex];
    const uint32_t n = ring.count;
    const bool flip = ring.reversed;
    // The ring's corners in winding order: a reversed ring is copied backwards once (into the
    // tracer's path, free once the loops are traced).
    const uint32_t* corners = &s_.loopPoints[ring.start];
    if (flip) {
        s_.path.resize(n);
        std::reverse_copy(corners, corners + n, s_.path.begin());
        corners = s_.path.data();
    }
    LoadCorners(corners, n);
    const uint32_t apex = FindApex(n);
    if (apex == kInvalid) return false;
    // The ring from the apex on: the corners before the apex follow the others, so the checks
    // from the apex read the ring in order. When the fan numbers the vertices, vertex j is the
    // ring's j-th corner from the apex.
    double* ringU = s_.ringU.data();
    double* ringV = s_.ringV.data();
    std::copy(ringU, ringU + apex, ringU + n);
    std::copy(ringV, ringV + apex, ringV + n);
    std::vector<uint32_t>& ids = numbered ? s_.capPoints : s_.ringPoints;
    ids.resize(n);
    std::copy(corners + apex, corners + n, ids.begin());
    std::copy(corners, corners + apex, ids.begin() + (n - apex));
    const double* u = ringU + apex;
    const double* v = ringV + apex;
    if (!Sweeps(u, v, n)) {
        if (numbered) s_.capPoints.clear();
        return false;
    }
    if (numbered) {
        EmitNumbered(u, v, n, flip);
        return true;
    }
    // A reversed ring's triangles are flipped back to the winding of its loop.
    const uint32_t second = flip ? 1 : 0, third = 1 - second;
    const size_t base = s_.capTris.size();
    s_.capTris.resize(base + 3 * static_cast<size_t>(n - 2));
    uint32_t* out = s_.capTris.data() + base;
    for (uint32_t tri = 1; tri + 1 < n; ++tri, out += 3) {
        out[0] = ids[0];
        out[1] = ids[tri + second];
        out[2] = ids[tri + third];
    }
    return true;
}

void CapFan::LoadCorners(const uint32_t* corners, uint32_t n) {
    // Room for the ring twice over: once round, and on to the apex (see Run).
    s_.ringU.resize(2 * static_cast<size_t>(n) + 2);
    s_.ringV.resize(2 * static_cast<size_t>(n) + 2);
    double* ringU = s_.ringU.data();
    double* ringV = s_.ringV.data();
    const double* px = s_.px.data();
    const double* py = s_.py.data();
    for (uint32_t j = 0; j < n; ++j) {
        ringU[j] = px[corners[j]];
        ringV[j] = py[corners[j]];
    }
    ringU[n] = ringU[0], ringU[n + 1] = ringU[1];
    ringV[n] = ringV[0], ringV[n + 1] = ringV[1];
}

CapFan::Edge CapFan::EdgeAt(uint32_t j) const {
    const double x = s_.ringU[j + 1] - s_.ringU[j], y = s_.ringV[j + 1] - s_.ringV[j];
    return Edge{x, y, x * x + y * y};
}

int CapFan::Turn(const Edge& in, const Edge& out) const {
    const double noise2 = 8.0 * noise_ * noise_;
    const double cross = in.x * out.y - in.y * out.x;
    const double cc = cross * cross;
    if (!(cc > 1e-10 * in.lengthSq * out.lengthSq && cc > noise2 * (in.lengthSq + out.lengthSq))) return 0;
    return cross > 0 ? 1 : -1;
}

uint32_t CapFan::FindApex(uint32_t n) const {
    const Edge in = EdgeAt(n - 1);
    Edge out = EdgeAt(0);
    int before = Turn(EdgeAt(n - 2), in), here = Turn(in, out);
    for (uint32_t i = 0; i < n; ++i) {
        const Edge next = EdgeAt(i + 1);
        const int after = Turn(out, next);
        if (before > 0 && here >= 0 && after > 0) return i;
        before = here;
        here = after;
        out = next;
    }
    return kInvalid;
}

bool CapFan::Sweeps(const double* u, const double* v, uint32_t n) const {
    const double ox = u[0], oy = v[0];
    const double fx = u[1] - ox, fy = v[1] - oy, lx = u[n - 1] - ox, ly = v[n - 1] - oy;
    bool missed = false;
    uint32_t k = 1;
#if ORCHARD_SLICER_X86
    // Four rays at a time with AVX2, then two with SSE2.
    const double apex[2] = {ox, oy}, first[2] = {fx, fy}, last[2] = {lx, ly};
    if (simd_ >= SimdPath::Avx2) k = avx2::Sweep(u, v, k, n, apex, first, last, missed);
    if (simd_ >= SimdPath::Sse2) k = sse2::Sweep(u, v, k, n, apex, first, last, missed);
#endif
    // Ray k runs from the apex to corner k (b), the next ray to corner k + 1 (c).
    for (; k + 1 < n; ++k) {
        const double bx = u[k] - ox, by = v[k] - oy, cx = u[k + 1] - ox, cy = v[k + 1] - oy;
        const double ob = bx * bx + by * by, oc = cx * cx + cy * cy;
        const double cross = bx * cy - by * cx;
        const bool within = k + 2 == n || (!(fx * cy - fy * cx < 0.0) & !(cx * ly - cy * lx < 0.0));
        missed |= !(within & (cross > 0.0) & (cross * cross > 1e-10 * ob * oc));
    }
    return !missed;
}

void CapFan::EmitNumbered(const double* u, const double* v, uint32_t n, bool flip) {
    const uint32_t second = flip ? 1 : 0, third = 1 - second;
    const size_t base = s_.capTris.size();
    s_.capTris.resize(base + 3 * static_cast<size_t>(n - 2));
    uint32_t* out = s_.capTris.data() + base;
    uint32_t tri = 1;
#if ORCHARD_SLICER_X86
    if (simd_ >= SimdPath::Sse2) tri = sse2::FanTriangles(out, n, second, third);
#endif
    for (; tri + 1 < n; ++tri, out += 3) {
        out[0] = 0;
        out[1] = tri + second;
        out[2] = tri + third;
    }
    double minU = u[0], maxU = u[0], minV = v[0], maxV = v[0];
    uint32_t j = 1;
#if ORCHARD_SLICER_X86
    if (simd_ >= SimdPath::Sse2) j = sse2::Extent(u, v, n, minU, maxU, minV, maxV);
#endif
    for (; j < n; ++j) {
        minU = std::min(minU, u[j]), maxU = std::max(maxU, u[j]);
        minV = std::min(minV, v[j]), maxV = std::max(maxV, v[j]);
    }
    s_.capMinU = minU, s_.capMaxU = maxU, s_.capMinV = minV, s_.capMaxV = maxV;
}

}  // namespace platform::slicing
