#pragma once

#include "platform/slicing/CutState.h"

namespace platform::slicing {

// The third stage of a cut: makes the cap outline whole. Edges lying in the plane join it
// where the two pieces' skins meet along them. Split points start out one per cut edge; where
// a UV seam or a pole duplicates an edge, its two split points each lack the segment the other
// one has, and only such loose ends are welded (their skin vertices move to the merged point,
// so skin and cap still meet bit for bit). With no vertex on the plane the outline is usually
// simple, and linking each point to its one leaving and one reaching segment finds the loose
// ends without counting; the cap's walk then follows the same links.
class OutlineWelder {
public:
    explicit OutlineWelder(CutState& cut) : cut_(cut), s_(cut.s) {}

    /// Leaves the scratch's segments as the welded outline (and outlineLinked/outlineNext when
    /// it linked them).
    void Run();

private:
    // An edge in the plane belongs to the cap outline only where the negative skin on one side
    // of it meets the positive skin on the other: both report it in the same direction. Two
    // reports that cancel are a crease inside one piece; a single report is an open border.
    void ResolvePlaneEdges();

    // Welds the loose ends through the general welder, in the order their points were made.
    void WeldLooseEnds();

    // Links every point to its one leaving and one reaching segment (SliceScratch::outlineNext
    // and outlineInto); a point with only one of them is a loose end, and a few loose ends weld
    // to each other directly. Returns false, having moved no segment or vertex, for any other
    // outline: a point with two segments leaving or reaching it, many loose ends, or a weld
    // that would give a point two.
    bool LinkOutline();

    CutState& cut_;
    SliceScratch& s_;
};

}  // namespace platform::slicing
