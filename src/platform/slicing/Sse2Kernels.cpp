/*
 * Runs the heavy loops of a cut on four floats or two doubles at a time. Classify sorts vertices
 * by side and numbers them, CopyRuns copies them out in that same order, MakeSplitVertices adds
 * the vertices on cut edges, and the remaining kernels serve the outline and its cap. Some kernels
 * stop at the last full group and return its end for the caller to go on from; others finish the
 * tail themselves. Sums keep a fixed order, because float addition is not associative and another
 * order could change the last bit. No state is kept between calls.
 */
#include "platform/slicing/SimdDispatch.h"

#if ORCHARD_SLICER_X86

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/slicing/SliceKernels.h"

// SSE2 is part of every x86-64 CPU: these kernels need no check before they run.

namespace platform::slicing::sse2 {
namespace {

// For each side and 4-bit lane mask: the code of every set lane as if the side's count so far
// were zero (the side bits and the lane's rank among the set lanes before it; zero in the other
// lanes), and the number of set lanes. Constant-initialised, so it is ready before any other
// code of the program runs.
struct LaneCodes {
    alignas(16) uint32_t code[3][16][4];
    uint32_t total[16];
};
constexpr LaneCodes MakeLaneCodes() {
    LaneCodes t{};
    for (uint32_t side = 0; side < 3; ++side)
        for (unsigned m = 0; m < 16; ++m) {
            // With mask 1011 lanes 0, 1 and 3 get ranks 0, 1 and 2, lane 2 keeps a zero word, and
            // the total is 3.
            uint32_t seen = 0;
            for (unsigned k = 0; k < 4; ++k) {
                if ((m >> k) & 1u) t.code[side][m][k] = (side << kSideShift) | seen++;
            }
            t.total[m] = seen;
        }
    return t;
}
constexpr LaneCodes kLaneCodes = MakeLaneCodes();

// The codes of one side's lanes in a group of four: its count so far plus the table's codes.
__m128i LaneCode(uint32_t side, unsigned mask, __m128 lanes, uint32_t count) {
    // The comparison mask keeps the count only in this side's lanes, so the others stay zero and
    // the caller can OR the sides together. With a count of 5 and mask 1011 the indices become 5,
    // 6, 0 and 7. The count has to stay below 2^30, or the sum runs into the side bits.
    const __m128i base = _mm_and_si128(_mm_castps_si128(lanes), _mm_set1_epi32(static_cast<int>(count)));
    return _mm_add_epi32(base, _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneCodes.code[side][mask])));
}

// Bounds kept in the first three lanes of two registers, as vectors.
void ToBounds(__m128 low, __m128 high, Vector3& lo, Vector3& hi) {
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, low);
    _mm_store_ps(h, high);
    lo = {l[0], l[1], l[2]};
    hi = {h[0], h[1], h[2]};
}

// The vertex a fraction t (in every lane) along edge e, its normal not yet normalised. A vertex
// is two groups of four floats: position and normal x, then normal y, z and uv.
void Interpolate(const MeshVertex* verts, const SplitEdge& e, __m128 t, __m128& m0, __m128& m1) {
    const float* a = &verts[e.neg].position.x;
    const float* b = &verts[e.pos].position.x;
    const __m128 a0 = _mm_loadu_ps(a), a1 = _mm_loadu_ps(a + 4);
    m0 = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b), a0), t));
    m1 = _mm_add_ps(a1, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b + 4), a1), t));
}

// Normalises split k's normal by inv (lane 0), or zeroes a normal too short to trust (as
// Vector3::Normalize makes it), stores the vertex in both pieces and its point, and grows the
// bounds lo and hi by it.
void StoreSplitVertex(const SplitTargets& out, uint32_t k, __m128 m0, __m128 m1, __m128 inv, bool fine, __m128& lo,
                      __m128& hi) {
    // _mm_min_ps and _mm_max_ps return their second operand when either is NaN, so a NaN position
    // leaves the bounds unchanged. Swapping the operands would lose that.
    lo = _mm_min_ps(m0, lo);
    hi = _mm_max_ps(m0, hi);
    if (fine) [[likely]] {
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 s = _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 first = _mm_move_ss(one, s);                                    // inv 1 1 1
        m0 = _mm_mul_ps(m0, _mm_shuffle_ps(first, first, _MM_SHUFFLE(0, 1, 1, 1)));  // 1 1 1 inv
        m1 = _mm_mul_ps(m1, _mm_shuffle_ps(s, one, _MM_SHUFFLE(0, 0, 0, 0)));        // inv inv 1 1
    } else {
        m0 = _mm_and_ps(m0, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
        m1 = _mm_and_ps(m1, _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, -1)));
    }
    const SplitVertex slot = out.Slots(k);
    float* n = &out.neg[slot.neg].position.x;
    float* p = &out.pos[slot.pos].position.x;
    _mm_storeu_ps(n, m0);
    _mm_storeu_ps(n + 4, m1);
    _mm_storeu_ps(p, m0);
    _mm_storeu_ps(p + 4, m1);
    // The point is stored as two floats and then one, because a four-float store would overwrite
    // the x of the next point.
    _mm_storel_pi(reinterpret_cast<__m64*>(&out.points[slot.cap].x), m0);
    _mm_store_ss(&out.points[slot.cap].z, _mm_movehl_ps(m0, m0));
}

// Splits k to k + 3, their divisions and square roots four at a time.
void MakeFourSplitVertices(const SplitTargets& out, uint32_t k, const float* dist, uint32_t* splitHead, __m128& lo,
                           __m128& hi) {
    const SplitEdge* e = out.edges + k;
    // Emptying just the chains of the vertices used spares clearing the whole table. Several edges
    // may share a negative end; writing kInvalid again changes nothing.
    splitHead[e[0].neg] = splitHead[e[1].neg] = splitHead[e[2].neg] = splitHead[e[3].neg] = kInvalid;
    const __m128 da = _mm_setr_ps(dist[e[0].neg], dist[e[1].neg], dist[e[2].neg], dist[e[3].neg]);
    const __m128 db = _mm_setr_ps(dist[e[0].pos], dist[e[1].pos], dist[e[2].pos], dist[e[3].pos]);
    // The ends lie on opposite sides, so their distances differ in sign: -1 and 3 give -1 / -4 =
    // 0.25, a quarter of the way from the negative end.
    const __m128 t = _mm_div_ps(da, _mm_sub_ps(da, db));
    __m128 m0[4], m1[4];
    Interpolate(out.verts, e[0], _mm_shuffle_ps(t, t, _MM_SHUFFLE(0, 0, 0, 0)), m0[0], m1[0]);
    Interpolate(out.verts, e[1], _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 1, 1, 1)), m0[1], m1[1]);
    Interpolate(out.verts, e[2], _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 2, 2, 2)), m0[2], m1[2]);
    Interpolate(out.verts, e[3], _mm_shuffle_ps(t, t, _MM_SHUFFLE(3, 3, 3, 3)), m0[3], m1[3]);
    // The four normals' components side by side.
    const __m128 nx = _mm_movehl_ps(_mm_unpackhi_ps(m0[2], m0[3]), _mm_unpackhi_ps(m0[0], m0[1]));
    // yz01 is y0 y1 z0 z1 and yz23 is y2 y3 z2 z3, so joining their low halves gives the four y
    // and joining their high halves the four z.
    const __m128 yz01 = _mm_unpacklo_ps(m1[0], m1[1]), yz23 = _mm_unpacklo_ps(m1[2], m1[3]);
    const __m128 ny = _mm_movelh_ps(yz01, yz23), nz = _mm_movehl_ps(yz23, yz01);
    const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz)));
    const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), length);
    // A length of zero makes inv infinite, but its bit here is clear, so StoreSplitVertex zeroes
    // that normal instead of scaling it. A NaN length compares false too.
    const unsigned fine = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(length, _mm_set1_ps(1e-5f))));
    const __m128 invs[4] = {inv, _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(1, 1, 1, 1)),
                            _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(2, 2, 2, 2)),
                            _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(3, 3, 3, 3))};
    for (uint32_t j = 0; j < 4; ++j) StoreSplitVertex(out, k + j, m0[j], m1[j], invs[j], (fine >> j) & 1u, lo, hi);
}

// The end of the run of vertices on the same side as vertex i.
size_t RunEnd(const uint32_t* code, size_t i, size_t count) {
    // Reads code[i] at once, so i must be below count; the result is at least i + 1, which keeps
    // CopyRuns moving forward.
    const uint32_t side = code[i] >> kSideShift;
    size_t j = i + 1;
    const __m128i want = _mm_set1_epi32(static_cast<int>(side));
    for (; j + 4 <= count; j += 4) {
        const __m128i sides = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(code + j)), kSideShift);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sides, want)) != 0xFFFF) break;
    }
    while (j < count && (code[j] >> kSideShift) == side) ++j;
    return j;
}

}  // namespace

size_t Classify(ClassifyState& c, size_t i, size_t n) {
    const __m128 vnx = _mm_set1_ps(c.nx), vny = _mm_set1_ps(c.ny), vnz = _mm_set1_ps(c.nz), vd0 = _mm_set1_ps(c.d0);
    const __m128 vEps = _mm_set1_ps(c.eps), vNegEps = _mm_set1_ps(-c.eps);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), vMax = _mm_set1_ps(FLT_MAX);
    const MeshVertex* verts = c.verts;
    uint32_t* count = c.count;
    __m128 bad = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4) {
        // The first four floats of each vertex are its position and one normal component.
        __m128 x = _mm_loadu_ps(&verts[i].position.x), y = _mm_loadu_ps(&verts[i + 1].position.x);
        __m128 z = _mm_loadu_ps(&verts[i + 2].position.x), w = _mm_loadu_ps(&verts[i + 3].position.x);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        const __m128 d = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(vnx, x), _mm_mul_ps(vny, y)), _mm_mul_ps(vnz, z)), vd0);
        _mm_storeu_ps(c.dist + i, d);
        // Not-less-or-equal is true for NaN as well as infinity, so one test catches both. The
        // flags pile up and are read once after the loop.
        bad = _mm_or_ps(bad, _mm_cmpnle_ps(_mm_and_ps(d, absMask), vMax));
        // Both tests are strict, so a distance of exactly eps counts as on the plane, and so does
        // NaN, which fails both.
        const __m128 neg = _mm_cmplt_ps(d, vNegEps), pos = _mm_cmpgt_ps(d, vEps);
        const unsigned mn = static_cast<unsigned>(_mm_movemask_ps(neg));
        const unsigned mp = static_cast<unsigned>(_mm_movemask_ps(pos));
        // Codes must be built before the counts go up, since the table's ranks start from zero
        // within the group. With 10 negatives so far and lanes neg pos neg neg, the negatives get
        // 10, 11 and 12, and the count becomes 13.
        __m128i code = _mm_or_si128(LaneCode(kNeg, mn, neg, count[kNeg]), LaneCode(kPos, mp, pos, count[kPos]));
        count[kNeg] += kLaneCodes.total[mn];
        count[kPos] += kLaneCodes.total[mp];
        if ((mn | mp) != 15u) [[unlikely]] {
            const unsigned mo = 15u & ~(mn | mp);
            const __m128 on = _mm_andnot_ps(_mm_or_ps(neg, pos), _mm_castsi128_ps(_mm_set1_epi32(-1)));
            code = _mm_or_si128(code, LaneCode(kOn, mo, on, count[kOn]));
            count[kOn] += kLaneCodes.total[mo];
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c.code + i), code);
    }
    // An earlier false in finite stays, and the counts in c carry on, so ClassifyOne can take the
    // vertices from i to n, at most three.
    c.finite &= _mm_movemask_ps(bad) == 0;
    return i;
}

void MakeSplitVertices(const SplitTargets& out, uint32_t count, const float* dist, uint32_t* splitHead, Vector3& lo,
                       Vector3& hi) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The bounds in the first three lanes (the fourth takes normal x along, unused).
    __m128 low = _mm_set1_ps(kInf), high = _mm_set1_ps(-kInf);
    uint32_t k = 0;
    for (; k + 4 <= count; k += 4) MakeFourSplitVertices(out, k, dist, splitHead, low, high);
    for (; k < count; ++k) {
        const SplitEdge& e = out.edges[k];
        splitHead[e.neg] = kInvalid;
        const float da = dist[e.neg], db = dist[e.pos];
        // The formulas and the 1e-5 threshold are the same as in MakeFourSplitVertices, so a
        // split's vertex does not depend on whether it falls in a group or in the tail.
        const float t = da / (da - db);
        __m128 m0, m1;
        Interpolate(out.verts, e, _mm_set1_ps(t), m0, m1);
        const float nx = _mm_cvtss_f32(_mm_shuffle_ps(m0, m0, _MM_SHUFFLE(3, 3, 3, 3)));
        const float ny = _mm_cvtss_f32(m1), nz = _mm_cvtss_f32(_mm_shuffle_ps(m1, m1, _MM_SHUFFLE(1, 1, 1, 1)));
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        StoreSplitVertex(out, k, m0, m1, _mm_set_ss(length > 1e-5f ? 1.0f / length : 0.0f), length > 1e-5f, low, high);
    }
    // With no splits the bounds stay inverted, lo at +infinity and hi at -infinity, so merging
    // them into others by min and max changes nothing.
    ToBounds(low, high, lo, hi);
}

uint32_t FindLooseEnds(const uint32_t* next, const uint32_t* into, uint32_t count, uint32_t* loose,
                       uint32_t& looseCount, uint32_t max) {
    const __m128i none = _mm_set1_epi32(-1);
    uint32_t p = 0;
    for (; p + 4 <= count; p += 4) {
        const __m128i noNext = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(next + p)), none);
        const __m128i noInto = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(into + p)), none);
        // The xor is nonzero only where exactly one of the two links is missing; a point with both
        // or neither is no loose end.
        if (_mm_movemask_epi8(_mm_xor_si128(noNext, noInto)) == 0) [[likely]]
            continue;
        for (uint32_t q = p; q < p + 4; ++q) {
            if ((next[q] == kInvalid) == (into[q] == kInvalid)) continue;
            // The check stands before the write, so loose needs room for max entries and no more.
            // On this return it already holds max of them.
            if (looseCount == max) return kInvalid;
            loose[looseCount++] = q;
        }
    }
    return p;
}

uint32_t Project(const Vector3* points, uint32_t count, const Vector3& origin, const Vector3& u, const Vector3& v,
                 double* px, double* py) {
    static_assert(sizeof(Vector3) == 3 * sizeof(float));
    const __m128d ox = _mm_set1_pd(origin.x), oy = _mm_set1_pd(origin.y), oz = _mm_set1_pd(origin.z);
    const __m128d ux = _mm_set1_pd(u.x), uy = _mm_set1_pd(u.y), uz = _mm_set1_pd(u.z);
    const __m128d vx = _mm_set1_pd(v.x), vy = _mm_set1_pd(v.y), vz = _mm_set1_pd(v.z);
    const float* f = &points[0].x;
    uint32_t id = 0;
    for (; id + 2 <= count; id += 2) {
        // x0 y0 z0 x1, then y1 z1 (read as two floats from where the pair ends).
        const __m128 a = _mm_loadu_ps(f + 3 * id);
        // Starting at the pair's fifth float, this reads the last two and stops there, so the
        // final pair never reads past the array.
        const __m128 b = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + 3 * id + 4)));
        const __m128 xs = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 0));  // x0 x1
        const __m128 yz = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));  // y0 z0 y1 z1
        // Only the low two lanes are widened. Converting to double before the subtraction keeps
        // small offsets from being rounded to float.
        const __m128d dx = _mm_sub_pd(_mm_cvtps_pd(xs), ox);
        const __m128d dy = _mm_sub_pd(_mm_cvtps_pd(_mm_shuffle_ps(yz, yz, _MM_SHUFFLE(2, 2, 2, 0))), oy);
        const __m128d dz = _mm_sub_pd(_mm_cvtps_pd(_mm_shuffle_ps(yz, yz, _MM_SHUFFLE(3, 3, 3, 1))), oz);
        _mm_storeu_pd(px + id, _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, ux), _mm_mul_pd(dy, uy)), _mm_mul_pd(dz, uz)));
        _mm_storeu_pd(py + id, _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, vx), _mm_mul_pd(dy, vy)), _mm_mul_pd(dz, vz)));
    }
    return id;
}

uint32_t Sweep(const double* u, const double* v, uint32_t k, uint32_t n, const double apex[2], const double first[2],
               const double last[2], bool& missed) {
    const __m128d vox = _mm_set1_pd(apex[0]), voy = _mm_set1_pd(apex[1]), zero = _mm_setzero_pd();
    const __m128d rounding = _mm_set1_pd(1e-10);
    const __m128d vfx = _mm_set1_pd(first[0]), vfy = _mm_set1_pd(first[1]);
    const __m128d vlx = _mm_set1_pd(last[0]), vly = _mm_set1_pd(last[1]);
    __m128d miss = zero;
    // A step reads entries k to k + 2, as its lanes pair points k and k + 1 with k + 1 and k + 2.
    // With n = 8 and a start at 1 it handles k = 1 and 3 and returns 5.
    for (; k + 3 < n; k += 2) {
        const __m128d bx = _mm_sub_pd(_mm_loadu_pd(u + k), vox), by = _mm_sub_pd(_mm_loadu_pd(v + k), voy);
        const __m128d cx = _mm_sub_pd(_mm_loadu_pd(u + k + 1), vox), cy = _mm_sub_pd(_mm_loadu_pd(v + k + 1), voy);
        const __m128d ob = _mm_add_pd(_mm_mul_pd(bx, bx), _mm_mul_pd(by, by));
        const __m128d oc = _mm_add_pd(_mm_mul_pd(cx, cx), _mm_mul_pd(cy, cy));
        // These two cross products are negative when the next point lies clockwise of first or
        // beyond last as seen from the apex.
        const __m128d beforeFirst = _mm_sub_pd(_mm_mul_pd(vfx, cy), _mm_mul_pd(vfy, cx));
        const __m128d pastLast = _mm_sub_pd(_mm_mul_pd(cx, vly), _mm_mul_pd(cy, vlx));
        const __m128d cross = _mm_sub_pd(_mm_mul_pd(bx, cy), _mm_mul_pd(by, cx));
        // Comparing squares avoids a square root: the turn fails when its sine is at most 1e-5.
        // For b = (1, 0) and c = (1, 1) cross is 1, and 1 > 2e-10 passes. The not-greater form
        // also fails NaN.
        const __m128d straight = _mm_cmpngt_pd(_mm_mul_pd(cross, cross), _mm_mul_pd(rounding, _mm_mul_pd(ob, oc)));
        miss = _mm_or_pd(miss, _mm_or_pd(_mm_or_pd(_mm_cmplt_pd(beforeFirst, zero), _mm_cmplt_pd(pastLast, zero)),
                                         _mm_or_pd(_mm_cmpngt_pd(cross, zero), straight)));
    }
    missed |= _mm_movemask_pd(miss) != 0;
    return k;
}

uint32_t FanTriangles(uint32_t*& out, uint32_t n, uint32_t second, uint32_t third) {
    const int s = static_cast<int>(second), t = static_cast<int>(third);
    // The twelve indices of four triangles span three registers. With second 0 and third 1 they
    // read 0 1 2, 0 2 3, 0 3 4, 0 4 5.
    __m128i a = _mm_setr_epi32(0, 1 + s, 1 + t, 0), b = _mm_setr_epi32(2 + s, 2 + t, 0, 3 + s);
    __m128i c = _mm_setr_epi32(3 + t, 0, 4 + s, 4 + t);
    const __m128i stepA = _mm_setr_epi32(0, 4, 4, 0), stepB = _mm_setr_epi32(4, 4, 0, 4);
    const __m128i stepC = _mm_setr_epi32(4, 0, 4, 4);
    uint32_t tri = 1;
    // With third 1 a block reaches index tri + 4, which must still be below n. For n = 9 one block
    // covers tri 1 to 4 and 5 is returned, leaving 5 to 7 to the caller.
    for (; tri + 4 < n; tri += 4, out += 12) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), c);
        a = _mm_add_epi32(a, stepA);
        b = _mm_add_epi32(b, stepB);
        c = _mm_add_epi32(c, stepC);
    }
    return tri;
}

uint32_t Extent(const double* u, const double* v, uint32_t n, double& minU, double& maxU, double& minV, double& maxV) {
    __m128d lowU = _mm_set1_pd(minU), highU = _mm_set1_pd(maxU), lowV = _mm_set1_pd(minV), highV = _mm_set1_pd(maxV);
    // Entry 0 is not read, so it counts only through the bounds passed in. With n = 6 the pairs
    // are entries 1, 2 and 3, 4, and 5 is returned.
    uint32_t j = 1;
    for (; j + 2 <= n; j += 2) {
        const __m128d pu = _mm_loadu_pd(u + j), pv = _mm_loadu_pd(v + j);
        lowU = _mm_min_pd(lowU, pu), highU = _mm_max_pd(highU, pu);
        lowV = _mm_min_pd(lowV, pv), highV = _mm_max_pd(highV, pv);
    }
    minU = std::min(_mm_cvtsd_f64(lowU), _mm_cvtsd_f64(_mm_unpackhi_pd(lowU, lowU)));
    maxU = std::max(_mm_cvtsd_f64(highU), _mm_cvtsd_f64(_mm_unpackhi_pd(highU, highU)));
    minV = std::min(_mm_cvtsd_f64(lowV), _mm_cvtsd_f64(_mm_unpackhi_pd(lowV, lowV)));
    maxV = std::max(_mm_cvtsd_f64(highV), _mm_cvtsd_f64(_mm_unpackhi_pd(highV, highV)));
    return j;
}

MeshVertex* CopyGrow(Vector3& lo, Vector3& hi, const MeshVertex* first, const MeshVertex* last, MeshVertex* out) {
    // A vertex's first four floats (its position and a normal component, ignored) take one min
    // and one max; two accumulators halve the dependency chains.
    __m128 l0 = _mm_setr_ps(lo.x, lo.y, lo.z, 0.0f), h0 = _mm_setr_ps(hi.x, hi.y, hi.z, 0.0f);
    // Both accumulators start from the bounds passed in, so one that sees no vertex adds nothing
    // of its own to the final merge.
    __m128 l1 = l0, h1 = h0;
    const MeshVertex* const pairsEnd = first + ((last - first) & ~std::ptrdiff_t{1});
    for (; first != pairsEnd; first += 2, out += 2) {
        const float* src = &first->position.x;
        float* dst = &out->position.x;
        const __m128 a0 = _mm_loadu_ps(src), a1 = _mm_loadu_ps(src + 4);
        const __m128 b0 = _mm_loadu_ps(src + 8), b1 = _mm_loadu_ps(src + 12);
        _mm_storeu_ps(dst, a0);
        _mm_storeu_ps(dst + 4, a1);
        _mm_storeu_ps(dst + 8, b0);
        _mm_storeu_ps(dst + 12, b1);
        l0 = _mm_min_ps(l0, a0);
        h0 = _mm_max_ps(h0, a0);
        l1 = _mm_min_ps(l1, b0);
        h1 = _mm_max_ps(h1, b0);
    }
    if (first != last) {
        *out++ = *first;
        const __m128 a0 = _mm_loadu_ps(&first->position.x);
        l0 = _mm_min_ps(l0, a0);
        h0 = _mm_max_ps(h0, a0);
    }
    ToBounds(_mm_min_ps(l0, l1), _mm_max_ps(h0, h1), lo, hi);
    return out;
}

void CopyRuns(const uint32_t* code, const MeshVertex* verts, size_t count, MeshVertex* out[2], Vector3 lo[2],
              Vector3 hi[2]) {
    for (size_t i = 0; i < count;) {
        const uint32_t side = code[i] >> kSideShift;
        const size_t j = RunEnd(code, i, count);
        // Side 1 or 2 becomes output 0 or 1; vertices on the plane are skipped, as is a piece
        // whose out is null. Runs are appended in input order, so each vertex lands at the rank
        // Classify put in its code: sides neg neg pos neg put input vertex 3 at index 2 of the
        // negative piece.
        if (side != kOn && out[side - 1]) out[side - 1] = CopyGrow(lo[side - 1], hi[side - 1], verts + i, verts + j, out[side - 1]);
        i = j;
    }
}

void WriteCapVertices(const CapLayout& cap, MeshVertex* neg, MeshVertex* pos, Vector3& lo, Vector3& hi) {
    // Each cap vertex is two groups of four floats per piece, put together in registers.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const Vector3 n = cap.normal, back = -n;
    const __m128d lowUV = _mm_setr_pd(cap.minU, cap.minV), spanUV = _mm_setr_pd(cap.spanU, cap.spanV);
    const __m128 negNormal = _mm_setr_ps(n.y, n.z, 0.0f, 0.0f), posNormal = _mm_setr_ps(back.y, back.z, 0.0f, 0.0f);
    const __m128 negX = _mm_set_ss(n.x), posX = _mm_set_ss(back.x);
    __m128 low = _mm_set1_ps(kInf), high = _mm_set1_ps(-kInf);
    for (uint32_t i = 0; i < cap.count; ++i) {
        const uint32_t id = cap.ids[i];
        // The mapping is done in double and rounded to float once at the end: px 4 with minU 2 and
        // spanU 0.25 gives 0.5.
        const __m128d plane = _mm_mul_pd(_mm_sub_pd(_mm_setr_pd(cap.px[id], cap.py[id]), lowUV), spanUV);
        const __m128 uv = _mm_cvtpd_ps(plane);  // u, v, 0, 0
        const __m128 vu = _mm_shuffle_ps(uv, uv, _MM_SHUFFLE(3, 2, 0, 1));
        const Vector3& p = cap.points[id];
        // Two floats and then z alone are loaded, because a four-float load could read past the
        // last point.
        const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p.x)));
        const __m128 z = _mm_load_ss(&p.z);
        float* a = &neg[i].position.x;
        float* b = &pos[i].position.x;
        const __m128 negFirst = _mm_movelh_ps(xy, _mm_unpacklo_ps(z, negX));
        _mm_storeu_ps(a, negFirst);
        _mm_storeu_ps(a + 4, _mm_movelh_ps(negNormal, vu));
        _mm_storeu_ps(b, _mm_movelh_ps(xy, _mm_unpacklo_ps(z, posX)));
        _mm_storeu_ps(b + 4, _mm_movelh_ps(posNormal, uv));
        // The running bound second: a point that is not a number leaves it as it was.
        low = _mm_min_ps(negFirst, low);
        high = _mm_max_ps(negFirst, high);
    }
    ToBounds(low, high, lo, hi);
}

size_t ReverseTriangles(const uint32_t* tris, size_t count, uint32_t base, uint32_t* out) {
    // (a b c)(a b c)... becomes (a c b)(a c b)...
    const __m128i b4 = _mm_set1_epi32(static_cast<int>(base));
    size_t t = 0;
    // Here t and count number indices, not triangles: 12 are four triangles, and with count 30 the
    // loop stops at 24.
    for (; t + 12 <= count; t += 12) {
        const __m128 r0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tris + t)));
        const __m128 r1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tris + t + 4)));
        const __m128 r2 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tris + t + 8)));
        const __m128 o0 = _mm_shuffle_ps(r0, r0, _MM_SHUFFLE(3, 1, 2, 0));  // a0 c0 b0 a1
        // A shuffle takes two lanes from each operand, but o1 needs three values from r1 and one
        // from r2, so m1 gathers a2 and c2 first; m2 does the like for o2.
        const __m128 m1 = _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(0, 0, 2, 2));  // a2 a2 c2 c2
        const __m128 o1 = _mm_shuffle_ps(r1, m1, _MM_SHUFFLE(2, 0, 0, 1));  // c1 b1 a2 c2
        const __m128 m2 = _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(1, 1, 3, 3));  // b2 b2 a3 a3
        const __m128 o2 = _mm_shuffle_ps(m2, r2, _MM_SHUFFLE(2, 3, 2, 0));  // b2 a3 c3 b3
        uint32_t* o = out + t;
        // The base is added as integers after the reorder: with base 100, triangle 0 1 2 becomes
        // 100 102 101.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_add_epi32(_mm_castps_si128(o0), b4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4), _mm_add_epi32(_mm_castps_si128(o1), b4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_add_epi32(_mm_castps_si128(o2), b4));
    }
    return t;
}

}  // namespace platform::slicing::sse2

#endif
