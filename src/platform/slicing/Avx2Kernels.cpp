#include "platform/slicing/SimdDispatch.h"

#if ORCHARD_SLICER_X86

#include <immintrin.h>

#include <cfloat>
#include <cstddef>

#include "platform/slicing/SliceKernels.h"

// The file is built for baseline x86-64 like the rest of the program: each kernel asks for
// AVX2 by its own target attribute, so nothing else here (inline functions from headers in
// particular) uses AVX2, and the program still runs on a CPU without it. SimdDispatch only
// picks these kernels where the CPU has AVX2.

namespace platform::slicing::avx2 {
namespace {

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

// Each lane's rank among the set lanes of an eight-lane mask.
__attribute__((target("avx2"))) __m256i LaneRanksOf(unsigned mask) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kLaneRanks.rank[mask])));
}

// The top bit of each of 24 words, in order.
__attribute__((target("avx2"))) uint32_t TopBits(__m256i a, __m256i b, __m256i c) {
    return static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(a))) |
           static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(b))) << 8 |
           static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(c))) << 16;
}

// Writes 12 codes (eight, then four) as a piece's indices; returns the new write head.
__attribute__((target("avx2"))) uint32_t* Store12(uint32_t* w, __m256i a, __m128i b) {
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(kIndexMask));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), _mm256_and_si256(a, mask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_and_si128(b, _mm256_castsi256_si128(mask)));
    return w + 12;
}
// The same for four codes, then eight.
__attribute__((target("avx2"))) uint32_t* Store12(uint32_t* w, __m128i a, __m256i b) {
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(kIndexMask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_and_si128(a, _mm256_castsi256_si128(mask)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 4), _mm256_and_si256(b, mask));
    return w + 12;
}

// Writes 24 codes as a piece's indices.
__attribute__((target("avx2"))) void Store24(uint32_t* w, __m256i a, __m256i b, __m256i c) {
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(kIndexMask));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), _mm256_and_si256(a, mask));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 8), _mm256_and_si256(b, mask));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 16), _mm256_and_si256(c, mask));
}

}  // namespace

// Each lane's rank among its side's lanes comes from a table by the block's mask of negative
// lanes (the positive ones are the rest), which takes fewer shuffles than adding up the lanes
// in registers. A block with a vertex on the plane goes one vertex at a time.
__attribute__((target("avx2,popcnt"))) size_t Classify(ClassifyState& c, size_t n) {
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

// The 24 codes of a block are gathered at once, and a block wholly on one side (most blocks:
// the sides run in long stretches along the index order) is written with three stores. Mixed
// blocks go triangle by triangle on the gathered codes, except that each half (four triangles,
// twelve codes) lying on one side still goes over with two stores.
__attribute__((target("avx2"))) const uint32_t* SortWhole(const uint32_t* first, const uint32_t* end,
                                                          const uint32_t* code, size_t vertexCount, WriteHeads& heads) {
    WriteHeads h = heads;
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
    heads = h;
    return ip;
}

__attribute__((target("avx2"))) size_t RemapSegments(CapSegment* segments, size_t count, const uint32_t* remap) {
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

// The rays ahead must be inside the angle, so the loop runs while k + 4 < n - 1.
__attribute__((target("avx2"))) uint32_t Sweep(const double* u, const double* v, uint32_t k, uint32_t n,
                                               const double apex[2], const double first[2], const double last[2],
                                               bool& missed) {
    const __m256d ox = _mm256_set1_pd(apex[0]), oy = _mm256_set1_pd(apex[1]), zero = _mm256_setzero_pd();
    const __m256d fx = _mm256_set1_pd(first[0]), fy = _mm256_set1_pd(first[1]);
    const __m256d lx = _mm256_set1_pd(last[0]), ly = _mm256_set1_pd(last[1]), rounding = _mm256_set1_pd(1e-10);
    __m256d miss = zero;
    for (; k + 5 < n; k += 4) {
        const __m256d bx = _mm256_sub_pd(_mm256_loadu_pd(u + k), ox), by = _mm256_sub_pd(_mm256_loadu_pd(v + k), oy);
        const __m256d cx = _mm256_sub_pd(_mm256_loadu_pd(u + k + 1), ox);
        const __m256d cy = _mm256_sub_pd(_mm256_loadu_pd(v + k + 1), oy);
        const __m256d ob = _mm256_add_pd(_mm256_mul_pd(bx, bx), _mm256_mul_pd(by, by));
        const __m256d oc = _mm256_add_pd(_mm256_mul_pd(cx, cx), _mm256_mul_pd(cy, cy));
        const __m256d beforeFirst = _mm256_sub_pd(_mm256_mul_pd(fx, cy), _mm256_mul_pd(fy, cx));
        const __m256d pastLast = _mm256_sub_pd(_mm256_mul_pd(cx, ly), _mm256_mul_pd(cy, lx));
        const __m256d cross = _mm256_sub_pd(_mm256_mul_pd(bx, cy), _mm256_mul_pd(by, cx));
        const __m256d straight =
            _mm256_cmp_pd(_mm256_mul_pd(cross, cross), _mm256_mul_pd(rounding, _mm256_mul_pd(ob, oc)), _CMP_NGT_UQ);
        miss = _mm256_or_pd(miss, _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(beforeFirst, zero, _CMP_LT_OQ),
                                                            _mm256_cmp_pd(pastLast, zero, _CMP_LT_OQ)),
                                               _mm256_or_pd(_mm256_cmp_pd(cross, zero, _CMP_NGT_UQ), straight)));
    }
    missed |= _mm256_movemask_pd(miss) != 0;
    return k;
}

}  // namespace platform::slicing::avx2

#endif
