/*
 * Turns an outer loop and the holes inside it into triangles appended to capTris, working on
 * doubly linked rings of nodes in the shared scratch memory. Triangulate builds one ring per loop,
 * splices the holes into the outer one with FindBridge and Join, lists the nodes that share a
 * point and hands the single ring to EarClip. EarClip measures that ring, fills the blocker grid,
 * then clips corners until three are left. The remaining area, clipping tolerances and grid are
 * set anew for each ring, so IsEar, LeavesArea and Blocked depend on EarClip having set them
 * first.
 */
#include "platform/slicing/EarClipper.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace platform::slicing {
namespace {

// Twice the signed area of triangle o, a, b, positive when the path turns left: (0,0), (1,0),
// (0,1) gives 1. Divided by the length of o-a it is b's distance from that line, which is why
// tolerances elsewhere are multiplied by an edge length before being compared with it.
double Cross(const EarNode& o, const EarNode& a, const EarNode& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Exact comparison is enough for bridge ends, because Join copies their coordinates unchanged.
bool SamePlace(const EarNode& a, const EarNode& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

uint32_t EarClipper::BuildRing(const Loop& loop, uint32_t& rightmost) {
    const uint32_t first = static_cast<uint32_t>(s_.nodes.size());
    const uint32_t* pts = &s_.loopPoints[loop.start];
    rightmost = first;
    for (uint32_t i = 0; i < loop.count; ++i) {
        const uint32_t id = pts[loop.reversed ? loop.count - 1 - i : i];
        const uint32_t self = first + i;
        // The links are plain arithmetic on indices and may name nodes not pushed yet: with first
        // = 10 and four points, node 10 gets prev 13 and node 13 gets next 10. This holds only
        // while the loop's nodes stay contiguous in the array.
        s_.nodes.push_back({s_.px[id], s_.py[id], id, i == 0 ? first + loop.count - 1 : self - 1,
                            i + 1 == loop.count ? first : self + 1, false});
        if (s_.nodes[self].x > s_.nodes[rightmost].x) rightmost = self;
    }
    return first;
}

void EarClipper::Triangulate(uint32_t outerIndex) {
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
    // The clearance for bridges scales with the diagonal of all the rings together, but never
    // drops below the rounding noise: a 3 by 4 box has diagonal 5 and gives at least 5e-6.
    bridgeTouch_ = std::max(noise_, 1e-6 * std::sqrt((maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY)));
    // Right to left, so a hole's bridge tends to land on the ring rather than on another
    // hole's bridge.
    std::sort(s_.holes.begin(), s_.holes.end(),
              [](const HoleRing& a, const HoleRing& b) { return a.maxX > b.maxX; });
    // Each Join lengthens the ring reachable from start, so a later hole may also bridge to a hole
    // joined before it. Node indices stay valid throughout, since Join only appends.
    for (const HoleRing& hole : s_.holes) Join(FindBridge(hole.rightmost, start), hole.rightmost);
    // Nodes that share a point (bridge ends, points where a walk touches itself) get the
    // ear test's closer look.
    for (const EarNode& n : s_.nodes) s_.pointCount[n.point] = 0;
    // The zeroing pass before this one touches just the points of this ring, so the cost follows
    // the ring's size and not that of the whole cap.
    for (const EarNode& n : s_.nodes) ++s_.pointCount[n.point];
    s_.twins.clear();
    for (uint32_t i = 0; i < s_.nodes.size(); ++i)
        if (s_.pointCount[s_.nodes[i].point] > 1) s_.twins.push_back(i);
    // BuildRing walked a reversed loop backwards, so the same flag makes EmitTriangle turn the
    // triangles back to the loop's own winding.
    EarClip(start, outer.reversed);
}

void EarClipper::TriangulateFlat(const Loop& loop) {
    s_.nodes.clear();
    // No holes are joined here, and entries left from an earlier ring would index nodes that no
    // longer exist.
    s_.twins.clear();
    uint32_t rightmost = 0;
    EarClip(BuildRing(loop, rightmost), false);
}

bool EarClipper::Convex(const EarNode& a, const EarNode& b, const EarNode& c) const {
    const double cross = Cross(a, b, c);
    if (cross <= 0) return false;
    const double ab = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double bc = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
    // The first test needs the sine of the turn to exceed 1e-5; the second needs the cross product
    // to exceed what moving the points by the noise could cause. With noise 0.001 and two edges of
    // length 1 the cross product must pass sqrt(8 * 1e-6 * 2) = 0.004. Reflex must keep the same
    // limits, as IsSpike takes whatever fails both as flat.
    return cross * cross > 1e-10 * ab * bc && cross * cross > 8.0 * noise_ * noise_ * (ab + bc);
}

bool EarClipper::IsSpike(uint32_t ib) const {
    const EarNode& b = s_.nodes[ib];
    const EarNode& a = s_.nodes[b.prev];
    const EarNode& c = s_.nodes[b.next];
    // A negative dot product means the path reverses by more than a right angle; a flat corner
    // that runs straight on has a positive one and is kept. A zero-length edge gives 0 and is no
    // spike.
    if ((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) >= 0) return false;
    return !Convex(a, b, c) && !Reflex(a, b, c);
}

bool EarClipper::Reflex(const EarNode& a, const EarNode& b, const EarNode& c) const {
    const double cross = Cross(a, b, c);
    if (cross >= 0) return false;
    const double ab = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double bc = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
    return cross * cross > 1e-10 * ab * bc && cross * cross > 8.0 * noise_ * noise_ * (ab + bc);
}

bool EarClipper::LocallyInside(uint32_t ia, const EarNode& b) const {
    const EarNode& a = s_.nodes[ia];
    const EarNode& prev = s_.nodes[a.prev];
    const EarNode& next = s_.nodes[a.next];
    // At a convex corner the direction must lie between both edges; at a reflex one it is enough
    // to be on the inner side of either. With prev (0,1), a (0,0), next (1,0), point (1,1) passes
    // and (-1,1) fails.
    if (Cross(prev, a, next) >= 0) return Cross(a, next, b) >= 0 && Cross(a, prev, b) <= 0;
    return Cross(a, next, b) >= 0 || Cross(a, prev, b) <= 0;
}

uint32_t EarClipper::FindBridge(uint32_t m, uint32_t start) {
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
        // The two corner tests cost constant time, so they run before Clear, which scans all
        // nodes.
        if (LocallyInside(c.second, hm) && LocallyInside(m, r) && Clear(hm, r)) return c.second;
    }
    // With no clear bridge the nearest node is used anyway, so each hole still ends up in the
    // ring.
    return candidates.front().second;
}

bool EarClipper::Clear(const EarNode& a, const EarNode& b) const {
    const double lab = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    for (const EarNode& u : s_.nodes) {
        const EarNode& v = s_.nodes[u.next];
        // Edges ending at either bridge end are skipped by position and not by index, which also
        // covers the duplicate nodes of earlier bridges.
        if (SamePlace(u, a) || SamePlace(u, b) || SamePlace(v, a) || SamePlace(v, b)) continue;
        const double luv = std::sqrt((v.x - u.x) * (v.x - u.x) + (v.y - u.y) * (v.y - u.y));
        const double tab = bridgeTouch_ * lab, tuv = bridgeTouch_ * luv;
        const double d1 = Cross(u, v, a), d2 = Cross(u, v, b), d3 = Cross(a, b, u), d4 = Cross(a, b, v);
        // Both ends of one segment lie beyond the tolerance on the same side of the other's line,
        // so the two cannot meet.
        if ((d1 > tuv && d2 > tuv) || (d1 < -tuv && d2 < -tuv)) continue;
        if ((d3 > tab && d4 > tab) || (d3 < -tab && d4 < -tab)) continue;
        if (std::fabs(d3) <= tab && std::fabs(d4) <= tab) {
            // Along one line: they meet only if their extents along it overlap.
            const double dx = b.x - a.x, dy = b.y - a.y;
            // Positions along a-b, scaled by its length: 0 at a and lab * lab at b, hence the
            // slack scaled the same way.
            const double tu = (u.x - a.x) * dx + (u.y - a.y) * dy, tv = (v.x - a.x) * dx + (v.y - a.y) * dy;
            const double slack = bridgeTouch_ * lab;
            if (std::max(tu, tv) < -slack || std::min(tu, tv) > lab * lab + slack) continue;
        }
        return false;
    }
    return true;
}

void EarClipper::Join(uint32_t a, uint32_t b) {
    const uint32_t a2 = static_cast<uint32_t>(s_.nodes.size());
    const uint32_t b2 = a2 + 1;
    // Copied by value because push_back may move the array. Joining ring 0 1 2 3 at node 1 to hole
    // 4 5 6 at node 5 adds nodes 7 and 8 and gives the walk 0 1 5 6 4 8 7 2 3.
    EarNode na = s_.nodes[a], nb = s_.nodes[b];
    const uint32_t an = na.next, bp = nb.prev;
    s_.nodes.push_back({na.x, na.y, na.point, b2, an, false});
    s_.nodes.push_back({nb.x, nb.y, nb.point, bp, a2, false});
    s_.nodes[a].next = b;
    s_.nodes[b].prev = a;
    s_.nodes[an].prev = a2;
    s_.nodes[bp].next = b2;
}

bool EarClipper::IsEar(uint32_t ib, uint32_t remaining) {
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

bool EarClipper::LeavesArea(const EarNode& a, const EarNode& b, const EarNode& c, uint32_t remaining) const {
    return remaining <= 3 || areaLeft_ - 0.5 * Cross(a, b, c) > flatArea_;
}

bool EarClipper::Blocked(uint32_t ib) {
    // With no reflex corners left and no shared points nothing can block, which keeps convex rings
    // cheap.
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
                // Blockers are retired lazily, when a look-up meets one that has been clipped or
                // has straightened. The removed flag is read first because a clipped node's links
                // are stale.
                if (p.removed || !Reflex(s_.nodes[p.prev], p, s_.nodes[p.next])) {
                    s_.blocking[ip] = 0;
                    --activeBlockers_;
                    continue;
                }
                if (ip == b.prev || ip == ib || ip == b.next) continue;
                // A node lying exactly on a corner would always count as touching; whether it
                // really blocks is decided by the twins loop below.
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

uint32_t EarClipper::LeastBadCorner(uint32_t cur, uint32_t remaining) {
    for (int tier = 0; tier < 3; ++tier) {
        uint32_t q = cur;
        do {
            const EarNode& b = s_.nodes[q];
            const EarNode& a = s_.nodes[b.prev];
            const EarNode& c = s_.nodes[b.next];
            // The plain sign of Cross is used in place of Convex, so corners inside the noise band
            // qualify too. Each tier drops one demand: first Blocked, then LeavesArea.
            if (Cross(a, b, c) > 0 && (tier == 2 || LeavesArea(a, b, c, remaining)) && (tier >= 1 || !Blocked(q)))
                return q;
            q = b.next;
        } while (q != cur);
    }
    return cur;
}

bool EarClipper::Enters(const EarNode& x, const EarNode& y, const EarNode& z, const EarNode& p) const {
    // Both comparisons are strict, so an edge running along a side of the ear does not block it.
    // For x (0,0), y (1,0), z (0,1), a neighbour at (1,1) enters and one at (2,0) does not.
    for (const EarNode* q : {&s_.nodes[p.prev], &s_.nodes[p.next]})
        if (Cross(x, y, *q) > 0 && Cross(x, z, *q) < 0) return true;
    return false;
}

void EarClipper::EmitTriangle(uint32_t ia, uint32_t ib, uint32_t ic, bool flip) {
    const uint32_t a = s_.nodes[ia].point, b = s_.nodes[ib].point, c = s_.nodes[ic].point;
    // Two nodes of a bridge can carry the same cap point, and a triangle using it twice would be
    // degenerate; the corner is still unlinked by the caller.
    if (a == b || b == c || c == a) return;
    s_.capTris.push_back(a);
    s_.capTris.push_back(flip ? c : b);
    s_.capTris.push_back(flip ? b : c);
}

void EarClipper::Unlink(uint32_t i) {
    EarNode& n = s_.nodes[i];
    s_.nodes[n.prev].next = n.next;
    s_.nodes[n.next].prev = n.prev;
    n.removed = true;
}

void EarClipper::EarClip(uint32_t start, bool flip) {
    s_.blockers.clear();
    uint32_t remaining = 0;
    uint32_t p = start;
    double twiceArea = 0.0, minX = s_.nodes[start].x, maxX = minX, minY = s_.nodes[start].y, maxY = minY;
    do {
        const EarNode& n = s_.nodes[p];
        const EarNode& next = s_.nodes[n.next];
        if (Reflex(s_.nodes[n.prev], n, next)) s_.blockers.push_back(p);
        // Shoelace sum, positive for a counter-clockwise ring. The two directions of a bridge
        // cancel out, so bridging leaves the area unchanged.
        twiceArea += n.x * next.y - next.x * n.y;
        minX = std::min(minX, n.x), maxX = std::max(maxX, n.x);
        minY = std::min(minY, n.y), maxY = std::max(maxY, n.y);
        ++remaining;
        p = n.next;
    } while (p != start);
    areaLeft_ = 0.5 * twiceArea;
    const double span2 = (maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY);
    // A remainder is flat if it is no larger than a strip as long as the ring's diagonal and as
    // wide as the noise, or a millionth of the diagonal squared if that is more.
    flatArea_ = std::max(1e-6 * span2, noise_ * std::sqrt(span2));
    touch_ = std::max(1e-6 * std::sqrt(span2), noise_);
    BuildBlockerGrid(minX, maxX, minY, maxY);
    // stop marks where a lap without a clip ends. It moves with every clip, so cur reaching it
    // again means each remaining corner has been refused once.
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
        // Clipping some corner after a fruitless lap makes remaining fall, so the loop ends for
        // any outline.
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

void EarClipper::BuildBlockerGrid(double minX, double maxX, double minY, double maxY) {
    const uint32_t count = static_cast<uint32_t>(s_.blockers.size());
    activeBlockers_ = count;
    // 50 blockers give sqrt(25) = 5 cells a side, 25 in all; with none there is still one cell.
    gridSize_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::sqrt(0.5 * count)));
    gridX_ = {minX, maxX > minX ? gridSize_ / (maxX - minX) : 0.0, gridSize_};
    gridY_ = {minY, maxY > minY ? gridSize_ / (maxY - minY) : 0.0, gridSize_};
    s_.blocking.assign(s_.nodes.size(), 0);
    s_.cellStart.assign(static_cast<size_t>(gridSize_) * gridSize_ + 1, 0);
    for (uint32_t ip : s_.blockers) {
        s_.blocking[ip] = 1;
        // Counts go one slot ahead so that the running sum turns them into start offsets: cells
        // holding 2, 0 and 1 items give 0, 2, 2, 3, and cell c spans cellStart[c] to cellStart[c +
        // 1].
        ++s_.cellStart[CellOf(s_.nodes[ip].y, gridY_) * gridSize_ + CellOf(s_.nodes[ip].x, gridX_) + 1];
    }
    for (size_t c = 1; c < s_.cellStart.size(); ++c) s_.cellStart[c] += s_.cellStart[c - 1];
    s_.cellFill.assign(s_.cellStart.begin(), s_.cellStart.end() - 1);
    s_.cellItems.resize(count);
    for (uint32_t ip : s_.blockers)
        s_.cellItems[s_.cellFill[CellOf(s_.nodes[ip].y, gridY_) * gridSize_ + CellOf(s_.nodes[ip].x, gridX_)]++] = ip;
}

uint32_t EarClipper::CellOf(double v, const GridAxis& axis) {
    const double c = (v - axis.origin) * axis.scale;
    // Values left of the grid, and NaN, go to cell 0 before the cast to unsigned; the far edge is
    // clamped to the last cell. With size 5 over 0 to 10, 10 maps to 5 and becomes 4. Blocked
    // relies on this, as it widens its box past the grid.
    if (!(c > 0.0)) return 0;
    return c >= axis.size ? axis.size - 1 : static_cast<uint32_t>(c);
}

}  // namespace platform::slicing
