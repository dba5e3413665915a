/*
 * Turns a cut's outline segments into cap triangles, in stages that hand their results on through
 * the shared scratch s_. Projection fills the plane coordinates px and py, tracing reads them to
 * write loopPoints and loops, and classification settles each loop's direction and parent before
 * the fan or the ear clipper runs. The order is fixed, since each stage reads what the one before
 * it wrote. Triangles hold outline point ids until a final renumbering turns them into cap vertex
 * numbers.
 */
#include "platform/slicing/CapBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/slicing/CapFan.h"
#include "platform/slicing/EarClipper.h"
#include "platform/slicing/SliceKernels.h"

namespace platform::slicing {

void CapBuilder::Build() {
    s_.capTris.clear();
    s_.capPoints.clear();
    // Cleared before the early returns, so a cut without a cap leaves a zero extent rather than
    // the previous cut's.
    s_.capMinU = s_.capMaxU = s_.capMinV = s_.capMaxV = 0.0;
    if (s_.segments.empty()) return;
    Project();
    TraceLoops();
    if (s_.loops.empty()) return;
    Classify();
    CapFan fan(s_, noise_, simd_);
    // The usual section, one ring that fans: the fan numbers the cap's vertices itself.
    const bool oneRing = s_.loops.size() == 1 && !s_.loops[0].flat && s_.loops[0].outer;
    // Returning here also skips NumberCapVertices, which would misread the fan's finished vertex
    // numbers as point ids.
    if (oneRing && fan.Run(0, true)) return;
    s_.pointCount.resize(points_.size());
    EarClipper clipper(s_, noise_);
    for (uint32_t i = 0; i < s_.loops.size(); ++i) {
        if (s_.loops[i].flat)
            clipper.TriangulateFlat(s_.loops[i]);
        else if (s_.loops[i].outer && (oneRing || !fan.Run(i, false)))  // one ring that did not fan
            clipper.Triangulate(i);
    }
    NumberCapVertices();
}

// Crossing the normal with the axis it leans on least keeps the product well away from zero
// length. For n = (0, 1, 0) the x axis is chosen, giving u = (0, 0, 1) and v = (1, 0, 0). There
// must be at least one point, as the first serves as the origin.
void CapBuilder::Project() {
    const Vector3 n = normal_;
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    const Vector3 axis = (ax <= ay && ax <= az) ? Vector3{1, 0, 0} : (ay <= az ? Vector3{0, 1, 0} : Vector3{0, 0, 1});
    const Vector3 u = Vector3::Cross(axis, n).Normalized();
    const Vector3 v = Vector3::Cross(n, u);
    const uint32_t count = static_cast<uint32_t>(points_.size());
    const Vector3 origin = points_[0];
    s_.px.resize(count);
    s_.py.resize(count);
    uint32_t id = 0;
#if ORCHARD_SLICER_X86
    if (simd_ >= SimdPath::Sse2) id = sse2::Project(points_.data(), count, origin, u, v, s_.px.data(), s_.py.data());
#endif
    // Finishes the points the SSE2 kernel left over, or does all of them when it did not run.
    for (; id < count; ++id) {
        const Vector3& p = points_[id];
        const double dx = static_cast<double>(p.x) - origin.x, dy = static_cast<double>(p.y) - origin.y,
                     dz = static_cast<double>(p.z) - origin.z;
        s_.px[id] = dx * u.x + dy * u.y + dz * u.z;
        s_.py[id] = dx * v.x + dy * v.y + dz * v.z;
    }
}

void CapBuilder::TraceLoops() {
    const uint32_t count = static_cast<uint32_t>(points_.size());
    const uint32_t segments = static_cast<uint32_t>(s_.segments.size());
    s_.loops.clear();
    if (TraceSimpleLoops()) return;
    s_.loops.clear();
    // Trace appends to loopPoints, so leftovers have to go first; the simple walk overwrites them
    // instead.
    s_.loopPoints.clear();
    s_.outStart.assign(count + 1, 0);
    // Counting sort of the segments by start point. With three points and segments leaving 0, 2
    // and 0, the counts {0, 2, 0, 1} add up to {0, 2, 2, 3}: point 0 owns slots 0 and 1, point 1
    // none, point 2 slot 2.
    for (const CapSegment& sg : s_.segments) ++s_.outStart[sg.a + 1];
    for (uint32_t p = 0; p < count; ++p) s_.outStart[p + 1] += s_.outStart[p];
    // A separate write cursor per point, so outStart keeps the slot ranges Trace looks up.
    s_.outFill.assign(s_.outStart.begin(), s_.outStart.end() - 1);
    s_.outFrom.resize(segments);
    s_.outTarget.resize(segments);
    for (const CapSegment& sg : s_.segments) {
        const uint32_t k = s_.outFill[sg.a]++;
        s_.outFrom[k] = sg.a;
        s_.outTarget[k] = sg.b;
    }
    s_.used.assign(segments, 0);
    for (uint32_t first = 0; first < segments; ++first)
        if (!s_.used[first]) Trace(first);
}

bool CapBuilder::TraceSimpleLoops() {
    uint32_t* next = s_.outlineNext.data();
    // Links that already exist are used as they are. Either way the walk below consumes them,
    // resetting each one it follows to kInvalid.
    if (!s_.outlineLinked) {
        s_.outlineNext.assign(points_.size(), kInvalid);
        next = s_.outlineNext.data();
        for (const CapSegment& sg : s_.segments) {
            if (next[sg.a] != kInvalid) return false;
            next[sg.a] = sg.b;
        }
    }
    // Each step of a walk uses up one segment: the walks fit in one slot per segment, and
    // they are done when every segment is used. What the slots held before is overwritten, so
    // only growing them fills anything.
    const size_t segments = s_.segments.size();
    s_.loopPoints.resize(segments);
    uint32_t* const walk = s_.loopPoints.data();
    const double* px = s_.px.data();
    const double* py = s_.py.data();
    size_t used = 0, kept = 0;
    for (const CapSegment& sg : s_.segments) {
        if (used == segments) break;
        if (next[sg.a] == kInvalid) continue;  // walked already
        const size_t begin = kept;
        uint32_t at = sg.a;
        // The area and perimeter go along with the walk, edge by edge (as AddLoop sums them).
        double twiceArea = 0.0, perimeter = 0.0;
        // Stops at a point with no link left. Segments 0-1, 1-2, 2-0 store 0, 1, 2 and end back at
        // 0, a closed loop; a lone 3-4 ends at 4, not at its start, and is dropped.
        while (next[at] != kInvalid) {
            walk[kept++] = at;
            const uint32_t to = next[at];
            next[at] = kInvalid;
            twiceArea += px[at] * py[to] - px[to] * py[at];
            perimeter += std::fabs(px[to] - px[at]) + std::fabs(py[to] - py[at]);
            at = to;
        }
        // Dropped walks count too, because their segments are spent; rewinding kept lets the next
        // walk overwrite their slots.
        used += kept - begin;
        if (at != sg.a || !KeepLoop(begin, kept - begin, twiceArea, perimeter)) kept = begin;  // an open chain
    }
    s_.loopPoints.resize(kept);
    return true;
}

void CapBuilder::Trace(uint32_t first) {
    std::vector<uint32_t>& path = s_.path;
    path.clear();
    s_.used[first] = 1;
    path.push_back(s_.outFrom[first]);
    uint32_t e = first;
    for (;;) {
        const uint32_t at = s_.outTarget[e];
        const uint32_t begin = s_.outStart[at], end = s_.outStart[at + 1];
        uint32_t next = kInvalid;
        if (end - begin == 1) {
            // The first segment is marked used but stays eligible, since choosing it again is what
            // closes the walk.
            if (!s_.used[begin] || begin == first) next = begin;
        } else {
            const double dx = s_.px[at] - s_.px[s_.outFrom[e]], dy = s_.py[at] - s_.py[s_.outFrom[e]];
            double bestTurn = -std::numeric_limits<double>::infinity();
            for (uint32_t k = begin; k < end; ++k) {
                if (s_.used[k] && k != first) continue;
                const double ox = s_.px[s_.outTarget[k]] - s_.px[at], oy = s_.py[s_.outTarget[k]] - s_.py[at];
                // Signed angle from the arriving to the leaving direction, left positive. Arriving
                // along +u, a segment towards +v scores pi/2 and one towards -v scores -pi/2, so
                // the first wins.
                const double turn = std::atan2(dx * oy - dy * ox, dx * ox + dy * oy);
                if (turn > bestTurn) {
                    bestTurn = turn;
                    next = k;
                }
            }
        }
        // An abandoned path keeps its segments marked used, so TraceLoops does not start from them
        // again.
        if (next == kInvalid) return;
        // Closing is judged by segment, not by point: a walk may pass through its starting point
        // and go on where several segments leave it.
        if (next == first) break;
        s_.used[next] = 1;
        path.push_back(at);
        e = next;
    }
    const size_t begin = s_.loopPoints.size();
    s_.loopPoints.insert(s_.loopPoints.end(), path.begin(), path.end());
    AddLoop(begin);
}

void CapBuilder::AddLoop(size_t begin) {
    const uint32_t* path = s_.loopPoints.data() + begin;
    const size_t count = s_.loopPoints.size() - begin;
    double twiceArea = 0.0, perimeter = 0.0;
    // Here j trails i and begins at the last point, so the closing edge is summed as well.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const double xi = s_.px[path[i]], yi = s_.py[path[i]], xj = s_.px[path[j]], yj = s_.py[path[j]];
        twiceArea += xj * yi - xi * yj;
        perimeter += std::fabs(xi - xj) + std::fabs(yi - yj);
    }
    if (!KeepLoop(begin, count, twiceArea, perimeter)) s_.loopPoints.resize(begin);
}

bool CapBuilder::KeepLoop(size_t begin, size_t count, double twiceArea, double perimeter) {
    if (count < 3) return false;
    // With noise 0.001, a 1 by 0.001 strip has area 0.001 against an allowance of 0.002002 and is
    // flat; a 1 by 0.01 strip has 0.01 against 0.00202 and is not. Parent -1 means no ring found.
    s_.loops.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(count), 0.5 * twiceArea, -1, false, false,
                        std::fabs(0.5 * twiceArea) <= noise_ * perimeter});
    return true;
}

bool CapBuilder::Contains(const Loop& loop, double x, double y) const {
    bool inside = false;
    const uint32_t* pts = &s_.loopPoints[loop.start];
    for (uint32_t i = 0, j = loop.count - 1; i < loop.count; j = i++) {
        const double xi = s_.px[pts[i]], yi = s_.py[pts[i]], xj = s_.px[pts[j]], yj = s_.py[pts[j]];
        // Even-odd count of the edges crossed to the right of the point. The strict comparison on
        // both ends counts a vertex at exactly height y once and rules out horizontal edges, so
        // the division cannot be by zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

void CapBuilder::Classify() {
    double total = 0.0;
    for (const Loop& loop : s_.loops)
        if (!loop.flat) total += loop.area;
    const bool flip = total < 0.0;
    for (Loop& loop : s_.loops) {
        if (loop.flat) continue;
        if (flip) {
            // Only the sign and the flag change; the points in loopPoints stay in their traced
            // order.
            loop.area = -loop.area;
            loop.reversed = true;
        }
        loop.outer = loop.area > 0.0;
    }
    const uint32_t count = static_cast<uint32_t>(s_.loops.size());
    // Each hole and ring pair gets a fresh stamp number, so marks from earlier pairs need no
    // clearing.
    s_.stamp.assign(points_.size(), 0);
    uint32_t stamp = 0;
    for (uint32_t h = 0; h < count; ++h) {
        Loop& hole = s_.loops[h];
        if (hole.flat || hole.outer) continue;
        double best = 0.0;
        for (uint32_t o = 0; o < count; ++o) {
            const Loop& ring = s_.loops[o];
            // A hole's area is negative here, so this skips rings no larger than the hole; the
            // next test skips those no smaller than the best ring so far.
            if (ring.flat || !ring.outer || ring.area <= -hole.area) continue;
            if (hole.parent >= 0 && ring.area >= best) continue;
            // Probe with a hole point that is not on the ring: a hole may touch its ring.
            ++stamp;
            for (uint32_t i = 0; i < ring.count; ++i) s_.stamp[s_.loopPoints[ring.start + i]] = stamp;
            uint32_t i = 0;
            while (i < hole.count && s_.stamp[s_.loopPoints[hole.start + i]] == stamp) ++i;
            double x, y;
            if (i < hole.count) {
                x = s_.px[s_.loopPoints[hole.start + i]];
                y = s_.py[s_.loopPoints[hole.start + i]];
            } else {
                // Every hole point lies on the ring, so the middle of the hole's first edge is the
                // probe.
                const uint32_t p0 = s_.loopPoints[hole.start], p1 = s_.loopPoints[hole.start + 1];
                x = 0.5 * (s_.px[p0] + s_.px[p1]);
                y = 0.5 * (s_.py[p0] + s_.py[p1]);
            }
            if (Contains(ring, x, y)) {
                hole.parent = static_cast<int32_t>(o);
                best = ring.area;
            }
        }
    }
    // Runs after all parents are found, so a hole promoted to a ring cannot become another hole's
    // parent.
    for (Loop& loop : s_.loops)
        if (!loop.flat && !loop.outer && loop.parent < 0) {
            loop.outer = true;
            loop.reversed = !loop.reversed;
            loop.area = -loop.area;
        }
}

// Numbers are given in order of first use: triangles 7, 2, 5 and 7, 5, 9 make capPoints 7, 2, 5, 9
// and become 0, 1, 2 and 0, 2, 3.
void CapBuilder::NumberCapVertices() {
    double minU = std::numeric_limits<double>::infinity(), maxU = -minU, minV = minU, maxV = -minU;
    if (!s_.capTris.empty()) {
        s_.capVertex.assign(points_.size(), kInvalid);
        for (uint32_t& id : s_.capTris) {
            uint32_t& v = s_.capVertex[id];
            if (v == kInvalid) {
                v = static_cast<uint32_t>(s_.capPoints.size());
                s_.capPoints.push_back(id);
                minU = std::min(minU, s_.px[id]);
                maxU = std::max(maxU, s_.px[id]);
                minV = std::min(minV, s_.py[id]);
                maxV = std::max(maxV, s_.py[id]);
            }
            id = v;
        }
    }
    s_.capMinU = minU, s_.capMaxU = maxU, s_.capMinV = minV, s_.capMaxV = maxV;
}

}  // namespace platform::slicing
