#include "platform/slicing/OutlineWelder.h"

#include <algorithm>
#include <vector>

#include "platform/slicing/SliceKernels.h"

namespace platform::slicing {

void OutlineWelder::Run() {
    ResolvePlaneEdges();
    s_.outlineLinked = false;
    if (s_.points.empty()) return;
    if (cut_.plain && LinkOutline()) return;
    WeldLooseEnds();
}

void OutlineWelder::ResolvePlaneEdges() {
    std::vector<PlaneEdge>& edges = s_.planeEdges;
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(),
              [](const PlaneEdge& a, const PlaneEdge& b) { return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi; });
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        int32_t sum = 0;
        while (j < edges.size() && edges[j].lo == edges[i].lo && edges[j].hi == edges[i].hi) sum += edges[j++].weight;
        for (int32_t c = 0; c < sum / 2; ++c) s_.segments.push_back({edges[i].lo, edges[i].hi});
        for (int32_t c = 0; c < -sum / 2; ++c) s_.segments.push_back({edges[i].hi, edges[i].lo});
        i = j;
    }
}

void OutlineWelder::WeldLooseEnds() {
    const uint32_t count = static_cast<uint32_t>(s_.points.size());
    // A point's leaving segments less its reaching ones: not zero at a loose end.
    s_.degree.assign(count, 0);
    for (const CapSegment& sg : s_.segments) {
        ++s_.degree[sg.a];
        --s_.degree[sg.b];
    }
    bool moved = false;
    for (uint32_t k = 0; k < s_.splitCount; ++k) {
        const uint32_t p = cut_.plain ? k : s_.splits[k].vertex.cap;
        if (s_.degree[p] == 0) [[likely]]
            continue;
        const SplitVertex sv = cut_.VertexOf(k);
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
        cut_.extraOut[0][sv.neg - cut_.strict[0]].position = s_.points[to];
        cut_.extraOut[1][sv.pos - cut_.strict[1]].position = s_.points[to];
    }
    if (!moved) return;
    // Segments move to the merged points; one whose ends merged goes.
    CapSegment* segments = s_.segments.data();
    const uint32_t* remap = s_.remap.data();
    const size_t segmentCount = s_.segments.size();
    size_t k = 0, kept = 0;
#if ORCHARD_SLICER_X86
    if (cut_.simd >= SimdPath::Avx2) k = kept = avx2::RemapSegments(segments, segmentCount, remap);
#endif
    for (; k < segmentCount; ++k) {
        const CapSegment m{remap[segments[k].a], remap[segments[k].b]};
        if (m.a != m.b) segments[kept++] = m;
    }
    s_.segments.resize(kept);
}

bool OutlineWelder::LinkOutline() {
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
#if ORCHARD_SLICER_X86
    if (cut_.simd >= SimdPath::Sse2) p = sse2::FindLooseEnds(next, into, count, loose, looseCount, kMaxLoose);
    if (p == kInvalid) return false;
#endif
    for (; p < count; ++p) {
        if ((next[p] == kInvalid) == (into[p] == kInvalid)) continue;
        if (looseCount == kMaxLoose) return false;
        loose[looseCount++] = p;
    }
    // Each loose end joins the first loose end before it within the weld distance that joined
    // none itself.
    const float weldEps = cut_.WeldEps(), weld2 = weldEps * weldEps;
    uint32_t target[kMaxLoose];
    for (uint32_t i = 0; i < looseCount; ++i) {
        target[i] = loose[i];
        for (uint32_t j = 0; j < i; ++j)
            if (target[j] == loose[j] && (s_.points[loose[j]] - s_.points[loose[i]]).SqrMagnitude() <= weld2) {
                target[i] = loose[j];
                break;
            }
    }
    // A loose end's segment moves to its target, which must not have one that way already. The
    // moves go one at a time, each leaving the links whole; one that cannot go undoes the ones
    // before it.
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
        cut_.extraOut[0][from].position = s_.points[to];
        cut_.extraOut[1][from].position = s_.points[to];
    }
    s_.outlineLinked = true;
    return true;
}

}  // namespace platform::slicing
