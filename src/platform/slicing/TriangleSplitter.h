#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/slicing/CutState.h"
#include "platform/slicing/SliceKernels.h"

namespace platform::slicing {

// The second stage of a cut: sends every triangle to its piece. A triangle wholly on one side
// goes over with its indices renumbered by the vertex codes. One that crosses the plane or
// touches it is cut: a triangle on one side of each crossing edge's split vertex and a quad
// (two triangles) on the other, or, with a vertex on the plane, the pieces that vertex leaves.
// Each cut edge's split vertex is made once, for every triangle sharing the edge, so seams
// stay watertight; every cut records its outline segment (directed as the negative piece's cap
// walks it), and edges lying in the plane are noted for the outline stage.
class TriangleSplitter {
public:
    explicit TriangleSplitter(CutState& cut) : cut_(cut), s_(cut.s) {}

    /// Takes the pieces from the pool, cuts every index range, and makes the split vertices.
    /// Throws std::invalid_argument for an index past the vertices.
    void Run();

private:
    // A cut empties its chains as it makes the split vertices; one that ended early on a bad
    // index leaves them to the next.
    void ResetSplitChains();

    // Where a side's triangles of a group go: the skin straight into the piece, earlier cut
    // faces into scratch (they follow the whole skin in the piece).
    std::vector<uint32_t>& Indices(int side, uint32_t group);

    // Makes room in both sides' index buffers for `count` more indices. A pooled piece already
    // holds about what a cut of a similar mesh needed, so this seldom has to fill anything.
    void Room(uint32_t group, size_t count);

    // Triangles wholly on one side go over with their indices renumbered; the others are
    // noted and cut after. The whole-triangle pass goes in stretches that fit both sides'
    // buffers as they are (each triangle puts three indices on one side), so buffers only grow
    // by what the cut turns out to need.
    void CutRange(const IndexRange& r);

    // The whole-triangle pass over [begin, end), its write heads in registers: nothing else
    // may hold their addresses, or the compiler keeps them in memory on every triangle. Stops
    // at the first triangle with an index past the vertices.
    static WriteHeads SortWhole(const uint32_t* begin, const uint32_t* end, const uint32_t* code, size_t vertexCount,
                                WriteHeads h);

    // Refuses a range with an index past the vertices, naming its highest index.
    void CheckIndices(const IndexRange& r) const;

    uint32_t Side(uint32_t v) const { return s_.code[v] >> kSideShift; }

    // A vertex's index in the negative (positive) piece; a vertex on the plane gets its copy
    // there when a piece first uses it.
    uint32_t NegIndex(uint32_t v);
    uint32_t PosIndex(uint32_t v);

    // A vertex on the plane goes to a piece at its welded point's exact position, the one the
    // cap uses: skin and cap then meet bit for bit, and a later, finer cut of the piece finds
    // no hairline gap where two nearly equal points were merged.
    MeshVertex OnPlaneCopy(uint32_t v, uint32_t cap) const;

    // A new cap point at p. Split points only take a number (NewPoint()): their positions come
    // with their vertices, and until then the points array may be shorter than the count.
    uint32_t NewPoint(const Vector3& p);
    uint32_t NewPoint() { return static_cast<uint32_t>(cut_.pointCount++); }

    // Vertices on the plane are welded as they come: the edges between them pair up by point,
    // and a seam along such an edge must not keep the pair apart.
    uint32_t CapPoint(uint32_t onPlaneVertex);

    // The vertex where the edge between a negative and a positive vertex meets the plane: made
    // once per edge, shared by both triangles on it.
    SplitVertex Split(uint32_t vNeg, uint32_t vPos);

    // The careful cut of a mesh with no vertex on the plane: every triangle left crosses it,
    // and every extra vertex and every cap point is a split, so split k is extra vertex k of
    // both pieces and cap point k (CutState::VertexOf). That leaves the cut little to count:
    // each triangle is CutAcross with its numbers kept in registers, and adds one cap segment.
    void CutCrossing(const MixedTriangle* t, const MixedTriangle* end, uint32_t*& wn, uint32_t*& wp);

    // A triangle with vertices on the plane or on both sides.
    void CutTriangle(const uint32_t* tri, uint32_t*& wn, uint32_t*& wp);

    void AddSegment(uint32_t a, uint32_t b);
    void AddPlaneEdge(uint32_t a, uint32_t b);

    // Where the extra vertices go. With no vertex on the plane they are all splits, made after
    // the triangles are cut: they go straight to the pieces, after each piece's share of the
    // input, rather than through scratch. The pieces are sized for the cap vertices too (at
    // most one per cap point), so the final sizing only trims.
    void PlaceExtras();

    // Every split vertex, interpolated from its edge's negative end: every triangle sharing the
    // edge's positions (across a UV seam too) gets bit-identical points. Position, normal and
    // UV are interpolated; the normal is normalised with one division instead of three, and one
    // too short to trust becomes zero, as Vector3::Normalize makes it. The triangles are cut,
    // so the split chains are emptied on the way.
    void MakeSplitVertices();

    CutState& cut_;
    SliceScratch& s_;
};

}  // namespace platform::slicing
