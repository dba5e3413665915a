#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/slicing/SimdDispatch.h"
#include "platform/slicing/SliceScratch.h"

namespace platform::slicing {

// The cap stage of a cut: turns the outline segments (directed as the negative piece's cap
// walks them) into cap triangles. Projects the points into the plane, traces the segments into
// loops, sorts the loops into outer rings (counter-clockwise in the plane's (u, v)
// coordinates) and holes (clockwise), and caps each ring: by a fan (CapFan) where it is
// star-shaped from a corner and holds no hole, else by ear clipping with its holes bridged in
// (EarClipper).
class CapBuilder {
public:
    /// Works on `s`: its outline points and segments in, its cap triangles and points out.
    /// `normal` is the cutting plane's; points closer than `weldEps` count as one.
    CapBuilder(SliceScratch& s, const Vector3& normal, float weldEps, SimdPath simd)
        : s_(s), points_(s.points), normal_(normal), noise_(weldEps), simd_(simd) {}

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

    // Gives each cap point used by a triangle its vertex number, rewrites the triangles to
    // those numbers, and measures the cap points' extent.
    void NumberCapVertices();

    SliceScratch& s_;
    const std::vector<Vector3>& points_;
    Vector3 normal_;
    double noise_;  // how far rounding may move a point: the weld distance
    SimdPath simd_;
};

}  // namespace platform::slicing
