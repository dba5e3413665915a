#pragma once

#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/slicing/SliceScratch.h"

namespace platform::slicing {

// Turns the outline segments (directed as the negative piece's cap walks them) into cap
// triangles: traces the segments into loops, sorts the loops into outer rings (counter-
// clockwise in the plane's (u, v) coordinates) and holes (clockwise), bridges every hole into
// its ring and ear-clips the result. Used by MeshSlicer.
class CapBuilder {
public:
    /// Works on `s`: its outline points and segments in, its cap triangles and points out.
    /// `normal` is the cutting plane's; points closer than `weldEps` count as one.
    CapBuilder(SliceScratch& s, const Vector3& normal, float weldEps)
        : s_(s), points_(s.points), normal_(normal), noise_(weldEps) {}

    /// Fills capTris (three cap points a triangle, wound for the negative piece) and capPoints
    /// (the cap points used, in vertex order; capTris then holds vertex numbers).
    void Build();

private:
    // Plane coordinates (u, v) of every cap point, with Cross(u, v) = normal so the negative
    // cap's outer rings run counter-clockwise; doubles keep the triangulation's predicates
    // steady.
    void Project();

    // Chains the outline segments into closed walks, one per boundary of each region of the
    // section. Where several segments leave a point (regions or holes touching there), the
    // walk takes the one turning furthest left, which keeps it on the boundary of the region
    // it is tracing: a hole that touches its ring joins the ring's walk, two regions touching
    // at a point get a walk each. A walk that runs out of segments is an open chain (an open
    // mesh) and gets no cap.
    void TraceLoops();

    // The usual outline, where no point has two segments leaving it, walked without choices
    // (along the slicer's links when it made them). Returns false, having traced nothing for
    // certain, when some point has more.
    bool TraceSimpleLoops();

    void Trace(uint32_t first);

    // Keeps the closed walk at the end of loopPoints, from `begin`, as a loop with its area and
    // flatness when it has three or more points; drops it otherwise.
    void AddLoop(size_t begin);
    // Keeps the walk of `count` points at `begin` in loopPoints as a loop when it has three or
    // more, given its doubled signed area and its perimeter; returns whether it did. The
    // perimeter is measured along the axes (at most 1.42 times the true one): it only scales
    // the rounding allowance, and needs no square root per point.
    bool KeepLoop(size_t begin, size_t count, double twiceArea, double perimeter);

    bool Contains(const Loop& loop, double x, double y) const;

    // Outer rings wind counter-clockwise, holes clockwise; each hole belongs to the smallest
    // outer ring around it. A section whose total area is negative comes from a mesh turned
    // inside out: everything is read reversed. A hole inside no ring is capped on its own.
    // Flat loops (a wall of no thickness, a sliver below rounding) take no part.
    void Classify();

    // Links the loop's points into a ring of ear nodes; returns the first node and, through
    // rightmost, the node with the largest u.
    uint32_t BuildRing(const Loop& loop, uint32_t& rightmost);

    void Triangulate(uint32_t outerIndex);

    // A ring without holes that is star-shaped from one of its corners is fanned from there,
    // skipping the ear clipper. The corner's neighbours must turn left by more than rounding
    // noise and the corner itself must not turn right (it may sit on a straight side); every
    // ray from the corner must lie within the corner's own angle (at most a half turn) and
    // turn left from the one before, so the rays sweep that angle once and the triangles
    // neither overlap nor leave gaps. Convex sections, the usual cut, pass; any other ring
    // goes to the ear clipper. Returns whether it fanned. `numbered`: the ring is the whole
    // cap, and the fan gives its vertices their numbers itself (as NumberCapVertices would for
    // the cap as a whole).
    bool Fan(uint32_t outerIndex, bool numbered);

    // A loop with no area to speak of, capped in its own order so the piece stays closed.
    void TriangulateFlat(const Loop& loop);

    // A corner that turns left by more than rounding noise. Outlines are full of points that
    // lie on one straight line in exact arithmetic (a cut crossing a quad's diagonal); treating
    // those as flat keeps them from becoming the tips of zero-area ears.
    bool Convex(const EarNode& a, const EarNode& b, const EarNode& c) const;

    // A corner where the outline turns back on itself without enclosing anything.
    bool IsSpike(uint32_t ib) const;

    // A corner that turns right by more than rounding noise (the mirror of Convex).
    bool Reflex(const EarNode& a, const EarNode& b, const EarNode& c) const;

    // Whether the diagonal from node a towards point b starts inside the polygon at a.
    bool LocallyInside(uint32_t ia, const EarNode& b) const;

    // The ring node a bridge from hole node m goes to: the nearest one whose corner the bridge
    // enters and whose segment to m stays clear of every edge (of the ring and of the holes not
    // yet joined). Testing clearance with a small tolerance keeps a bridge from grazing a point
    // that rounding put a hair off a straight run.
    uint32_t FindBridge(uint32_t m, uint32_t start);

    // Whether segment a-b meets no edge of the group's rings other than at its own ends.
    bool Clear(const EarNode& a, const EarNode& b) const;

    // Cuts the ring open at node a and the hole open at node b and joins them with a
    // two-way bridge: ... a -> b -> (hole) -> b' -> a' -> ...
    void Join(uint32_t a, uint32_t b);

    // An ear: a convex corner whose triangle leaves area behind and holds no reflex corner.
    // Only a reflex corner can lie inside an ear (a straight run of flat points crossing it
    // would have to end inside too), and clipping only ever narrows a corner, so a corner that
    // stops being reflex never becomes reflex again: the candidates only shrink, and a convex
    // section clips in linear time. Points of a straight run that a diagonal would merely
    // graze are kept off by the flat-remainder rule.
    bool IsEar(uint32_t ib, uint32_t remaining);

    // Not an ear that leaves only a flat remainder (the points of one straight side, which
    // could then only be closed with zero-area triangles).
    bool LeavesArea(const EarNode& a, const EarNode& b, const EarNode& c, uint32_t remaining) const;

    // Whether a reflex corner lies inside, on, or within rounding noise of the ear at ib (a
    // diagonal grazing it would leave a zero-width spike), or a node sharing a corner's point
    // reaches into the ear.
    bool Blocked(uint32_t ib);

    // The corner to clip when no clean ear is left (an outline with slivers thinner than the
    // rounding noise): the first that turns left and is clear of other points and leaves area,
    // else the first that turns left and leaves area, else the first that turns left, else
    // any, so the cap still closes the piece.
    uint32_t LeastBadCorner(uint32_t cur, uint32_t remaining);

    // Whether node p, sitting on the ear's corner x (the ear being x, y, z counter-clockwise),
    // has an edge running into the ear's angle at x: the ear would then cover part of p's own
    // corner of the polygon.
    bool Enters(const EarNode& x, const EarNode& y, const EarNode& z, const EarNode& p) const;

    void EmitTriangle(uint32_t ia, uint32_t ib, uint32_t ic, bool flip);

    void Unlink(uint32_t i);

    void EarClip(uint32_t start, bool flip);

    // Buckets the reflex corners (the only ones that can block an ear) into a uniform grid
    // over the ring, about two per cell.
    void BuildBlockerGrid(double minX, double maxX, double minY, double maxY);

    struct GridAxis {
        double origin, scale;
        uint32_t size;
    };

    static uint32_t CellOf(double v, const GridAxis& axis);

    // Gives each cap point used by a triangle its vertex number, rewrites the triangles to
    // those numbers, and measures the cap points' extent.
    void NumberCapVertices();

    SliceScratch& s_;
    const std::vector<Vector3>& points_;
    Vector3 normal_;
    double noise_;           // how far rounding may move a point: the weld distance
    double areaLeft_ = 0.0;  // of the ring still to clip
    double flatArea_ = 0.0;  // below this a remainder counts as flat
    double touch_ = 0.0;     // distance at which a point counts as on an ear's edge
    uint32_t gridSize_ = 1;
    uint32_t activeBlockers_ = 0;  // reflex corners not yet found to have straightened
    GridAxis gridX_{0.0, 0.0, 1}, gridY_{0.0, 0.0, 1};
    double bridgeTouch_ = 0.0;
};

}  // namespace platform::slicing
