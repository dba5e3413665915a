#pragma once

#include <cstdint>

#include "platform/slicing/SimdDispatch.h"
#include "platform/slicing/SliceScratch.h"

namespace platform::slicing {

// Caps a ring without holes that is star-shaped from one of its corners by a fan of triangles
// from that corner (the apex), skipping the ear clipper. The apex's neighbours must turn left
// by more than rounding noise and the apex itself must not turn right (it may sit on a
// straight side); every ray from the apex must lie within the apex's own angle (at most a half
// turn) and turn left from the one before, so the rays sweep that angle once and the triangles
// neither overlap nor leave gaps. Convex sections, the usual cut, pass; any other ring is left
// to the ear clipper. Used by CapBuilder.
class CapFan {
public:
    /// Works on `s`'s loops and plane coordinates; `noise` is how far rounding may move a point.
    CapFan(SliceScratch& s, double noise, SimdPath simd) : s_(s), noise_(noise), simd_(simd) {}

    /// Fans loop `ringIndex` into capTris (wound as the loop) and returns true, or returns
    /// false having added nothing. `numbered`: the ring is the whole cap, and the fan gives its
    /// vertices their numbers itself (as CapBuilder::NumberCapVertices would for the cap as a
    /// whole: capPoints, capTris in vertex numbers, and the cap's extent).
    bool Run(uint32_t ringIndex, bool numbered);

private:
    // An edge of the ring, from corner j to corner j + 1.
    struct Edge {
        double x, y, lengthSq;
    };

    // Copies the ring's plane coordinates into ringU, ringV in winding order, then the first
    // two corners again, so the apex search reads every edge straight through.
    void LoadCorners(const uint32_t* corners, uint32_t n);

    Edge EdgeAt(uint32_t j) const;

    // +1 for a corner (between edges in and out) that turns left beyond rounding noise, -1 for
    // one that turns right, 0 for none to speak of (as the ear clipper's Convex and Reflex).
    int Turn(const Edge& in, const Edge& out) const;

    // The first corner whose neighbours both turn left, so that no straight run of outline
    // points leads away from it, and that does not turn right itself; kInvalid for none. A
    // corner in the middle of a straight side will do: where the cut crosses quads along their
    // diagonals (a sphere's usual section), every other point is one. A window of three corners
    // moves along the ring, each edge and each corner worked out once.
    uint32_t FindApex(uint32_t n) const;

    // Whether every ray from the apex u[0], v[0] to corners 1 .. n - 1 lies within the apex's
    // angle and turns left from the one before by more than rounding (as Convex: the sine of
    // the turn above 1e-5, since points are floats). The fan then covers the ring exactly, thin
    // triangles along a short edge included, but no sliver along an edge that the apex sees
    // end-on. The last ray bounds the angle itself (and lies on the first one's line when the
    // apex sits on a straight side), so it only has to turn left.
    bool Sweeps(const double* u, const double* v, uint32_t n) const;

    // The fan's triangles (0, k, k + 1) for k = 1 .. n - 2, numbered from the apex, and the
    // extent of the ring's coordinates; `flip` swaps each triangle's last two corners.
    void EmitNumbered(const double* u, const double* v, uint32_t n, bool flip);

    SliceScratch& s_;
    double noise_;
    [[maybe_unused]] SimdPath simd_;  // unread where the build has no x86 kernels
};

}  // namespace platform::slicing
