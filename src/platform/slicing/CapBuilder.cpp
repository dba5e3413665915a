#include "platform/slicing/CapBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ORCHARD_CAP_AVX2 1
#endif

namespace platform::slicing {
namespace {

double Cross(const EarNode& o, const EarNode& a, const EarNode& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool SamePlace(const EarNode& a, const EarNode& b) { return a.x == b.x && a.y == b.y; }

#if defined(ORCHARD_CAP_AVX2)
// The fan's sweep check (see CapBuilder::Fan) four rays at a time, from ray k for as long as the
// rays ahead are inside the angle (k + 4 < n - 1), each lane worked out as the scalar check
// works it out. Returns where it stopped; `missed` says a ray failed.
__attribute__((target("avx2"))) uint32_t SweepFourAtATime(const double* u, const double* v, uint32_t k, uint32_t n,
                                                          const double apex[2], const double first[2],
                                                          const double last[2], bool& missed) {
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
        const __m256d turn = _mm256_sub_pd(_mm256_mul_pd(bx, cy), _mm256_mul_pd(by, cx));
        const __m256d straight =
            _mm256_cmp_pd(_mm256_mul_pd(turn, turn), _mm256_mul_pd(rounding, _mm256_mul_pd(ob, oc)), _CMP_NGT_UQ);
        miss = _mm256_or_pd(miss, _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(beforeFirst, zero, _CMP_LT_OQ),
                                                            _mm256_cmp_pd(pastLast, zero, _CMP_LT_OQ)),
                                               _mm256_or_pd(_mm256_cmp_pd(turn, zero, _CMP_NGT_UQ), straight)));
    }
    missed = _mm256_movemask_pd(miss) != 0;
    return k;
}
#endif

}  // namespace

void CapBuilder::Build() {
    s_.capTris.clear();
    s_.capPoints.clear();
    s_.capMinU = s_.capMaxU = s_.capMinV = s_.capMaxV = 0.0;
    if (s_.segments.empty()) return;
    Project();
    TraceLoops();
    if (s_.loops.empty()) return;
    Classify();
    // The usual section, one ring that fans: the fan numbers the cap's vertices itself.
    const bool oneRing = s_.loops.size() == 1 && !s_.loops[0].flat && s_.loops[0].outer;
    if (oneRing && Fan(0, true)) return;
    s_.pointCount.resize(points_.size());
    for (uint32_t i = 0; i < s_.loops.size(); ++i) {
        if (s_.loops[i].flat)
            TriangulateFlat(s_.loops[i]);
        else if (s_.loops[i].outer && (oneRing || !Fan(i, false)))  // one ring that did not fan
            Triangulate(i);
    }
    NumberCapVertices();
}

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
#if defined(__SSE2__)
    {
        // Two points at a time, each lane worked out as the loop below works it out.
        static_assert(sizeof(Vector3) == 3 * sizeof(float));
        const __m128d ox = _mm_set1_pd(origin.x), oy = _mm_set1_pd(origin.y), oz = _mm_set1_pd(origin.z);
        const __m128d ux = _mm_set1_pd(u.x), uy = _mm_set1_pd(u.y), uz = _mm_set1_pd(u.z);
        const __m128d vx = _mm_set1_pd(v.x), vy = _mm_set1_pd(v.y), vz = _mm_set1_pd(v.z);
        const float* f = &points_[0].x;
        for (; id + 2 <= count; id += 2) {
            // x0 y0 z0 x1, then y1 z1 (read as two floats from where the pair ends).
            const __m128 a = _mm_loadu_ps(f + 3 * id);
            const __m128 b = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + 3 * id + 4)));
            const __m128 xs = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 0));  // x0 x1
            const __m128 yz = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));  // y0 z0 y1 z1
            const __m128d dx = _mm_sub_pd(_mm_cvtps_pd(xs), ox);
            const __m128d dy = _mm_sub_pd(_mm_cvtps_pd(_mm_shuffle_ps(yz, yz, _MM_SHUFFLE(2, 2, 2, 0))), oy);
            const __m128d dz = _mm_sub_pd(_mm_cvtps_pd(_mm_shuffle_ps(yz, yz, _MM_SHUFFLE(3, 3, 3, 1))), oz);
            _mm_storeu_pd(s_.px.data() + id,
                          _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, ux), _mm_mul_pd(dy, uy)), _mm_mul_pd(dz, uz)));
            _mm_storeu_pd(s_.py.data() + id,
                          _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, vx), _mm_mul_pd(dy, vy)), _mm_mul_pd(dz, vz)));
        }
    }
#endif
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
    s_.loopPoints.clear();
    s_.outStart.assign(count + 1, 0);
    for (const CapSegment& sg : s_.segments) ++s_.outStart[sg.a + 1];
    for (uint32_t p = 0; p < count; ++p) s_.outStart[p + 1] += s_.outStart[p];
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
        while (next[at] != kInvalid) {
            walk[kept++] = at;
            const uint32_t to = next[at];
            next[at] = kInvalid;
            twiceArea += px[at] * py[to] - px[to] * py[at];
            perimeter += std::fabs(px[to] - px[at]) + std::fabs(py[to] - py[at]);
            at = to;
        }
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
            if (!s_.used[begin] || begin == first) next = begin;
        } else {
            const double dx = s_.px[at] - s_.px[s_.outFrom[e]], dy = s_.py[at] - s_.py[s_.outFrom[e]];
            double bestTurn = -std::numeric_limits<double>::infinity();
            for (uint32_t k = begin; k < end; ++k) {
                if (s_.used[k] && k != first) continue;
                const double ox = s_.px[s_.outTarget[k]] - s_.px[at], oy = s_.py[s_.outTarget[k]] - s_.py[at];
                const double turn = std::atan2(dx * oy - dy * ox, dx * ox + dy * oy);
                if (turn > bestTurn) {
                    bestTurn = turn;
                    next = k;
                }
            }
        }
        if (next == kInvalid) return;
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
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const double xi = s_.px[path[i]], yi = s_.py[path[i]], xj = s_.px[path[j]], yj = s_.py[path[j]];
        twiceArea += xj * yi - xi * yj;
        perimeter += std::fabs(xi - xj) + std::fabs(yi - yj);
    }
    if (!KeepLoop(begin, count, twiceArea, perimeter)) s_.loopPoints.resize(begin);
}

bool CapBuilder::KeepLoop(size_t begin, size_t count, double twiceArea, double perimeter) {
    if (count < 3) return false;
    s_.loops.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(count), 0.5 * twiceArea, -1, false, false,
                        std::fabs(0.5 * twiceArea) <= noise_ * perimeter});
    return true;
}

bool CapBuilder::Contains(const Loop& loop, double x, double y) const {
    bool inside = false;
    const uint32_t* pts = &s_.loopPoints[loop.start];
    for (uint32_t i = 0, j = loop.count - 1; i < loop.count; j = i++) {
        const double xi = s_.px[pts[i]], yi = s_.py[pts[i]], xj = s_.px[pts[j]], yj = s_.py[pts[j]];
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
            loop.area = -loop.area;
            loop.reversed = true;
        }
        loop.outer = loop.area > 0.0;
    }
    const uint32_t count = static_cast<uint32_t>(s_.loops.size());
    s_.stamp.assign(points_.size(), 0);
    uint32_t stamp = 0;
    for (uint32_t h = 0; h < count; ++h) {
        Loop& hole = s_.loops[h];
        if (hole.flat || hole.outer) continue;
        double best = 0.0;
        for (uint32_t o = 0; o < count; ++o) {
            const Loop& ring = s_.loops[o];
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
    for (Loop& loop : s_.loops)
        if (!loop.flat && !loop.outer && loop.parent < 0) {
            loop.outer = true;
            loop.reversed = !loop.reversed;
            loop.area = -loop.area;
        }
}

uint32_t CapBuilder::BuildRing(const Loop& loop, uint32_t& rightmost) {
    const uint32_t first = static_cast<uint32_t>(s_.nodes.size());
    const uint32_t* pts = &s_.loopPoints[loop.start];
    rightmost = first;
    for (uint32_t i = 0; i < loop.count; ++i) {
        const uint32_t id = pts[loop.reversed ? loop.count - 1 - i : i];
        const uint32_t self = first + i;
        s_.nodes.push_back({s_.px[id], s_.py[id], id, i == 0 ? first + loop.count - 1 : self - 1,
                            i + 1 == loop.count ? first : self + 1, false});
        if (s_.nodes[self].x > s_.nodes[rightmost].x) rightmost = self;
    }
    return first;
}

void CapBuilder::Triangulate(uint32_t outerIndex) {
    s_.nodes.clear();
    const Loop& outer = s_.loops[outerIndex];
    uint32_t rightmost = 0;
    const uint32_t start = BuildRing(outer, rightmost);
    s_.holes.clear();
    for (const Loop& loop : s_.loops)
        if (!loop.flat && !loop.outer && loop.parent == static_cast<int32_t>(outerIndex)) {
            BuildRing(loop, rightmost);
            s_.holes.push_back({s_.nodes[rightmost].x, rightmost});
        }
    double minX = s_.nodes[0].x, maxX = minX, minY = s_.nodes[0].y, maxY = minY;
    for (const EarNode& n : s_.nodes) {
        minX = std::min(minX, n.x), maxX = std::max(maxX, n.x);
        minY = std::min(minY, n.y), maxY = std::max(maxY, n.y);
    }
    bridgeTouch_ = std::max(noise_, 1e-6 * std::sqrt((maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY)));
    // Right to left, so a hole's bridge tends to land on the ring rather than on another
    // hole's bridge.
    std::sort(s_.holes.begin(), s_.holes.end(),
              [](const HoleRing& a, const HoleRing& b) { return a.maxX > b.maxX; });
    for (const HoleRing& hole : s_.holes) Join(FindBridge(hole.rightmost, start), hole.rightmost);
    // Nodes that share a point (bridge ends, points where a walk touches itself) get the
    // ear test's closer look.
    for (const EarNode& n : s_.nodes) s_.pointCount[n.point] = 0;
    for (const EarNode& n : s_.nodes) ++s_.pointCount[n.point];
    s_.twins.clear();
    for (uint32_t i = 0; i < s_.nodes.size(); ++i)
        if (s_.pointCount[s_.nodes[i].point] > 1) s_.twins.push_back(i);
    EarClip(start, outer.reversed);
}

bool CapBuilder::Fan(uint32_t outerIndex, bool numbered) {
    for (const Loop& loop : s_.loops)
        if (!loop.flat && !loop.outer && loop.parent == static_cast<int32_t>(outerIndex)) return false;
    const Loop& ring = s_.loops[outerIndex];
    const uint32_t n = ring.count;
    const bool flip = ring.reversed;
    const double* px = s_.px.data();
    const double* py = s_.py.data();
    // The ring's corners in winding order: a reversed ring is copied backwards once (into the
    // tracer's path, free once the loops are traced).
    const uint32_t* corners = &s_.loopPoints[ring.start];
    if (flip) {
        s_.path.resize(n);
        std::reverse_copy(corners, corners + n, s_.path.begin());
        corners = s_.path.data();
    }
    // The corners' plane coordinates in winding order, and after them the first two again, so
    // the apex search reads every edge straight through. Once the apex is known, the corners
    // before it follow too, and the checks from the apex read the ring in order as well.
    s_.ringU.resize(2 * static_cast<size_t>(n) + 2);
    s_.ringV.resize(2 * static_cast<size_t>(n) + 2);
    double* ringU = s_.ringU.data();
    double* ringV = s_.ringV.data();
    for (uint32_t j = 0; j < n; ++j) {
        ringU[j] = px[corners[j]];
        ringV[j] = py[corners[j]];
    }
    ringU[n] = ringU[0], ringU[n + 1] = ringU[1];
    ringV[n] = ringV[0], ringV[n + 1] = ringV[1];
    // How a corner turns, from the edges into and out of it (as Convex and Reflex). Edge j runs
    // from corner j to corner j + 1.
    const double noise2 = 8.0 * noise_ * noise_;
    struct Edge {
        double x, y, lengthSq;
    };
    auto edge = [&](uint32_t j) {
        const double x = ringU[j + 1] - ringU[j], y = ringV[j + 1] - ringV[j];
        return Edge{x, y, x * x + y * y};
    };
    // +1 for a left turn beyond rounding noise, -1 for a right one, 0 for none to speak of.
    auto turn = [&](const Edge& in, const Edge& out) {
        const double cross = in.x * out.y - in.y * out.x;
        const double cc = cross * cross;
        if (!(cc > 1e-10 * in.lengthSq * out.lengthSq && cc > noise2 * (in.lengthSq + out.lengthSq))) return 0;
        return cross > 0 ? 1 : -1;
    };
    // The apex: the first corner whose neighbours both turn left, so that no straight run of
    // outline points leads away from it, and that does not turn right itself. A corner in the
    // middle of a straight side will do: where the cut crosses quads along their diagonals (a
    // sphere's usual section), every other point is one. A window of three corners moves along
    // the ring, each edge and each corner worked out once.
    uint32_t apex = kInvalid;
    {
        const Edge in = edge(n - 1);
        Edge out = edge(0);
        int before = turn(edge(n - 2), in), here = turn(in, out);
        for (uint32_t i = 0; i < n; ++i) {
            const Edge next = edge(i + 1);
            const int after = turn(out, next);
            if (before > 0 && here >= 0 && after > 0) {
                apex = i;
                break;
            }
            before = here;
            here = after;
            out = next;
        }
    }
    if (apex == kInvalid) return false;
    std::copy(ringU, ringU + apex, ringU + n);
    std::copy(ringV, ringV + apex, ringV + n);
    // The ring from the apex on: its points (when the fan numbers them, vertex j is the ring's
    // j-th corner from the apex) and their plane coordinates.
    std::vector<uint32_t>& ids = numbered ? s_.capPoints : s_.ringPoints;
    ids.resize(n);
    std::copy(corners + apex, corners + n, ids.begin());
    std::copy(corners, corners + apex, ids.begin() + (n - apex));
    const double* u = ringU + apex;
    const double* v = ringV + apex;
    // Every ray from the apex within the apex's angle, each turning left from the one before
    // by more than rounding (as Convex: the sine of the turn above 1e-5, since points are
    // floats): the rays then sweep the angle once, and the fan covers the ring exactly, thin
    // triangles along a short edge included but no sliver along an edge that the apex sees
    // end-on. The last ray bounds the angle itself (and lies on the first one's line when the
    // apex sits on a straight side), so it only has to turn left.
    const double ox = u[0], oy = v[0];
    const double fx = u[1] - ox, fy = v[1] - oy, lx = u[n - 1] - ox, ly = v[n - 1] - oy;
    bool sweeps = true;
    uint32_t k = 1;
#if defined(ORCHARD_CAP_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        const double apexAt[2] = {ox, oy}, first[2] = {fx, fy}, last[2] = {lx, ly};
        bool missed = false;
        k = SweepFourAtATime(u, v, k, n, apexAt, first, last, missed);
        sweeps = !missed;
    }
#endif
#if defined(__SSE2__)
    {
        // Two rays at a time, each lane worked out as the loop below works it out.
        const __m128d vox = _mm_set1_pd(ox), voy = _mm_set1_pd(oy), zero = _mm_setzero_pd(), rounding = _mm_set1_pd(1e-10);
        const __m128d vfx = _mm_set1_pd(fx), vfy = _mm_set1_pd(fy), vlx = _mm_set1_pd(lx), vly = _mm_set1_pd(ly);
        __m128d miss = zero;
        for (; k + 3 < n; k += 2) {
            const __m128d bx = _mm_sub_pd(_mm_loadu_pd(u + k), vox), by = _mm_sub_pd(_mm_loadu_pd(v + k), voy);
            const __m128d cx = _mm_sub_pd(_mm_loadu_pd(u + k + 1), vox), cy = _mm_sub_pd(_mm_loadu_pd(v + k + 1), voy);
            const __m128d ob = _mm_add_pd(_mm_mul_pd(bx, bx), _mm_mul_pd(by, by));
            const __m128d oc = _mm_add_pd(_mm_mul_pd(cx, cx), _mm_mul_pd(cy, cy));
            const __m128d beforeFirst = _mm_sub_pd(_mm_mul_pd(vfx, cy), _mm_mul_pd(vfy, cx));
            const __m128d pastLast = _mm_sub_pd(_mm_mul_pd(cx, vly), _mm_mul_pd(cy, vlx));
            const __m128d turn = _mm_sub_pd(_mm_mul_pd(bx, cy), _mm_mul_pd(by, cx));
            const __m128d straight = _mm_cmpngt_pd(_mm_mul_pd(turn, turn), _mm_mul_pd(rounding, _mm_mul_pd(ob, oc)));
            miss = _mm_or_pd(miss, _mm_or_pd(_mm_or_pd(_mm_cmplt_pd(beforeFirst, zero), _mm_cmplt_pd(pastLast, zero)),
                                             _mm_or_pd(_mm_cmpngt_pd(turn, zero), straight)));
        }
        sweeps &= _mm_movemask_pd(miss) == 0;
    }
#endif
    for (; k + 1 < n; ++k) {
        const double bx = u[k] - ox, by = v[k] - oy, cx = u[k + 1] - ox, cy = v[k + 1] - oy;
        const double ob = bx * bx + by * by, oc = cx * cx + cy * cy;
        const double turn = bx * cy - by * cx;
        const bool within = k + 2 == n || (!(fx * cy - fy * cx < 0.0) & !(cx * ly - cy * lx < 0.0));
        sweeps &= within & (turn > 0.0) & (turn * turn > 1e-10 * ob * oc);
    }
    if (!sweeps) {
        if (numbered) s_.capPoints.clear();
        return false;
    }
    const size_t base = s_.capTris.size();
    s_.capTris.resize(base + 3 * static_cast<size_t>(n - 2));
    uint32_t* out = s_.capTris.data() + base;
    // A reversed ring's triangles are flipped back to the winding of its loop.
    const uint32_t second = flip ? 1 : 0, third = 1 - second;
    if (numbered) {
        uint32_t tri = 1;
#if defined(__SSE2__)
        {
            // Four triangles (twelve numbers) at a time: (0, tri + second, tri + third) and so on.
            const int s = static_cast<int>(second), t = static_cast<int>(third);
            __m128i a = _mm_setr_epi32(0, 1 + s, 1 + t, 0), b = _mm_setr_epi32(2 + s, 2 + t, 0, 3 + s);
            __m128i c = _mm_setr_epi32(3 + t, 0, 4 + s, 4 + t);
            const __m128i stepA = _mm_setr_epi32(0, 4, 4, 0), stepB = _mm_setr_epi32(4, 4, 0, 4);
            const __m128i stepC = _mm_setr_epi32(4, 0, 4, 4);
            for (; tri + 4 < n; tri += 4, out += 12) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), b);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), c);
                a = _mm_add_epi32(a, stepA);
                b = _mm_add_epi32(b, stepB);
                c = _mm_add_epi32(c, stepC);
            }
        }
#endif
        for (; tri + 1 < n; ++tri, out += 3) {
            out[0] = 0;
            out[1] = tri + second;
            out[2] = tri + third;
        }
        double minU = u[0], maxU = u[0], minV = v[0], maxV = v[0];
        uint32_t j = 1;
#if defined(__SSE2__)
        {
            __m128d lowU = _mm_set1_pd(minU), highU = lowU, lowV = _mm_set1_pd(minV), highV = lowV;
            for (; j + 2 <= n; j += 2) {
                const __m128d pu = _mm_loadu_pd(u + j), pv = _mm_loadu_pd(v + j);
                lowU = _mm_min_pd(lowU, pu), highU = _mm_max_pd(highU, pu);
                lowV = _mm_min_pd(lowV, pv), highV = _mm_max_pd(highV, pv);
            }
            minU = std::min(_mm_cvtsd_f64(lowU), _mm_cvtsd_f64(_mm_unpackhi_pd(lowU, lowU)));
            maxU = std::max(_mm_cvtsd_f64(highU), _mm_cvtsd_f64(_mm_unpackhi_pd(highU, highU)));
            minV = std::min(_mm_cvtsd_f64(lowV), _mm_cvtsd_f64(_mm_unpackhi_pd(lowV, lowV)));
            maxV = std::max(_mm_cvtsd_f64(highV), _mm_cvtsd_f64(_mm_unpackhi_pd(highV, highV)));
        }
#endif
        for (; j < n; ++j) {
            minU = std::min(minU, u[j]), maxU = std::max(maxU, u[j]);
            minV = std::min(minV, v[j]), maxV = std::max(maxV, v[j]);
        }
        s_.capMinU = minU, s_.capMaxU = maxU, s_.capMinV = minV, s_.capMaxV = maxV;
    } else {
        for (uint32_t tri = 1; tri + 1 < n; ++tri, out += 3) {
            out[0] = ids[0];
            out[1] = ids[tri + second];
            out[2] = ids[tri + third];
        }
    }
    return true;
}

void CapBuilder::TriangulateFlat(const Loop& loop) {
    s_.nodes.clear();
    s_.twins.clear();
    uint32_t rightmost = 0;
    EarClip(BuildRing(loop, rightmost), false);
}

bool CapBuilder::Convex(const EarNode& a, const EarNode& b, const EarNode& c) const {
    const double cross = Cross(a, b, c);
    if (cross <= 0) return false;
    const double ab = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double bc = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
    return cross * cross > 1e-10 * ab * bc && cross * cross > 8.0 * noise_ * noise_ * (ab + bc);
}

bool CapBuilder::IsSpike(uint32_t ib) const {
    const EarNode& b = s_.nodes[ib];
    const EarNode& a = s_.nodes[b.prev];
    const EarNode& c = s_.nodes[b.next];
    if ((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) >= 0) return false;
    return !Convex(a, b, c) && !Reflex(a, b, c);
}

bool CapBuilder::Reflex(const EarNode& a, const EarNode& b, const EarNode& c) const {
    const double cross = Cross(a, b, c);
    if (cross >= 0) return false;
    const double ab = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double bc = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
    return cross * cross > 1e-10 * ab * bc && cross * cross > 8.0 * noise_ * noise_ * (ab + bc);
}

bool CapBuilder::LocallyInside(uint32_t ia, const EarNode& b) const {
    const EarNode& a = s_.nodes[ia];
    const EarNode& prev = s_.nodes[a.prev];
    const EarNode& next = s_.nodes[a.next];
    if (Cross(prev, a, next) >= 0) return Cross(a, next, b) >= 0 && Cross(a, prev, b) <= 0;
    return Cross(a, next, b) >= 0 || Cross(a, prev, b) <= 0;
}

uint32_t CapBuilder::FindBridge(uint32_t m, uint32_t start) {
    const EarNode& hm = s_.nodes[m];
    std::vector<std::pair<double, uint32_t>>& candidates = s_.candidates;
    candidates.clear();
    uint32_t p = start;
    do {
        const EarNode& r = s_.nodes[p];
        candidates.push_back({(r.x - hm.x) * (r.x - hm.x) + (r.y - hm.y) * (r.y - hm.y), p});
        p = r.next;
    } while (p != start);
    std::sort(candidates.begin(), candidates.end());
    for (const auto& c : candidates) {
        const EarNode& r = s_.nodes[c.second];
        if (LocallyInside(c.second, hm) && LocallyInside(m, r) && Clear(hm, r)) return c.second;
    }
    return candidates.front().second;
}

bool CapBuilder::Clear(const EarNode& a, const EarNode& b) const {
    const double lab = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    for (const EarNode& u : s_.nodes) {
        const EarNode& v = s_.nodes[u.next];
        if (SamePlace(u, a) || SamePlace(u, b) || SamePlace(v, a) || SamePlace(v, b)) continue;
        const double luv = std::sqrt((v.x - u.x) * (v.x - u.x) + (v.y - u.y) * (v.y - u.y));
        const double tab = bridgeTouch_ * lab, tuv = bridgeTouch_ * luv;
        const double d1 = Cross(u, v, a), d2 = Cross(u, v, b), d3 = Cross(a, b, u), d4 = Cross(a, b, v);
        if ((d1 > tuv && d2 > tuv) || (d1 < -tuv && d2 < -tuv)) continue;
        if ((d3 > tab && d4 > tab) || (d3 < -tab && d4 < -tab)) continue;
        if (std::fabs(d3) <= tab && std::fabs(d4) <= tab) {
            // Along one line: they meet only if their extents along it overlap.
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double tu = (u.x - a.x) * dx + (u.y - a.y) * dy, tv = (v.x - a.x) * dx + (v.y - a.y) * dy;
            const double slack = bridgeTouch_ * lab;
            if (std::max(tu, tv) < -slack || std::min(tu, tv) > lab * lab + slack) continue;
        }
        return false;
    }
    return true;
}

void CapBuilder::Join(uint32_t a, uint32_t b) {
    const uint32_t a2 = static_cast<uint32_t>(s_.nodes.size());
    const uint32_t b2 = a2 + 1;
    EarNode na = s_.nodes[a], nb = s_.nodes[b];
    const uint32_t an = na.next, bp = nb.prev;
    s_.nodes.push_back({na.x, na.y, na.point, b2, an, false});
    s_.nodes.push_back({nb.x, nb.y, nb.point, bp, a2, false});
    s_.nodes[a].next = b;
    s_.nodes[b].prev = a;
    s_.nodes[an].prev = a2;
    s_.nodes[bp].next = b2;
}

bool CapBuilder::IsEar(uint32_t ib, uint32_t remaining) {
    const EarNode& b = s_.nodes[ib];
    const EarNode& a = s_.nodes[b.prev];
    const EarNode& c = s_.nodes[b.next];
    if (!Convex(a, b, c) || !LeavesArea(a, b, c, remaining)) return false;
    if (remaining == 4) {
        // The other diagonal, if this one would leave a flat last triangle.
        const EarNode& d = s_.nodes[c.next];
        if (!Convex(a, c, d) || !Convex(c, d, a) || !Convex(d, a, c)) return false;
    }
    return !Blocked(ib);
}

bool CapBuilder::LeavesArea(const EarNode& a, const EarNode& b, const EarNode& c, uint32_t remaining) const {
    return remaining <= 3 || areaLeft_ - 0.5 * Cross(a, b, c) > flatArea_;
}

bool CapBuilder::Blocked(uint32_t ib) {
    if (activeBlockers_ == 0 && s_.twins.empty()) return false;
    const EarNode& b = s_.nodes[ib];
    const EarNode& a = s_.nodes[b.prev];
    const EarNode& c = s_.nodes[b.next];
    double ab = -1.0, bc = 0.0, ca = 0.0;  // edge tolerances, worked out on first need
    const double x0 = std::min({a.x, b.x, c.x}) - touch_, x1 = std::max({a.x, b.x, c.x}) + touch_;
    const double y0 = std::min({a.y, b.y, c.y}) - touch_, y1 = std::max({a.y, b.y, c.y}) + touch_;
    const uint32_t cx0 = CellOf(x0, gridX_), cx1 = CellOf(x1, gridX_);
    const uint32_t cy0 = CellOf(y0, gridY_), cy1 = CellOf(y1, gridY_);
    for (uint32_t cy = cy0; cy <= cy1; ++cy)
        for (uint32_t cx = cx0; cx <= cx1; ++cx) {
            const uint32_t cell = cy * gridSize_ + cx;
            for (uint32_t k = s_.cellStart[cell]; k < s_.cellStart[cell + 1]; ++k) {
                const uint32_t ip = s_.cellItems[k];
                if (!s_.blocking[ip]) continue;
                const EarNode& p = s_.nodes[ip];
                if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) continue;
                if (p.removed || !Reflex(s_.nodes[p.prev], p, s_.nodes[p.next])) {
                    s_.blocking[ip] = 0;
                    --activeBlockers_;
                    continue;
                }
                if (ip == b.prev || ip == ib || ip == b.next) continue;
                if (SamePlace(p, a) || SamePlace(p, b) || SamePlace(p, c)) continue;
                if (ab < 0.0) {
                    ab = touch_ * std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
                    bc = touch_ * std::sqrt((c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y));
                    ca = touch_ * std::sqrt((a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y));
                }
                if (Cross(a, b, p) >= -ab && Cross(b, c, p) >= -bc && Cross(c, a, p) >= -ca) return true;
            }
        }
    for (const uint32_t it : s_.twins) {
        const EarNode& p = s_.nodes[it];
        if (p.removed || it == b.prev || it == ib || it == b.next) continue;
        if ((SamePlace(p, a) && Enters(a, b, c, p)) || (SamePlace(p, b) && Enters(b, c, a, p)) ||
            (SamePlace(p, c) && Enters(c, a, b, p)))
            return true;
    }
    return false;
}

uint32_t CapBuilder::LeastBadCorner(uint32_t cur, uint32_t remaining) {
    for (int tier = 0; tier < 3; ++tier) {
        uint32_t q = cur;
        do {
            const EarNode& b = s_.nodes[q];
            const EarNode& a = s_.nodes[b.prev];
            const EarNode& c = s_.nodes[b.next];
            if (Cross(a, b, c) > 0 && (tier == 2 || LeavesArea(a, b, c, remaining)) && (tier >= 1 || !Blocked(q)))
                return q;
            q = b.next;
        } while (q != cur);
    }
    return cur;
}

bool CapBuilder::Enters(const EarNode& x, const EarNode& y, const EarNode& z, const EarNode& p) const {
    for (const EarNode* q : {&s_.nodes[p.prev], &s_.nodes[p.next]})
        if (Cross(x, y, *q) > 0 && Cross(x, z, *q) < 0) return true;
    return false;
}

void CapBuilder::EmitTriangle(uint32_t ia, uint32_t ib, uint32_t ic, bool flip) {
    const uint32_t a = s_.nodes[ia].point, b = s_.nodes[ib].point, c = s_.nodes[ic].point;
    if (a == b || b == c || c == a) return;
    s_.capTris.push_back(a);
    s_.capTris.push_back(flip ? c : b);
    s_.capTris.push_back(flip ? b : c);
}

void CapBuilder::Unlink(uint32_t i) {
    EarNode& n = s_.nodes[i];
    s_.nodes[n.prev].next = n.next;
    s_.nodes[n.next].prev = n.prev;
    n.removed = true;
}

void CapBuilder::EarClip(uint32_t start, bool flip) {
    s_.blockers.clear();
    uint32_t remaining = 0;
    uint32_t p = start;
    double twiceArea = 0.0, minX = s_.nodes[start].x, maxX = minX, minY = s_.nodes[start].y, maxY = minY;
    do {
        const EarNode& n = s_.nodes[p];
        const EarNode& next = s_.nodes[n.next];
        if (Reflex(s_.nodes[n.prev], n, next)) s_.blockers.push_back(p);
        twiceArea += n.x * next.y - next.x * n.y;
        minX = std::min(minX, n.x), maxX = std::max(maxX, n.x);
        minY = std::min(minY, n.y), maxY = std::max(maxY, n.y);
        ++remaining;
        p = n.next;
    } while (p != start);
    areaLeft_ = 0.5 * twiceArea;
    const double span2 = (maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY);
    flatArea_ = std::max(1e-6 * span2, noise_ * std::sqrt(span2));
    touch_ = std::max(1e-6 * std::sqrt(span2), noise_);
    BuildBlockerGrid(minX, maxX, minY, maxY);
    uint32_t cur = start, stop = start;
    while (remaining > 3) {
        const uint32_t next = s_.nodes[cur].next;
        if (IsSpike(cur)) {
            // The outline runs out and straight back here (a wedge thinner than rounding,
            // cut lengthwise): close the spike with a triangle of no area and look again
            // at the corner before it, which may be a spike now too.
            const uint32_t prev = s_.nodes[cur].prev;
            EmitTriangle(prev, cur, next, flip);
            Unlink(cur);
            --remaining;
            cur = stop = prev;
            continue;
        }
        if (IsEar(cur, remaining)) {
            areaLeft_ -= 0.5 * Cross(s_.nodes[s_.nodes[cur].prev], s_.nodes[cur], s_.nodes[next]);
            EmitTriangle(s_.nodes[cur].prev, cur, next, flip);
            Unlink(cur);
            --remaining;
            // Skipping a corner after each ear keeps the ears small and local (rather than a
            // fan around one corner), which keeps the blocker look-ups cheap.
            cur = stop = s_.nodes[next].next;
            continue;
        }
        cur = next;
        if (cur != stop) continue;
        const uint32_t pick = LeastBadCorner(cur, remaining);
        const uint32_t after = s_.nodes[pick].next;
        areaLeft_ -= 0.5 * Cross(s_.nodes[s_.nodes[pick].prev], s_.nodes[pick], s_.nodes[after]);
        EmitTriangle(s_.nodes[pick].prev, pick, after, flip);
        Unlink(pick);
        --remaining;
        cur = stop = after;
    }
    if (remaining == 3) EmitTriangle(s_.nodes[cur].prev, cur, s_.nodes[cur].next, flip);
}

void CapBuilder::BuildBlockerGrid(double minX, double maxX, double minY, double maxY) {
    const uint32_t count = static_cast<uint32_t>(s_.blockers.size());
    activeBlockers_ = count;
    gridSize_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::sqrt(0.5 * count)));
    gridX_ = {minX, maxX > minX ? gridSize_ / (maxX - minX) : 0.0, gridSize_};
    gridY_ = {minY, maxY > minY ? gridSize_ / (maxY - minY) : 0.0, gridSize_};
    s_.blocking.assign(s_.nodes.size(), 0);
    s_.cellStart.assign(static_cast<size_t>(gridSize_) * gridSize_ + 1, 0);
    for (uint32_t ip : s_.blockers) {
        s_.blocking[ip] = 1;
        ++s_.cellStart[CellOf(s_.nodes[ip].y, gridY_) * gridSize_ + CellOf(s_.nodes[ip].x, gridX_) + 1];
    }
    for (size_t c = 1; c < s_.cellStart.size(); ++c) s_.cellStart[c] += s_.cellStart[c - 1];
    s_.cellFill.assign(s_.cellStart.begin(), s_.cellStart.end() - 1);
    s_.cellItems.resize(count);
    for (uint32_t ip : s_.blockers)
        s_.cellItems[s_.cellFill[CellOf(s_.nodes[ip].y, gridY_) * gridSize_ + CellOf(s_.nodes[ip].x, gridX_)]++] = ip;
}

uint32_t CapBuilder::CellOf(double v, const GridAxis& axis) {
    const double c = (v - axis.origin) * axis.scale;
    if (!(c > 0.0)) return 0;
    return c >= axis.size ? axis.size - 1 : static_cast<uint32_t>(c);
}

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
