#pragma once

#include <cstdint>
#include <vector>

#include "platform/slicing/SliceScratch.h"

namespace platform::slicing {

// Triangulates a cap's outer ring with its holes by ear clipping. Each hole is bridged into
// the ring first (right to left, from its rightmost point to the nearest ring point it can
// see), which leaves one ring to clip. An ear is a convex corner whose triangle leaves area
// behind and holds no reflex corner; reflex corners are kept in a grid so that test stays
// cheap. Corners that only rounding noise makes convex or reflex count as flat, so straight
// runs of outline points never become the tips of zero-area ears; where no clean ear is left
// (slivers thinner than the noise), the least bad corner is clipped, so the cap still closes
// the piece. Used by CapBuilder.
class EarClipper {
public:
    /// Works on `s`'s loops and plane coordinates; `noise` is how far rounding may move a point.
    EarClipper(SliceScratch& s, double noise) : s_(s), noise_(noise) {}

    /// Appends the triangles of outer loop `outerIndex` and the holes it holds to capTris (cap
    /// points, wound as the loop). Needs pointCount sized to the cap points.
    void Triangulate(uint32_t outerIndex);

    /// A loop with no area to speak of, capped in its own order so the piece stays closed.
    void TriangulateFlat(const Loop& loop);

private:
    // Links the loop's points into a ring of ear nodes; returns the first node and, through
    // rightmost, the node with the largest u.
    uint32_t BuildRing(const Loop& loop, uint32_t& rightmost);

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

    SliceScratch& s_;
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
