#include "platform/slicing/MeshSlicer.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/slicing/CapBuilder.h"
#include "platform/slicing/MeshPool.h"
#include "platform/slicing/PointWelder.h"
#include "platform/slicing/SliceScratch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ORCHARD_SLICER_AVX2 1
#endif

namespace platform {
namespace {

using namespace slicing;

// Each input vertex gets one code word: its side in the top two bits, below them its index in
// that side's output (or, for a vertex on the plane, its slot in the on-plane table).
constexpr uint32_t kSideShift = 30;
constexpr uint32_t kIndexMask = (1u << kSideShift) - 1u;
constexpr uint32_t kOn = 0, kNeg = 1, kPos = 2;

#if defined(__SSE2__)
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
    const __m128i base = _mm_and_si128(_mm_castps_si128(lanes), _mm_set1_epi32(static_cast<int>(count)));
    return _mm_add_epi32(base, _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneCodes.code[side][mask])));
}
#endif

#if defined(ORCHARD_SLICER_AVX2)
// For each mask of eight lanes: every lane's rank among the set lanes before it.
struct LaneRanks {
    alignas(8) uint8_t rank[256][8];
};
constexpr LaneRanks MakeLaneRanks() {
    LaneRanks t{};
    for (unsigned m = 0; m < 256; ++m) {
        uint8_t seen = 0;
        for (unsigned k = 0; k < 8; ++k) {
            t.rank[m][k] = seen;
            seen += static_cast<uint8_t>((m >> k) & 1u);
        }
    }
    return t;
}
constexpr LaneRanks kLaneRanks = MakeLaneRanks();
#endif

SliceScratch& LocalScratch() {
    thread_local SliceScratch scratch;
    return scratch;
}

// One cut of one mesh: classification, triangle splitting, cap, output.
class Cutter {
public:
    Cutter(SliceScratch& s, const Mesh& mesh, const Vector3& normal, float distance, float eps)
        : s_(s), verts_(mesh.vertices.data()), vertexCount_(mesh.vertices.size()),
          indices_(mesh.indices.data()), n_(normal), dist_(distance), eps_(eps) {}

    SliceResult Run() {
        if (!Classify()) return {};
        const float weldEps = WeldEps();
        s_.welder.Reset(weldEps, 16.0f * weldEps, 64);
        s_.points.clear();
        s_.pointOfWeld.clear();
        ResetSplitChains();
        s_.segments.clear();
        s_.planeEdges.clear();
        for (int side = 0; side < 2; ++side) {
            for (int g = 0; g < 2; ++g) used_[side][g] = 0;
            // The skin's indices go straight to the piece; a side left empty gives it back.
            piece_[side] = MeshPool::Get().Take();
        }
        for (const IndexRange& r : s_.ranges) CutRange(r);
        s_.points.resize(pointCount_);
        PlaceExtras();
        MakeSplitVertices();
        ResolvePlaneEdges();
        WeldLooseEnds();
        CapBuilder(s_, n_, weldEps).Build();
        return Output();
    }

private:
    // Welding only has to merge points that agree to within rounding (seam duplicates, split
    // points of shared edges); a tenth of the cut tolerance keeps tiny real loops.
    float WeldEps() const { return 0.1f * eps_; }

    // Where the extra vertices go. With no vertex on the plane they are all splits, made after
    // the triangles are cut: they go straight to the pieces, after each piece's share of the
    // input, rather than through scratch. The pieces are sized for the cap vertices too (at
    // most one per cap point), so the final sizing only trims.
    void PlaceExtras() {
        for (int side = 0; side < 2; ++side) {
            if (plain_ && extraCount_[side] > 0) {
                std::vector<MeshVertex>& vertices = piece_[side]->vertices;
                vertices.resize(strict_[side] + extraCount_[side] + pointCount_);
                extraOut_[side] = vertices.data() + strict_[side];
            } else {
                extraOut_[side] = s_.extras[side].data();
            }
        }
    }
    bool ExtrasInPlace() const { return plain_ && extraCount_[0] > 0; }

    // A cut empties its chains as it makes the split vertices; one that ended early on a bad
    // index leaves them to the next.
    void ResetSplitChains() {
        if (!s_.chainsEmpty)
            for (uint32_t k = 0; k < s_.splitCount; ++k) s_.splitHead[s_.splits[k].neg] = kInvalid;
        s_.chainsEmpty = false;
        s_.splitCount = 0;
        if (s_.splitHead.size() < vertexCount_) s_.splitHead.resize(vertexCount_, kInvalid);
    }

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

    // One vertex, branch-free. Every vector path computes the distance in this order too, so
    // a vertex gets the same distance whichever path takes it.
    [[gnu::always_inline]] static inline void ClassifyOne(ClassifyState& c, size_t i) {
        const Vector3& p = c.verts[i].position;
        const float d = c.nx * p.x + c.ny * p.y + c.nz * p.z - c.d0;
        c.dist[i] = d;
        c.finite &= std::fabs(d) <= FLT_MAX;
        const uint32_t side = d < -c.eps ? kNeg : (d > c.eps ? kPos : kOn);
        c.code[i] = (side << kSideShift) | c.count[side]++;
    }

#if defined(ORCHARD_SLICER_AVX2)
    // Each lane's rank among the set lanes of an eight-lane mask.
    __attribute__((target("avx2"))) static __m256i LaneRanksOf(unsigned mask) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kLaneRanks.rank[mask])));
    }

    // Classify eight vertices at a time. Each lane's rank among its side's lanes comes from a
    // table by the block's mask of negative lanes (the positive ones are the rest), which takes
    // fewer shuffles than adding up the lanes in registers. A block with a vertex on the plane
    // goes one vertex at a time. Returns where it stopped (the last few vertices are left).
    __attribute__((target("avx2,popcnt"))) static size_t ClassifyAvx2(ClassifyState& c, size_t n) {
        const __m256 vnx = _mm256_set1_ps(c.nx), vny = _mm256_set1_ps(c.ny), vnz = _mm256_set1_ps(c.nz);
        const __m256 vd0 = _mm256_set1_ps(c.d0), vEps = _mm256_set1_ps(c.eps), vNegEps = _mm256_set1_ps(-c.eps);
        const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)), vMax = _mm256_set1_ps(FLT_MAX);
        __m256 bad = _mm256_setzero_ps();
        // The next code of each side, side bits included, in every lane.
        __m256i negNext = _mm256_set1_epi32(static_cast<int>((kNeg << kSideShift) | c.count[kNeg]));
        __m256i posNext = _mm256_set1_epi32(static_cast<int>((kPos << kSideShift) | c.count[kPos]));
        const MeshVertex* verts = c.verts;
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            // The first four floats of each vertex are its position and one normal component;
            // vertex k and k + 4 share a register, so the transpose leaves them in order.
            const __m256 r0 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&verts[i].position.x)),
                                                   _mm_loadu_ps(&verts[i + 4].position.x), 1);
            const __m256 r1 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&verts[i + 1].position.x)),
                                                   _mm_loadu_ps(&verts[i + 5].position.x), 1);
            const __m256 r2 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&verts[i + 2].position.x)),
                                                   _mm_loadu_ps(&verts[i + 6].position.x), 1);
            const __m256 r3 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&verts[i + 3].position.x)),
                                                   _mm_loadu_ps(&verts[i + 7].position.x), 1);
            const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);
            const __m256 t2 = _mm256_unpackhi_ps(r0, r1), t3 = _mm256_unpackhi_ps(r2, r3);
            const __m256 x = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
            const __m256 y = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
            const __m256 z = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
            const __m256 d = _mm256_sub_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(vnx, x), _mm256_mul_ps(vny, y)), _mm256_mul_ps(vnz, z)), vd0);
            _mm256_storeu_ps(c.dist + i, d);
            bad = _mm256_or_ps(bad, _mm256_cmp_ps(_mm256_and_ps(d, absMask), vMax, _CMP_NLE_UQ));
            const __m256 neg = _mm256_cmp_ps(d, vNegEps, _CMP_LT_OQ), pos = _mm256_cmp_ps(d, vEps, _CMP_GT_OQ);
            if (_mm256_movemask_ps(_mm256_or_ps(neg, pos)) != 0xFF) [[unlikely]] {
                c.count[kNeg] = static_cast<uint32_t>(_mm256_cvtsi256_si32(negNext)) & kIndexMask;
                c.count[kPos] = static_cast<uint32_t>(_mm256_cvtsi256_si32(posNext)) & kIndexMask;
                for (size_t k = i; k < i + 8; ++k) ClassifyOne(c, k);
                negNext = _mm256_set1_epi32(static_cast<int>((kNeg << kSideShift) | c.count[kNeg]));
                posNext = _mm256_set1_epi32(static_cast<int>((kPos << kSideShift) | c.count[kPos]));
                continue;
            }
            const unsigned negative = static_cast<unsigned>(_mm256_movemask_ps(neg)), positive = 0xFFu & ~negative;
            const __m256i negRank = LaneRanksOf(negative), posRank = LaneRanksOf(positive);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(c.code + i),
                                _mm256_blendv_epi8(_mm256_add_epi32(posNext, posRank), _mm256_add_epi32(negNext, negRank),
                                                   _mm256_castps_si256(neg)));
            const int negatives = __builtin_popcount(negative);
            negNext = _mm256_add_epi32(negNext, _mm256_set1_epi32(negatives));
            posNext = _mm256_add_epi32(posNext, _mm256_set1_epi32(8 - negatives));
        }
        c.count[kNeg] = static_cast<uint32_t>(_mm256_cvtsi256_si32(negNext)) & kIndexMask;
        c.count[kPos] = static_cast<uint32_t>(_mm256_cvtsi256_si32(posNext)) & kIndexMask;
        c.finite &= _mm256_movemask_ps(bad) == 0;
        return i;
    }
#endif

    // Gives every vertex its signed distance, its side and, for vertices off the plane, its
    // index in that piece (for a vertex on the plane, its slot in the on-plane table). Eight
    // vertices go at a time with AVX2, four with SSE2; the rest go one by one, branch-free.
    bool Classify() {
        if (s_.code.size() < vertexCount_) {
            s_.code.resize(vertexCount_);
            s_.dist.resize(vertexCount_);
        }
        ClassifyState c{verts_, n_.x, n_.y, n_.z, dist_, eps_, s_.dist.data(), s_.code.data(), {0, 0, 0}, true};
        size_t i = 0;
#if defined(ORCHARD_SLICER_AVX2)
        static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
        if (avx2) i = ClassifyAvx2(c, vertexCount_);
#endif
#if defined(__SSE2__)
        {
            const __m128 vnx = _mm_set1_ps(c.nx), vny = _mm_set1_ps(c.ny), vnz = _mm_set1_ps(c.nz), vd0 = _mm_set1_ps(c.d0);
            const __m128 vEps = _mm_set1_ps(c.eps), vNegEps = _mm_set1_ps(-c.eps);
            const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), vMax = _mm_set1_ps(FLT_MAX);
            const MeshVertex* verts = c.verts;
            uint32_t* count = c.count;
            __m128 bad = _mm_setzero_ps();
            for (; i + 4 <= vertexCount_; i += 4) {
                // The first four floats of each vertex are its position and one normal component.
                __m128 x = _mm_loadu_ps(&verts[i].position.x), y = _mm_loadu_ps(&verts[i + 1].position.x);
                __m128 z = _mm_loadu_ps(&verts[i + 2].position.x), w = _mm_loadu_ps(&verts[i + 3].position.x);
                _MM_TRANSPOSE4_PS(x, y, z, w);
                const __m128 d = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(vnx, x), _mm_mul_ps(vny, y)), _mm_mul_ps(vnz, z)), vd0);
                _mm_storeu_ps(c.dist + i, d);
                bad = _mm_or_ps(bad, _mm_cmpnle_ps(_mm_and_ps(d, absMask), vMax));
                const __m128 neg = _mm_cmplt_ps(d, vNegEps), pos = _mm_cmpgt_ps(d, vEps);
                const unsigned mn = static_cast<unsigned>(_mm_movemask_ps(neg));
                const unsigned mp = static_cast<unsigned>(_mm_movemask_ps(pos));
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
            c.finite &= _mm_movemask_ps(bad) == 0;
        }
#endif
        for (; i < vertexCount_; ++i) ClassifyOne(c, i);
        strict_[0] = c.count[kNeg];
        strict_[1] = c.count[kPos];
        plain_ = c.count[kOn] == 0;
        s_.onPlane.assign(c.count[kOn], {kInvalid, kInvalid, kInvalid});
        return c.finite;
    }

    // Where the whole-triangle pass writes next: each piece's indices, the triangles left for
    // the careful cut, and the first triangle with an index past the vertices (if any).
    struct WriteHeads {
        uint32_t* neg;
        uint32_t* pos;
        MixedTriangle* mixed;
        const uint32_t* bad;
    };

    // Sends the triangle at tri, given its corners' codes, to its piece renumbered, or keeps it
    // for the careful cut.
    [[gnu::always_inline]] static inline void SortOne(uint32_t c0, uint32_t c1, uint32_t c2, const uint32_t* tri,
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

    // The whole-triangle pass on its own, with its write heads in registers: nothing else may
    // hold their addresses, or the compiler keeps them in memory on every triangle. Stops at
    // the first triangle with an index past the vertices.
    static WriteHeads SortWhole(const uint32_t* begin, const uint32_t* end, const uint32_t* code, size_t vertexCount,
                                WriteHeads h) {
        for (const uint32_t* ip = begin; ip != end; ip += 3) {
            if ((ip[0] >= vertexCount) | (ip[1] >= vertexCount) | (ip[2] >= vertexCount)) [[unlikely]] {
                h.bad = ip;
                return h;
            }
            SortOne(code[ip[0]], code[ip[1]], code[ip[2]], ip, h);
        }
        return h;
    }

#if defined(ORCHARD_SLICER_AVX2)
    // The top bit of each of 24 words, in order.
    __attribute__((target("avx2"))) static uint32_t TopBits(__m256i a, __m256i b, __m256i c) {
        return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(a))) |
               static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(b))) << 8 |
               static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(c))) << 16;
    }

    // Writes 12 codes (eight, then four) as a piece's indices; returns the new write head.
    __attribute__((target("avx2"))) static uint32_t* Store12(uint32_t* w, __m256i a, __m128i b) {
        const __m256i mask = _mm256_set1_epi32(static_cast<int>(kIndexMask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), _mm256_and_si256(a, mask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_and_si128(b, _mm256_castsi256_si128(mask)));
        return w + 12;
    }
    // The same for four codes, then eight.
    __attribute__((target("avx2"))) static uint32_t* Store12(uint32_t* w, __m128i a, __m256i b) {
        const __m256i mask = _mm256_set1_epi32(static_cast<int>(kIndexMask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_and_si128(a, _mm256_castsi256_si128(mask)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 4), _mm256_and_si256(b, mask));
        return w + 12;
    }

    // Writes 24 codes as a piece's indices.
    __attribute__((target("avx2"))) static void Store24(uint32_t* w, __m256i a, __m256i b, __m256i c) {
        const __m256i mask = _mm256_set1_epi32(static_cast<int>(kIndexMask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), _mm256_and_si256(a, mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 8), _mm256_and_si256(b, mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 16), _mm256_and_si256(c, mask));
    }

    // SortWhole eight triangles at a time: their 24 codes are gathered at once, and a block
    // wholly on one side (most blocks: the sides run in long stretches along the index order)
    // is written with three stores. Mixed blocks go triangle by triangle on the gathered codes;
    // a block with an index past the vertices, and the last few triangles, go to SortWhole.
    __attribute__((target("avx2"))) static WriteHeads SortWholeAvx2(const uint32_t* first, const uint32_t* end,
                                                                    const uint32_t* code, size_t vertexCount,
                                                                    WriteHeads h) {
        const __m256i last = _mm256_set1_epi32(static_cast<int>(vertexCount - 1));
        const int* table = reinterpret_cast<const int*>(code);
        const uint32_t* ip = first;
        for (; end - ip >= 24; ip += 24) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ip));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ip + 8));
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ip + 16));
            const __m256i top = _mm256_max_epu32(_mm256_max_epu32(a, b), _mm256_max_epu32(c, last));
            if (!_mm256_testc_si256(_mm256_cmpeq_epi32(top, last), _mm256_set1_epi32(-1))) break;
            const __m256i ca = _mm256_i32gather_epi32(table, a, 4);
            const __m256i cb = _mm256_i32gather_epi32(table, b, 4);
            const __m256i cc = _mm256_i32gather_epi32(table, c, 4);
            const __m256i all = _mm256_and_si256(_mm256_and_si256(ca, cb), cc);
            // No code has both side bits, so when all 24 have one of them they lie on that side.
            if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(all, 1))) == 0xFF) {
                Store24(h.neg, ca, cb, cc);
                h.neg += 24;
                continue;
            }
            if (_mm256_movemask_ps(_mm256_castsi256_ps(all)) == 0xFF) {
                Store24(h.pos, ca, cb, cc);
                h.pos += 24;
                continue;
            }
            // A mixed block: each half (four triangles, twelve codes) that lies on one side still
            // goes over with two stores; the other half goes triangle by triangle.
            const uint32_t negCodes = TopBits(_mm256_slli_epi32(ca, 1), _mm256_slli_epi32(cb, 1), _mm256_slli_epi32(cc, 1));
            const uint32_t posCodes = TopBits(ca, cb, cc);
            alignas(32) uint32_t cs[24];
            _mm256_store_si256(reinterpret_cast<__m256i*>(cs), ca);
            _mm256_store_si256(reinterpret_cast<__m256i*>(cs + 8), cb);
            _mm256_store_si256(reinterpret_cast<__m256i*>(cs + 16), cc);
            if ((negCodes & 0xFFFu) == 0xFFFu)
                h.neg = Store12(h.neg, ca, _mm256_castsi256_si128(cb));
            else if ((posCodes & 0xFFFu) == 0xFFFu)
                h.pos = Store12(h.pos, ca, _mm256_castsi256_si128(cb));
            else
                for (uint32_t t = 0; t < 12; t += 3) SortOne(cs[t], cs[t + 1], cs[t + 2], ip + t, h);
            if ((negCodes >> 12) == 0xFFFu)
                h.neg = Store12(h.neg, _mm256_extracti128_si256(cb, 1), cc);
            else if ((posCodes >> 12) == 0xFFFu)
                h.pos = Store12(h.pos, _mm256_extracti128_si256(cb, 1), cc);
            else
                for (uint32_t t = 12; t < 24; t += 3) SortOne(cs[t], cs[t + 1], cs[t + 2], ip + t, h);
        }
        return SortWhole(ip, end, code, vertexCount, h);
    }
#endif

    // Where a side's triangles of a group go: the skin straight into the piece, earlier cut
    // faces into scratch (they follow the whole skin in the piece).
    std::vector<uint32_t>& Indices(int side, uint32_t group) {
        return group == 0 ? piece_[side]->indices : s_.cutTris[side];
    }

    // Makes room in both sides' index buffers for `count` more indices. A pooled piece already
    // holds about what a cut of a similar mesh needed, so this seldom has to fill anything.
    void Room(uint32_t group, size_t count) {
        for (int side = 0; side < 2; ++side) {
            std::vector<uint32_t>& buf = Indices(side, group);
            if (buf.size() < used_[side][group] + count) buf.resize(used_[side][group] + count);
        }
    }

    // Triangles wholly on one side go over with their indices renumbered; triangles with a
    // vertex on the plane or on both sides are noted and cut after. The whole-triangle pass
    // goes in stretches that fit both sides' buffers as they are (each triangle puts three
    // indices on one side), so buffers only grow by what the cut turns out to need.
    void CutRange(const IndexRange& r) {
        const uint32_t g = r.group;
        if (s_.straddlers.size() < r.count / 3) s_.straddlers.resize(r.count / 3);
        const uint32_t* code = s_.code.data();
        const uint32_t* const end = indices_ + r.start + r.count;
        MixedTriangle* mixed = s_.straddlers.data();
        for (const uint32_t* ip = indices_ + r.start; ip != end;) {
            const size_t left = static_cast<size_t>(end - ip) / 3;
            size_t room = std::min(Indices(0, g).size() - used_[0][g], Indices(1, g).size() - used_[1][g]) / 3;
            if (room < std::min<size_t>(left, 256)) {
                Room(g, 3 * std::min(left, std::max<size_t>(256, left / 4)));
                room = std::min(Indices(0, g).size() - used_[0][g], Indices(1, g).size() - used_[1][g]) / 3;
            }
            const uint32_t* stop = ip + 3 * std::min(room, left);
            uint32_t* neg = Indices(0, g).data() + used_[0][g];
            uint32_t* pos = Indices(1, g).data() + used_[1][g];
            const WriteHeads start{neg, pos, mixed, nullptr};
#if defined(ORCHARD_SLICER_AVX2)
            static const bool avx2 = __builtin_cpu_supports("avx2");
            const WriteHeads heads = avx2 ? SortWholeAvx2(ip, stop, code, vertexCount_, start)
                                          : SortWhole(ip, stop, code, vertexCount_, start);
#else
            const WriteHeads heads = SortWhole(ip, stop, code, vertexCount_, start);
#endif
            if (heads.bad) CheckIndices(r);
            used_[0][g] += static_cast<size_t>(heads.neg - neg);
            used_[1][g] += static_cast<size_t>(heads.pos - pos);
            mixed = heads.mixed;
            ip = stop;
        }
        // A careful cut adds at most three vertices to each piece (two splits, or on-plane
        // copies) and six indices (a quad).
        const size_t careful = static_cast<size_t>(mixed - s_.straddlers.data());
        for (int side = 0; side < 2; ++side) {
            std::vector<MeshVertex>& extras = s_.extras[side];
            if (extras.size() < extraCount_[side] + 3 * careful)
                extras.resize(std::max(extraCount_[side] + 3 * careful, 2 * extras.size()));
        }
        Room(g, 6 * careful);
        uint32_t* wn = Indices(0, g).data() + used_[0][g];
        uint32_t* wp = Indices(1, g).data() + used_[1][g];
        if (plain_) {
            CutCrossing(s_.straddlers.data(), mixed, wn, wp);
        } else {
            for (const MixedTriangle* t = s_.straddlers.data(); t != mixed; ++t) {
                const uint32_t c0 = t->code[0], c1 = t->code[1], c2 = t->code[2];
                if ((c0 >> kSideShift) == kOn || (c1 >> kSideShift) == kOn || (c2 >> kSideShift) == kOn)
                    CutTriangle(t->v, wn, wp);
                else
                    s_.segments.push_back(
                        CutAcross(*t, [this](uint32_t n, uint32_t p) { return Split(n, p); }, wn, wp));
            }
        }
        used_[0][g] = static_cast<size_t>(wn - Indices(0, g).data());
        used_[1][g] = static_cast<size_t>(wp - Indices(1, g).data());
    }

    // Refuses a range with an index past the vertices, naming its highest index.
    void CheckIndices(const IndexRange& r) const {
        const uint32_t* ip = indices_ + r.start;
        uint32_t highest = 0;
        for (uint32_t k = 0; k < r.count; ++k) highest = std::max(highest, ip[k]);
        if (highest >= vertexCount_) [[unlikely]]
            throw std::invalid_argument("MeshSlicer::Slice: index " + std::to_string(highest) + " is past the " +
                                        std::to_string(vertexCount_) + " vertices of the mesh");
    }

    uint32_t Side(uint32_t v) const { return s_.code[v] >> kSideShift; }

    uint32_t NegIndex(uint32_t v) {
        const uint32_t c = s_.code[v];
        if ((c >> kSideShift) == kNeg) return c & kIndexMask;
        if (s_.onPlane[c].neg == kInvalid) {
            const uint32_t cap = CapPoint(v);
            s_.onPlane[c].neg = strict_[0] + static_cast<uint32_t>(extraCount_[0]);
            s_.extras[0][extraCount_[0]++] = OnPlaneCopy(v, cap);
        }
        return s_.onPlane[c].neg;
    }

    uint32_t PosIndex(uint32_t v) {
        const uint32_t c = s_.code[v];
        if ((c >> kSideShift) == kPos) return c & kIndexMask;
        if (s_.onPlane[c].pos == kInvalid) {
            const uint32_t cap = CapPoint(v);
            s_.onPlane[c].pos = strict_[1] + static_cast<uint32_t>(extraCount_[1]);
            s_.extras[1][extraCount_[1]++] = OnPlaneCopy(v, cap);
        }
        return s_.onPlane[c].pos;
    }

    // A vertex on the plane goes to a piece at its welded point's exact position, the one the
    // cap uses: skin and cap then meet bit for bit, and a later, finer cut of the piece finds
    // no hairline gap where two nearly equal points were merged.
    MeshVertex OnPlaneCopy(uint32_t v, uint32_t cap) const {
        MeshVertex copy = verts_[v];
        copy.position = s_.points[cap];
        return copy;
    }

    // A new cap point at p. Split points only take a number (NewPoint()): their positions come
    // with their vertices, and until then the points array may be shorter than the count.
    uint32_t NewPoint(const Vector3& p) {
        const uint32_t id = NewPoint();
        if (s_.points.size() < pointCount_) s_.points.resize(pointCount_);
        s_.points[id] = p;
        return id;
    }
    uint32_t NewPoint() { return static_cast<uint32_t>(pointCount_++); }

    // Vertices on the plane are welded as they come: the edges between them pair up by point,
    // and a seam along such an edge must not keep the pair apart.
    uint32_t CapPoint(uint32_t onPlaneVertex) {
        OnPlaneVertex& o = s_.onPlane[s_.code[onPlaneVertex]];
        if (o.cap == kInvalid) {
            const uint32_t w = s_.welder.Weld(verts_[onPlaneVertex].position);
            if (w == s_.pointOfWeld.size()) s_.pointOfWeld.push_back(NewPoint(s_.welder.Point(w)));
            o.cap = s_.pointOfWeld[w];
        }
        return o.cap;
    }

    // Split points start out one per cut edge. Where a UV seam or pole duplicates an edge, its
    // two split points each lack the segment the other one has: only such loose ends go through
    // the welder, and their skin vertices move to the merged point so skin and cap still meet
    // bit for bit.
    void WeldLooseEnds() {
        s_.outlineLinked = false;
        const uint32_t count = static_cast<uint32_t>(s_.points.size());
        if (count == 0) return;
        if (plain_ && LinkOutline()) return;
        s_.degree.assign(count, 0);
        for (const CapSegment& sg : s_.segments) {
            ++s_.degree[sg.a];
            --s_.degree[sg.b];
        }
        // Split points in the order they were made, which is the order of their points.
        bool moved = false;
        for (uint32_t k = 0; k < s_.splitCount; ++k) {
            const uint32_t p = plain_ ? k : s_.splits[k].vertex.cap;
            if (s_.degree[p] == 0) [[likely]]
                continue;
            const SplitVertex sv = VertexOf(k);
            const uint32_t w = s_.welder.Weld(s_.points[p]);
            if (w == s_.pointOfWeld.size()) s_.pointOfWeld.push_back(p);
            const uint32_t to = s_.pointOfWeld[w];
            if (to == p) continue;
            if (!moved) {
                s_.remap.resize(count);
                for (uint32_t q = 0; q < count; ++q) s_.remap[q] = q;
                moved = true;
            }
            s_.remap[p] = to;
            extraOut_[0][sv.neg - strict_[0]].position = s_.points[to];
            extraOut_[1][sv.pos - strict_[1]].position = s_.points[to];
        }
        if (!moved) return;
        // Segments move to the merged points; one whose ends merged goes.
        CapSegment* segments = s_.segments.data();
        const uint32_t* remap = s_.remap.data();
        const size_t segmentCount = s_.segments.size();
        size_t k = 0, kept = 0;
#if defined(ORCHARD_SLICER_AVX2)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2) k = kept = RemapSegmentsAvx2(segments, segmentCount, remap);
#endif
        for (; k < segmentCount; ++k) {
            const CapSegment m{remap[segments[k].a], remap[segments[k].b]};
            if (m.a != m.b) segments[kept++] = m;
        }
        s_.segments.resize(kept);
    }

    // With no vertex on the plane, the usual outline has one segment leaving and one reaching
    // each point. Linking every point to both finds the loose ends without counting (a point
    // with only one of them), and a few loose ends weld to each other directly. The links are
    // the ones the cap's walk takes (SliceScratch::outlineNext). Returns false, having moved no
    // segment or vertex, for any other outline: a point with two segments leaving or reaching
    // it, many loose ends, or a weld that would give a point two.
    bool LinkOutline() {
        const uint32_t count = static_cast<uint32_t>(s_.points.size());
        s_.outlineNext.assign(count, kInvalid);
        s_.outlineInto.assign(count, kInvalid);
        uint32_t* next = s_.outlineNext.data();
        uint32_t* into = s_.outlineInto.data();
        CapSegment* segments = s_.segments.data();
        const uint32_t segmentCount = static_cast<uint32_t>(s_.segments.size());
        for (uint32_t k = 0; k < segmentCount; ++k) {
            const CapSegment sg = segments[k];
            // Both unset only if their bits are all set together.
            if ((next[sg.a] & into[sg.b]) != kInvalid) return false;
            next[sg.a] = sg.b;
            into[sg.b] = k;
        }
        // Loose ends in the order of their points, as WeldLooseEnds takes them.
        constexpr uint32_t kMaxLoose = 16;
        uint32_t loose[kMaxLoose];
        uint32_t looseCount = 0;
        uint32_t p = 0;
#if defined(__SSE2__)
        const __m128i none = _mm_set1_epi32(-1);
        for (; p + 4 <= count; p += 4) {
            const __m128i noNext = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(next + p)), none);
            const __m128i noInto = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(into + p)), none);
            if (_mm_movemask_epi8(_mm_xor_si128(noNext, noInto)) == 0) [[likely]]
                continue;
            for (uint32_t q = p; q < p + 4; ++q) {
                if ((next[q] == kInvalid) == (into[q] == kInvalid)) continue;
                if (looseCount == kMaxLoose) return false;
                loose[looseCount++] = q;
            }
        }
#endif
        for (; p < count; ++p) {
            if ((next[p] == kInvalid) == (into[p] == kInvalid)) continue;
            if (looseCount == kMaxLoose) return false;
            loose[looseCount++] = p;
        }
        // Each loose end joins the first loose end before it within the weld distance that
        // joined none itself.
        const float weldEps = WeldEps(), weld2 = weldEps * weldEps;
        uint32_t target[kMaxLoose];
        for (uint32_t i = 0; i < looseCount; ++i) {
            target[i] = loose[i];
            for (uint32_t j = 0; j < i; ++j)
                if (target[j] == loose[j] && (s_.points[loose[j]] - s_.points[loose[i]]).SqrMagnitude() <= weld2) {
                    target[i] = loose[j];
                    break;
                }
        }
        // A loose end's segment moves to its target, which must not have one that way already.
        // The moves go one at a time, each leaving the links whole; one that cannot go undoes
        // the ones before it.
        CapSegment before[kMaxLoose];
        uint32_t moved[kMaxLoose];
        uint32_t movedCount = 0;
        for (uint32_t i = 0; i < looseCount; ++i) {
            const uint32_t from = loose[i], to = target[i];
            if (to == from) continue;
            const uint32_t k = next[from] != kInvalid ? into[next[from]] : into[from];
            CapSegment& sg = segments[k];
            const bool leaving = sg.a == from;
            if ((leaving ? next[to] : into[to]) != kInvalid || (leaving ? sg.b : sg.a) == to) {
                while (movedCount > 0) {
                    --movedCount;
                    segments[moved[movedCount]] = before[movedCount];
                }
                return false;
            }
            before[movedCount] = sg;
            moved[movedCount++] = k;
            if (leaving) {
                next[to] = sg.b;
                next[from] = kInvalid;
                sg.a = to;
            } else {
                into[to] = k;
                into[from] = kInvalid;
                next[sg.a] = to;
                sg.b = to;
            }
        }
        // The skin follows its moved loose ends.
        for (uint32_t i = 0; i < looseCount; ++i) {
            const uint32_t from = loose[i], to = target[i];
            if (to == from) continue;
            extraOut_[0][from].position = s_.points[to];
            extraOut_[1][from].position = s_.points[to];
        }
        s_.outlineLinked = true;
        return true;
    }

#if defined(ORCHARD_SLICER_AVX2)
    // The remap of WeldLooseEnds four segments at a time, for as long as no segment's ends
    // merge. Returns how many segments it remapped in place.
    __attribute__((target("avx2"))) static size_t RemapSegmentsAvx2(CapSegment* segments, size_t count,
                                                                   const uint32_t* remap) {
        static_assert(sizeof(CapSegment) == 2 * sizeof(uint32_t));
        const int* table = reinterpret_cast<const int*>(remap);
        size_t k = 0;
        for (; k + 4 <= count; k += 4) {
            __m256i* at = reinterpret_cast<__m256i*>(segments + k);
            const __m256i m = _mm256_i32gather_epi32(table, _mm256_loadu_si256(at), 4);
            const __m256i same = _mm256_cmpeq_epi32(m, _mm256_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
            if (!_mm256_testz_si256(same, same)) break;
            _mm256_storeu_si256(at, m);
        }
        return k;
    }
#endif

    // The numbers of split k's vertex. With no vertex on the plane they follow from k (see
    // CutCrossing) and are not stored.
    SplitVertex VertexOf(uint32_t k) const {
        return plain_ ? SplitVertex{strict_[0] + k, strict_[1] + k, k} : s_.splits[k].vertex;
    }

    // Where MakeSplitVertices reads and writes, held apart from the cutter: the compiler cannot
    // tell that the vertex stores leave the cutter's members alone, and would load them again
    // after every store.
    struct SplitTargets {
        MeshVertex* neg;
        MeshVertex* pos;
        Vector3* points;
        const SplitEdge* edges;
        const MeshVertex* verts;
        uint32_t negBase, posBase;
        bool plain;
        // Split k's slots in neg, pos and points (VertexOf, less the pieces' shares of the input).
        SplitVertex Slots(uint32_t k) const {
            if (plain) return {k, k, k};
            const SplitVertex& v = edges[k].vertex;
            return {v.neg - negBase, v.pos - posBase, v.cap};
        }
    };

    // The vertex where the edge between a negative and a positive vertex meets the plane: made
    // once per edge, shared by both triangles on it.
    SplitVertex Split(uint32_t vNeg, uint32_t vPos) {
        // The edges already cut at the negative end are chained from it; a vertex has few.
        uint32_t& head = s_.splitHead[vNeg];
        for (uint32_t k = head; k != kInvalid; k = s_.splits[k].next)
            if (s_.splits[k].pos == vPos) return s_.splits[k].vertex;
        // Numbers only for now: the vertex itself is worked out with all the others at once in
        // MakeSplitVertices, where the divisions and square roots of many splits overlap.
        const uint32_t id = s_.splitCount++;
        if (s_.splits.size() < s_.splitCount) s_.splits.resize(std::max<size_t>(64, 2 * s_.splits.size()));
        const SplitVertex sv{strict_[0] + static_cast<uint32_t>(extraCount_[0]++),
                             strict_[1] + static_cast<uint32_t>(extraCount_[1]++), NewPoint()};
        s_.splits[id] = {vNeg, vPos, head, sv};
        head = id;
        return sv;
    }

    // Every split vertex, interpolated from its edge's negative end: every triangle sharing the
    // edge's positions (across a UV seam too) gets bit-identical points. The triangles are cut,
    // so the split chains are emptied on the way.
    void MakeSplitVertices() {
        const float* dist = s_.dist.data();
        const SplitTargets out{extraOut_[0], extraOut_[1], s_.points.data(), s_.splits.data(), verts_,
                               strict_[0],   strict_[1],   plain_};
        uint32_t* splitHead = s_.splitHead.data();
        constexpr float kInf = std::numeric_limits<float>::infinity();
        uint32_t k = 0;
        const uint32_t count = s_.splitCount;
#if defined(__SSE2__)
        // The bounds in the first three lanes (the fourth takes normal x along, unused).
        __m128 lo = _mm_set1_ps(kInf), hi = _mm_set1_ps(-kInf);
        for (; k + 4 <= count; k += 4) MakeFourSplitVertices(out, k, dist, splitHead, lo, hi);
#else
        Vector3 lo{kInf, kInf, kInf}, hi = -lo;
#endif
        for (; k < count; ++k) {
            const SplitEdge& e = out.edges[k];
            splitHead[e.neg] = kInvalid;
            const float da = dist[e.neg], db = dist[e.pos];
            const float t = da / (da - db);
#if defined(__SSE2__)
            __m128 m0, m1;
            Interpolate(out.verts, e, _mm_set1_ps(t), m0, m1);
            const float nx = _mm_cvtss_f32(_mm_shuffle_ps(m0, m0, _MM_SHUFFLE(3, 3, 3, 3)));
            const float ny = _mm_cvtss_f32(m1), nz = _mm_cvtss_f32(_mm_shuffle_ps(m1, m1, _MM_SHUFFLE(1, 1, 1, 1)));
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            StoreSplitVertex(out, k, m0, m1, _mm_set_ss(length > 1e-5f ? 1.0f / length : 0.0f), length > 1e-5f, lo,
                             hi);
#else
            const MeshVertex& a = out.verts[e.neg];
            const MeshVertex& b = out.verts[e.pos];
            MeshVertex m;
            m.position = a.position + (b.position - a.position) * t;
            // Normalised with one division instead of three; an interpolated normal too short
            // to trust becomes zero, as Vector3::Normalize makes it.
            const Vector3 n = a.normal + (b.normal - a.normal) * t;
            const float length = std::sqrt(Vector3::Dot(n, n));
            m.normal = length > 1e-5f ? n * (1.0f / length) : Vector3{};
            m.uv = a.uv + (b.uv - a.uv) * t;
            const SplitVertex slot = out.Slots(k);
            out.neg[slot.neg] = m;
            out.pos[slot.pos] = m;
            out.points[slot.cap] = m.position;
            lo = Vector3::Min(lo, m.position);
            hi = Vector3::Max(hi, m.position);
#endif
        }
#if defined(__SSE2__)
        ToBounds(lo, hi, splitLo_, splitHi_);
#else
        splitLo_ = lo;
        splitHi_ = hi;
#endif
        s_.chainsEmpty = true;
    }

#if defined(__SSE2__)
    // Splits k to k + 3 of MakeSplitVertices, their divisions and square roots four at a time.
    // A vertex is two groups of four floats: position and normal x, then normal y, z and uv.
    // Each lane is worked out as the scalar code of MakeSplitVertices would, bit for bit.
    static void MakeFourSplitVertices(const SplitTargets& out, uint32_t k, const float* dist, uint32_t* splitHead,
                                      __m128& lo, __m128& hi) {
        const SplitEdge* e = out.edges + k;
        splitHead[e[0].neg] = splitHead[e[1].neg] = splitHead[e[2].neg] = splitHead[e[3].neg] = kInvalid;
        const __m128 da = _mm_setr_ps(dist[e[0].neg], dist[e[1].neg], dist[e[2].neg], dist[e[3].neg]);
        const __m128 db = _mm_setr_ps(dist[e[0].pos], dist[e[1].pos], dist[e[2].pos], dist[e[3].pos]);
        const __m128 t = _mm_div_ps(da, _mm_sub_ps(da, db));
        __m128 m0[4], m1[4];
        Interpolate(out.verts, e[0], _mm_shuffle_ps(t, t, _MM_SHUFFLE(0, 0, 0, 0)), m0[0], m1[0]);
        Interpolate(out.verts, e[1], _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 1, 1, 1)), m0[1], m1[1]);
        Interpolate(out.verts, e[2], _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 2, 2, 2)), m0[2], m1[2]);
        Interpolate(out.verts, e[3], _mm_shuffle_ps(t, t, _MM_SHUFFLE(3, 3, 3, 3)), m0[3], m1[3]);
        // The four normals' components side by side.
        const __m128 nx = _mm_movehl_ps(_mm_unpackhi_ps(m0[2], m0[3]), _mm_unpackhi_ps(m0[0], m0[1]));
        const __m128 yz01 = _mm_unpacklo_ps(m1[0], m1[1]), yz23 = _mm_unpacklo_ps(m1[2], m1[3]);
        const __m128 ny = _mm_movelh_ps(yz01, yz23), nz = _mm_movehl_ps(yz23, yz01);
        const __m128 length =
            _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz)));
        const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), length);
        const unsigned fine = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(length, _mm_set1_ps(1e-5f))));
        const __m128 invs[4] = {inv, _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(1, 1, 1, 1)),
                                _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(2, 2, 2, 2)),
                                _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(3, 3, 3, 3))};
        for (uint32_t j = 0; j < 4; ++j) StoreSplitVertex(out, k + j, m0[j], m1[j], invs[j], (fine >> j) & 1u, lo, hi);
    }

    // The vertex a fraction t (in every lane) along edge e, its normal not yet normalised.
    static void Interpolate(const MeshVertex* verts, const SplitEdge& e, __m128 t, __m128& m0, __m128& m1) {
        const float* a = &verts[e.neg].position.x;
        const float* b = &verts[e.pos].position.x;
        const __m128 a0 = _mm_loadu_ps(a), a1 = _mm_loadu_ps(a + 4);
        m0 = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b), a0), t));
        m1 = _mm_add_ps(a1, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b + 4), a1), t));
    }

    // Normalises split k's normal by inv (lane 0), or zeroes a normal too short to trust (as
    // Vector3::Normalize makes it), stores the vertex in both pieces and its point, and grows
    // the bounds lo and hi by it.
    static void StoreSplitVertex(const SplitTargets& out, uint32_t k, __m128 m0, __m128 m1, __m128 inv, bool fine,
                                 __m128& lo, __m128& hi) {
        lo = _mm_min_ps(m0, lo);
        hi = _mm_max_ps(m0, hi);
        if (fine) [[likely]] {
            const __m128 one = _mm_set1_ps(1.0f);
            const __m128 s = _mm_shuffle_ps(inv, inv, _MM_SHUFFLE(0, 0, 0, 0));
            const __m128 first = _mm_move_ss(one, s);                                          // inv 1 1 1
            m0 = _mm_mul_ps(m0, _mm_shuffle_ps(first, first, _MM_SHUFFLE(0, 1, 1, 1)));  // 1 1 1 inv
            m1 = _mm_mul_ps(m1, _mm_shuffle_ps(s, one, _MM_SHUFFLE(0, 0, 0, 0)));                    // inv inv 1 1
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
        _mm_storel_pi(reinterpret_cast<__m64*>(&out.points[slot.cap].x), m0);
        _mm_store_ss(&out.points[slot.cap].z, _mm_movehl_ps(m0, m0));
    }
#endif

    void AddSegment(uint32_t a, uint32_t b) {
        if (a != b) s_.segments.push_back({a, b});
    }

    void AddPlaneEdge(uint32_t a, uint32_t b) {
        if (a == b) return;
        if (a < b)
            s_.planeEdges.push_back({a, b, 1});
        else
            s_.planeEdges.push_back({b, a, -1});
    }

    // A triangle with one vertex alone on one side of the plane and two on the other, none on
    // it (nearly every cut triangle): a triangle on the lone vertex's side, a quad (two
    // triangles) on the other. The sides of its corners are all but random from one triangle
    // to the next, so the case is picked by table and selects rather than by branches.
    // split(negative end, positive end) gives an edge's split vertex; returns the triangle's
    // cap segment.
    template <typename SplitFn>
    static CapSegment CutAcross(const MixedTriangle& t, SplitFn&& split, uint32_t*& wn, uint32_t*& wp) {
        // Per pattern of negative corners (neither 0 nor 7 here): the lone corner, the two after
        // it in winding order, and whether the lone corner is the negative one.
        struct Lone {
            uint8_t k, k1, k2;
            bool negative;
        };
        static constexpr Lone kLone[8] = {{0, 1, 2, false}, {0, 1, 2, true},  {1, 2, 0, true},  {2, 0, 1, false},
                                          {2, 0, 1, true},  {1, 2, 0, false}, {0, 1, 2, false}, {0, 1, 2, false}};
        const uint32_t negs = ((t.code[0] >> kSideShift) & 1u) | (((t.code[1] >> kSideShift) & 1u) << 1) |
                              (((t.code[2] >> kSideShift) & 1u) << 2);
        const Lone l = kLone[negs];
        const uint32_t x = t.v[l.k], y = t.v[l.k1], z = t.v[l.k2];
        const SplitVertex q1 = l.negative ? split(x, y) : split(y, x);
        const SplitVertex q2 = l.negative ? split(x, z) : split(z, x);
        uint32_t* lone = l.negative ? wn : wp;
        uint32_t* other = l.negative ? wp : wn;
        const uint32_t iy = t.code[l.k1] & kIndexMask, iz = t.code[l.k2] & kIndexMask;
        lone[0] = t.code[l.k] & kIndexMask;
        lone[1] = l.negative ? q1.neg : q1.pos;
        lone[2] = l.negative ? q2.neg : q2.pos;
        const uint32_t q1Other = l.negative ? q1.pos : q1.neg, q2Other = l.negative ? q2.pos : q2.neg;
        other[0] = q1Other;
        other[1] = iy;
        other[2] = iz;
        other[3] = q1Other;
        other[4] = iz;
        other[5] = q2Other;
        wn = l.negative ? lone + 3 : other + 6;
        wp = l.negative ? other + 6 : lone + 3;
        return l.negative ? CapSegment{q2.cap, q1.cap} : CapSegment{q1.cap, q2.cap};
    }

    // The careful cut of a mesh with no vertex on the plane: every triangle left crosses it, and
    // every extra vertex and every cap point is a split, so split k is extra vertex k of both
    // pieces and cap point k (VertexOf). That leaves the cut little to count: each triangle is
    // CutAcross with its numbers kept in registers, and adds one cap segment.
    void CutCrossing(const MixedTriangle* t, const MixedTriangle* end, uint32_t*& wnOut, uint32_t*& wpOut) {
        const size_t careful = static_cast<size_t>(end - t);
        const uint32_t first = s_.splitCount;
        assert(extraCount_[0] == first && extraCount_[1] == first && pointCount_ == first);
        if (s_.splits.size() < first + 2 * careful) s_.splits.resize(std::max(first + 2 * careful, 2 * s_.splits.size()));
        const size_t segmentBase = s_.segments.size();
        s_.segments.resize(segmentBase + careful);
        SplitEdge* const splits = s_.splits.data();
        uint32_t* const splitHead = s_.splitHead.data();
        CapSegment* segment = s_.segments.data() + segmentBase;
        const uint32_t negBase = strict_[0], posBase = strict_[1];
        uint32_t made = first;
        // The split of the edge from negative vertex n to positive vertex p, made once.
        auto split = [&](uint32_t n, uint32_t p) {
            uint32_t& head = splitHead[n];
            for (uint32_t k = head; k != kInvalid; k = splits[k].next)
                if (splits[k].pos == p) return SplitVertex{negBase + k, posBase + k, k};
            const uint32_t id = made++;
            splits[id].neg = n;
            splits[id].pos = p;
            splits[id].next = head;
            head = id;
            return SplitVertex{negBase + id, posBase + id, id};
        };
        uint32_t* wn = wnOut;
        uint32_t* wp = wpOut;
        for (; t != end; ++t, ++segment) *segment = CutAcross(*t, split, wn, wp);
        s_.splitCount = made;
        extraCount_[0] = extraCount_[1] = pointCount_ = made;
        wnOut = wn;
        wpOut = wp;
    }

    // A triangle with vertices on the plane or on both sides. Cap segments are recorded in the
    // direction the negative piece's cap walks them: the reverse of the negative skin's edge.
    void CutTriangle(const uint32_t* tri, uint32_t*& wn, uint32_t*& wp) {
        const uint32_t v[3] = {tri[0], tri[1], tri[2]};
        const uint32_t s[3] = {Side(v[0]), Side(v[1]), Side(v[2])};
        const int negs = (s[0] == kNeg) + (s[1] == kNeg) + (s[2] == kNeg);
        const int poss = (s[0] == kPos) + (s[1] == kPos) + (s[2] == kPos);
        const int ons = 3 - negs - poss;
        if (negs == 0 || poss == 0) {
            bool toNeg = poss == 0;
            if (ons == 3) {
                // Lying in the plane: it bounds the solid on the side its normal faces away from.
                const Vector3& a = verts_[v[0]].position;
                const Vector3 fn = Vector3::Cross(verts_[v[1]].position - a, verts_[v[2]].position - a);
                toNeg = Vector3::Dot(fn, n_) >= 0.0f;
            }
            if (toNeg) {
                *wn++ = NegIndex(v[0]);
                *wn++ = NegIndex(v[1]);
                *wn++ = NegIndex(v[2]);
            } else {
                *wp++ = PosIndex(v[0]);
                *wp++ = PosIndex(v[1]);
                *wp++ = PosIndex(v[2]);
            }
            if (ons < 2) return;
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = v[k], b = v[(k + 1) % 3];
                if (s[k] != kOn || s[(k + 1) % 3] != kOn) continue;
                if (toNeg)
                    AddPlaneEdge(CapPoint(b), CapPoint(a));
                else
                    AddPlaneEdge(CapPoint(a), CapPoint(b));
            }
            return;
        }
        if (ons == 1) {
            const int k = s[0] == kOn ? 0 : (s[1] == kOn ? 1 : 2);
            const uint32_t o = v[k], a = v[(k + 1) % 3], b = v[(k + 2) % 3];
            if (Side(a) == kNeg) {
                const SplitVertex q = Split(a, b);
                *wn++ = NegIndex(o);
                *wn++ = NegIndex(a);
                *wn++ = q.neg;
                *wp++ = PosIndex(o);
                *wp++ = q.pos;
                *wp++ = PosIndex(b);
                AddSegment(CapPoint(o), q.cap);
            } else {
                const SplitVertex q = Split(b, a);
                *wp++ = PosIndex(o);
                *wp++ = PosIndex(a);
                *wp++ = q.pos;
                *wn++ = NegIndex(o);
                *wn++ = q.neg;
                *wn++ = NegIndex(b);
                AddSegment(q.cap, CapPoint(o));
            }
            return;
        }
        // One vertex alone on its side: a triangle there, a quad (two triangles) on the other.
        const int k = s[0] == s[1] ? 2 : (s[0] == s[2] ? 1 : 0);
        const uint32_t x = v[k], y = v[(k + 1) % 3], z = v[(k + 2) % 3];
        if (s[k] == kNeg) {
            const SplitVertex q1 = Split(x, y), q2 = Split(x, z);
            *wn++ = NegIndex(x);
            *wn++ = q1.neg;
            *wn++ = q2.neg;
            const uint32_t py = PosIndex(y), pz = PosIndex(z);
            *wp++ = q1.pos;
            *wp++ = py;
            *wp++ = pz;
            *wp++ = q1.pos;
            *wp++ = pz;
            *wp++ = q2.pos;
            AddSegment(q2.cap, q1.cap);
        } else {
            const SplitVertex q1 = Split(y, x), q2 = Split(z, x);
            *wp++ = PosIndex(x);
            *wp++ = q1.pos;
            *wp++ = q2.pos;
            const uint32_t ny = NegIndex(y), nz = NegIndex(z);
            *wn++ = q1.neg;
            *wn++ = ny;
            *wn++ = nz;
            *wn++ = q1.neg;
            *wn++ = nz;
            *wn++ = q2.neg;
            AddSegment(q1.cap, q2.cap);
        }
    }

    // An edge in the plane belongs to the cap outline only where the negative skin on one side
    // of it meets the positive skin on the other: both report it in the same direction. Two
    // reports that cancel are a crease inside one piece; a single report is an open border.
    void ResolvePlaneEdges() {
        std::vector<PlaneEdge>& edges = s_.planeEdges;
        if (edges.empty()) return;
        std::sort(edges.begin(), edges.end(), [](const PlaneEdge& a, const PlaneEdge& b) {
            return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi;
        });
        for (size_t i = 0; i < edges.size();) {
            size_t j = i;
            int32_t sum = 0;
            while (j < edges.size() && edges[j].lo == edges[i].lo && edges[j].hi == edges[i].hi) sum += edges[j++].weight;
            for (int32_t c = 0; c < sum / 2; ++c) s_.segments.push_back({edges[i].lo, edges[i].hi});
            for (int32_t c = 0; c < -sum / 2; ++c) s_.segments.push_back({edges[i].hi, edges[i].lo});
            i = j;
        }
    }

#if defined(__SSE2__)
    // Bounds kept in the first three lanes of two registers, as vectors.
    static void ToBounds(__m128 low, __m128 high, Vector3& lo, Vector3& hi) {
        alignas(16) float l[4], h[4];
        _mm_store_ps(l, low);
        _mm_store_ps(h, high);
        lo = {l[0], l[1], l[2]};
        hi = {h[0], h[1], h[2]};
    }
#endif

    // Copies [first, last) to out and grows the bounds on the way, while the data is at hand.
    // With SSE2 a vertex's first four floats (its position and a normal component, ignored)
    // take one min and one max; two accumulators halve the dependency chains.
    static MeshVertex* CopyGrow(Vector3& lo, Vector3& hi, const MeshVertex* first, const MeshVertex* last,
                                MeshVertex* out) {
#if defined(__SSE2__)
        __m128 l0 = _mm_setr_ps(lo.x, lo.y, lo.z, 0.0f), h0 = _mm_setr_ps(hi.x, hi.y, hi.z, 0.0f);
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
#else
        // Locals keep the running bounds in registers (the compiler cannot rule out that they
        // alias the vertex floats).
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
        if (first != last) {
            *out++ = *first;
            l0 = Vector3::Min(l0, first->position);
            h0 = Vector3::Max(h0, first->position);
        }
        lo = Vector3::Min(l0, l1);
        hi = Vector3::Max(h0, h1);
        return out;
#endif
    }

    // The end of the run of vertices on the same side as vertex i.
    size_t RunEnd(size_t i) const {
        const uint32_t* code = s_.code.data();
        const uint32_t side = code[i] >> kSideShift;
        size_t j = i + 1;
#if defined(__SSE2__)
        const __m128i want = _mm_set1_epi32(static_cast<int>(side));
        for (; j + 4 <= vertexCount_; j += 4) {
            const __m128i sides = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(code + j)), kSideShift);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(sides, want)) != 0xFFFF) break;
        }
#endif
        while (j < vertexCount_ && (code[j] >> kSideShift) == side) ++j;
        return j;
    }

    SliceResult Output() {
        const size_t capIndices = s_.capTris.size();
        const uint32_t capVertices = static_cast<uint32_t>(s_.capPoints.size());
        MeshVertex* out[2] = {nullptr, nullptr};
        for (int side = 0; side < 2; ++side) {
            if (used_[side][0] + used_[side][1] == 0) {
                piece_[side].reset();
                continue;
            }
            // Pooled pieces keep their old contents, so sizing them seldom has to fill anything.
            piece_[side]->vertices.resize(strict_[side] + extraCount_[side] + capVertices);
            piece_[side]->indices.resize(used_[side][0] + used_[side][1] + capIndices);
            out[side] = piece_[side]->vertices.data();
        }
        if (!piece_[0] && !piece_[1]) return {};
        // The input's vertices off the plane go over in runs, in their original order.
        constexpr float kInf = std::numeric_limits<float>::infinity();
        Vector3 lo[2] = {{kInf, kInf, kInf}, {kInf, kInf, kInf}}, hi[2] = {-lo[0], -lo[1]};
        const uint32_t* code = s_.code.data();
        for (size_t i = 0; i < vertexCount_;) {
            const uint32_t side = code[i] >> kSideShift;
            const size_t j = RunEnd(i);
            if (side != kOn && out[side - 1])
                out[side - 1] = CopyGrow(lo[side - 1], hi[side - 1], verts_ + i, verts_ + j, out[side - 1]);
            i = j;
        }
        // The cap's vertices go straight to both pieces, after their extras: texture u runs along
        // plane v on the negative piece and along plane u on the positive one, so seen from
        // outside neither reads mirrored.
        const double minU = s_.capMinU, maxU = s_.capMaxU, minV = s_.capMinV, maxV = s_.capMaxV;
        const double spanU = maxU - minU > 0 ? 1.0 / (maxU - minU) : 0.0;
        const double spanV = maxV - minV > 0 ? 1.0 / (maxV - minV) : 0.0;
        Vector3 capLo{kInf, kInf, kInf}, capHi = -capLo;
        uint32_t capBase[2] = {0, 0};
        MeshVertex* cap[2] = {nullptr, nullptr};
        for (int side = 0; side < 2; ++side) {
            capBase[side] = strict_[side] + static_cast<uint32_t>(extraCount_[side]);
            if (piece_[side]) cap[side] = piece_[side]->vertices.data() + capBase[side];
        }
        const Vector3 back = -n_;
        uint32_t i = 0;
#if defined(__SSE2__)
        if (cap[0] && cap[1]) {
            // Both pieces: each cap vertex is two groups of four floats per piece, put together
            // in registers (the same values as the loop below).
            const __m128d lowUV = _mm_setr_pd(minU, minV), spanUV = _mm_setr_pd(spanU, spanV);
            const __m128 negNormal = _mm_setr_ps(n_.y, n_.z, 0.0f, 0.0f), posNormal = _mm_setr_ps(back.y, back.z, 0.0f, 0.0f);
            const __m128 negX = _mm_set_ss(n_.x), posX = _mm_set_ss(back.x);
            __m128 low = _mm_set1_ps(kInf), high = _mm_set1_ps(-kInf);
            for (; i < capVertices; ++i) {
                const uint32_t id = s_.capPoints[i];
                const __m128d plane = _mm_mul_pd(_mm_sub_pd(_mm_setr_pd(s_.px[id], s_.py[id]), lowUV), spanUV);
                const __m128 uv = _mm_cvtpd_ps(plane);  // u, v, 0, 0
                const __m128 vu = _mm_shuffle_ps(uv, uv, _MM_SHUFFLE(3, 2, 0, 1));
                const Vector3& p = s_.points[id];
                const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p.x)));
                const __m128 z = _mm_load_ss(&p.z);
                float* a = &cap[0][i].position.x;
                float* b = &cap[1][i].position.x;
                const __m128 negFirst = _mm_movelh_ps(xy, _mm_unpacklo_ps(z, negX));
                _mm_storeu_ps(a, negFirst);
                _mm_storeu_ps(a + 4, _mm_movelh_ps(negNormal, vu));
                _mm_storeu_ps(b, _mm_movelh_ps(xy, _mm_unpacklo_ps(z, posX)));
                _mm_storeu_ps(b + 4, _mm_movelh_ps(posNormal, uv));
                // The running bound second: a point that is not a number leaves it as it was.
                low = _mm_min_ps(negFirst, low);
                high = _mm_max_ps(negFirst, high);
            }
            ToBounds(low, high, capLo, capHi);
        }
#endif
        for (; i < capVertices; ++i) {
            const uint32_t id = s_.capPoints[i];
            const float u = static_cast<float>((s_.px[id] - minU) * spanU);
            const float v = static_cast<float>((s_.py[id] - minV) * spanV);
            const Vector3& p = s_.points[id];
            if (cap[0]) cap[0][i] = {p, n_, Vector2{v, u}};
            if (cap[1]) cap[1][i] = {p, back, Vector2{u, v}};
            capLo = Vector3::Min(capLo, p);
            capHi = Vector3::Max(capHi, p);
        }
        SliceResult result;
        for (int side = 0; side < 2; ++side) {
            if (!piece_[side]) continue;
            Mesh& m = *piece_[side];
            if (ExtrasInPlace()) {
                lo[side] = Vector3::Min(lo[side], splitLo_);
                hi[side] = Vector3::Max(hi[side], splitHi_);
            } else {
                const std::vector<MeshVertex>& extras = s_.extras[side];
                CopyGrow(lo[side], hi[side], extras.data(), extras.data() + extraCount_[side], out[side]);
            }
            const Vector3 l = Vector3::Min(lo[side], capLo), h = Vector3::Max(hi[side], capHi);
            const size_t skinCount = used_[side][0], cutCount = used_[side][1];
            uint32_t* idx = m.indices.data();
            std::copy(s_.cutTris[side].data(), s_.cutTris[side].data() + cutCount, idx + skinCount);
            const uint32_t* ct = s_.capTris.data();
            uint32_t* capOut = idx + skinCount + cutCount;
            // The positive piece's cap faces the other way: its triangles run backwards.
            const uint32_t base = capBase[side];
            if (side == 0) {
                for (size_t t = 0; t < capIndices; ++t) capOut[t] = base + ct[t];
            } else {
                size_t t = 0;
#if defined(__SSE2__)
                // Four triangles at a time: (a b c)(a b c)... becomes (a c b)(a c b)...
                const __m128i b4 = _mm_set1_epi32(static_cast<int>(base));
                for (; t + 12 <= capIndices; t += 12) {
                    const __m128 r0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ct + t)));
                    const __m128 r1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ct + t + 4)));
                    const __m128 r2 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ct + t + 8)));
                    const __m128 o0 = _mm_shuffle_ps(r0, r0, _MM_SHUFFLE(3, 1, 2, 0));    // a0 c0 b0 a1
                    const __m128 m1 = _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(0, 0, 2, 2));    // a2 a2 c2 c2
                    const __m128 o1 = _mm_shuffle_ps(r1, m1, _MM_SHUFFLE(2, 0, 0, 1));    // c1 b1 a2 c2
                    const __m128 m2 = _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(1, 1, 3, 3));    // b2 b2 a3 a3
                    const __m128 o2 = _mm_shuffle_ps(m2, r2, _MM_SHUFFLE(2, 3, 2, 0));    // b2 a3 c3 b3
                    uint32_t* o = capOut + t;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_add_epi32(_mm_castps_si128(o0), b4));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4), _mm_add_epi32(_mm_castps_si128(o1), b4));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_add_epi32(_mm_castps_si128(o2), b4));
                }
#endif
                for (; t < capIndices; t += 3) {
                    capOut[t] = base + ct[t];
                    capOut[t + 1] = base + ct[t + 2];
                    capOut[t + 2] = base + ct[t + 1];
                }
            }
            const uint32_t skin = static_cast<uint32_t>(skinCount);
            m.subMeshes = {{0, skin}, {skin, static_cast<uint32_t>(m.indices.size()) - skin}};
            m.bounds = m.vertices.empty() ? Bounds{} : Bounds::FromMinMax(l, h);
            // Everything at one point: nothing to show or to cut again.
            if (m.bounds.extents == Vector3::Zero()) continue;
            (side == 0 ? result.negative : result.positive) = std::move(piece_[side]);
        }
        return result;
    }

    SliceScratch& s_;
    const MeshVertex* verts_;
    size_t vertexCount_;
    const uint32_t* indices_;
    Vector3 n_;
    float dist_;
    float eps_;
    uint32_t strict_[2] = {0, 0};
    bool plain_ = true;  // no vertex on the plane
    size_t used_[2][2] = {{0, 0}, {0, 0}};  // [side][group]: indices written
    std::shared_ptr<Mesh> piece_[2];
    size_t extraCount_[2] = {0, 0};  // of SliceScratch::extras in use
    MeshVertex* extraOut_[2] = {nullptr, nullptr};  // where the extras are (see PlaceExtras)
    Vector3 splitLo_, splitHi_;  // bounds of the split vertices
    size_t pointCount_ = 0;          // cap points numbered so far
};

// Cut tolerance: 1e-5 of the mesh's size, and never below what float coordinates that far from
// the origin can resolve.
float Tolerance(const Mesh& mesh) {
    Bounds b = mesh.bounds;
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
    if (!(length > 1e-5f) || !(length <= FLT_MAX) || !std::isfinite(plane.distance)) return {};

    SliceScratch& s = LocalScratch();
    s.ranges.clear();
    const size_t indexCount = mesh.indices.size();
    if (mesh.subMeshes.empty()) {
        s.ranges.push_back({0, static_cast<uint32_t>(indexCount - indexCount % 3), 0});
    } else {
        for (size_t k = 0; k < mesh.subMeshes.size(); ++k) {
            const size_t start = std::min<size_t>(mesh.subMeshes[k].indexStart, indexCount);
            size_t count = std::min<size_t>(mesh.subMeshes[k].indexCount, indexCount - start);
            count -= count % 3;
            if (count > 0)
                s.ranges.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(count), k == 1 ? 1u : 0u});
        }
    }
    if (s.ranges.empty()) return {};
    const Vector3 normal = plane.normal / length;
    return Cutter(s, mesh, normal, plane.distance / length, Tolerance(mesh)).Run();
}

float MeshSlicer::Volume(const Mesh& mesh) {
    const size_t n = mesh.vertices.size();
    double sum = 0.0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const Vector3& a = mesh.vertices[i0].position;
        const Vector3& b = mesh.vertices[i1].position;
        const Vector3& c = mesh.vertices[i2].position;
        const double cx = static_cast<double>(b.y) * c.z - static_cast<double>(b.z) * c.y;
        const double cy = static_cast<double>(b.z) * c.x - static_cast<double>(b.x) * c.z;
        const double cz = static_cast<double>(b.x) * c.y - static_cast<double>(b.y) * c.x;
        sum += a.x * cx + a.y * cy + a.z * cz;
    }
    return static_cast<float>(sum / 6.0);
}

float MeshSlicer::CapArea(const Mesh& mesh) {
    if (mesh.subMeshes.size() < 2) return 0.0f;
    const size_t n = mesh.vertices.size();
    const size_t start = std::min<size_t>(mesh.subMeshes[1].indexStart, mesh.indices.size());
    const size_t end = std::min<size_t>(start + mesh.subMeshes[1].indexCount, mesh.indices.size());
    double sum = 0.0;
    for (size_t t = start; t + 3 <= end; t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const Vector3& a = mesh.vertices[i0].position;
        const Vector3 c = Vector3::Cross(mesh.vertices[i1].position - a, mesh.vertices[i2].position - a);
        sum += 0.5 * static_cast<double>(c.Magnitude());
    }
    return static_cast<float>(sum);
}

bool MeshSlicer::IsClosed(const Mesh& mesh, float weldEps) {
    const size_t n = mesh.vertices.size();
    if (n == 0 || mesh.indices.size() < 3) return false;
    Vector3 lo = mesh.vertices[0].position, hi = lo;
    for (const MeshVertex& v : mesh.vertices) {
        if (!(std::fabs(v.position.x) <= FLT_MAX && std::fabs(v.position.y) <= FLT_MAX &&
              std::fabs(v.position.z) <= FLT_MAX))
            return false;
        lo = Vector3::Min(lo, v.position);
        hi = Vector3::Max(hi, v.position);
    }
    const float eps = std::max(weldEps, 0.0f);
    const float size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    PointWelder welder;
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
            const uint64_t key = a < b ? (static_cast<uint64_t>(a) << 32 | b) : (static_cast<uint64_t>(b) << 32 | a);
            edges.push_back({key, a < b ? 0u : 1u});
        }
    }
    if (edges.empty()) return false;
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size(); i += 2) {
        if (i + 1 >= edges.size() || edges[i].first != edges[i + 1].first) return false;
        if (edges[i].second != 0 || edges[i + 1].second != 1) return false;
        if (i + 2 < edges.size() && edges[i + 2].first == edges[i].first) return false;
    }
    return true;
}

}  // namespace platform
