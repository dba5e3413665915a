#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/Mesh.h"
#include "platform/slicing/PointWelder.h"

// The working memory of a cut and the records it keeps there, shared by the slicer and its cap
// builder.

namespace platform::slicing {

// "No index" in every table below.
constexpr uint32_t kInvalid = 0xFFFFFFFFu;

// Each input vertex gets one code word: its side in the top two bits, below them its index in
// that side's output (or, for a vertex on the plane, its slot in the on-plane table).
constexpr uint32_t kSideShift = 30;
constexpr uint32_t kIndexMask = (1u << kSideShift) - 1u;
constexpr uint32_t kOn = 0, kNeg = 1, kPos = 2;

// The output indices of a vertex lying on the plane, made when a piece first uses it, and its
// welded cap point.
struct OnPlaneVertex {
    uint32_t neg, pos, cap;
};

// A vertex made where a straddling edge crosses the plane: its index in both pieces and its
// welded cap point.
struct SplitVertex {
    uint32_t neg, pos, cap;
};

// A cut edge: its ends, its split vertex, and the next edge cut at the same negative end.
struct SplitEdge {
    uint32_t neg, pos, next;
    SplitVertex vertex;
};

// A directed edge of the cap outline, wound as the negative piece's cap walks it.
struct CapSegment {
    uint32_t a, b;
};

// An edge that lies in the plane, seen from one triangle: +1 when it runs lo -> hi in the
// negative cap's direction, -1 when it runs hi -> lo.
struct PlaneEdge {
    uint32_t lo, hi;
    int32_t weight;
};

// A triangle left for the careful cut: its vertices and their codes.
struct MixedTriangle {
    uint32_t v[3];
    uint32_t code[3];
};

struct IndexRange {
    uint32_t start, count, group;
};

struct Loop {
    uint32_t start, count;
    double area;
    int32_t parent;  // outer ring a hole belongs to, -1 for none
    bool reversed;   // triangulated in reverse order (and its triangles flipped back)
    bool outer;
    bool flat;       // encloses no area beyond rounding noise
};

struct HoleRing {
    double maxX;
    uint32_t rightmost;
};

struct EarNode {
    double x, y;
    uint32_t point;
    uint32_t prev, next;
    bool removed;
};

// Per-thread working memory, kept between cuts.
struct SliceScratch {
    std::vector<IndexRange> ranges;
    std::vector<uint32_t> code;
    std::vector<float> dist;  // signed distance of every vertex from the plane
    std::vector<OnPlaneVertex> onPlane;
    std::vector<uint32_t> cutTris[2];  // per side: indices of earlier cut faces, written after the skin
    // Vertices a piece adds after its share of the input. They keep their size between cuts
    // (the cut counts what it uses), so making room for them seldom has to fill anything.
    std::vector<MeshVertex> extras[2];
    std::vector<MixedTriangle> straddlers;  // triangles of a range left for the careful cut
    // Split edges, the first splitCount in use. They keep their size between cuts, so making
    // room for them seldom has to fill anything.
    std::vector<SplitEdge> splits;
    uint32_t splitCount = 0;
    std::vector<uint32_t> splitHead;  // per input vertex: its first split, kInvalid for none
    bool chainsEmpty = true;          // every splitHead is kInvalid
    PointWelder welder;
    std::vector<Vector3> points;               // cap outline points
    std::vector<uint32_t> pointOfWeld;         // welder id -> point
    std::vector<uint32_t> degree, remap;
    // The simple outline's links, kInvalid for none: per point, the point its one leaving
    // segment runs to, and the one segment reaching it. outlineLinked: the slicer linked this
    // cut's segments so (no point has two either way), and the cap's walk can take them.
    std::vector<uint32_t> outlineNext, outlineInto;
    bool outlineLinked = false;
    std::vector<CapSegment> segments;
    std::vector<PlaneEdge> planeEdges;
    std::vector<uint32_t> outStart, outFill, outFrom, outTarget;
    std::vector<uint8_t> used;
    std::vector<uint32_t> path, loopPoints;
    std::vector<Loop> loops;
    std::vector<double> px, py;
    std::vector<EarNode> nodes;
    std::vector<uint32_t> blockers, twins, pointCount, stamp, cellStart, cellFill, cellItems;
    std::vector<uint8_t> blocking;
    std::vector<HoleRing> holes;
    std::vector<std::pair<double, uint32_t>> candidates;
    std::vector<uint32_t> capTris, capVertex, capPoints;
    std::vector<uint32_t> ringPoints;   // a fanned ring's points from its apex on
    std::vector<double> ringU, ringV;   // a ring's plane coordinates, round once and on to its apex
    // The cap points' extent in the plane's (u, v) coordinates.
    double capMinU = 0.0, capMaxU = 0.0, capMinV = 0.0, capMaxV = 0.0;
};

}  // namespace platform::slicing
