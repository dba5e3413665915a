#pragma once

#include "platform/math/Vector3.h"
#include "platform/render/Mesh.h"
#include "platform/slicing/CutState.h"
#include "platform/slicing/MeshSlicer.h"

namespace platform::slicing {

// The last stage of a cut: lays out each piece. Vertices: the input's vertices on its side in
// their original order, then its extra vertices (splits and on-plane copies), then the cap's.
// Indices: the skin (sub-mesh 0), then the earlier cut faces and the new cap (sub-mesh 1).
// Bounds are grown while the vertices are copied. A piece with no triangles, or all at one
// point, is left out.
class PieceWriter {
public:
    explicit PieceWriter(CutState& cut) : cut_(cut), s_(cut.s) {}

    /// The finished pieces.
    SliceResult Run();

    /// Copies [first, last) to out and grows lo and hi by their positions on the way, while the
    /// data is at hand; returns the end of out.
    static MeshVertex* CopyGrow(Vector3& lo, Vector3& hi, const MeshVertex* first, const MeshVertex* last,
                                MeshVertex* out);

private:
    // The input's vertices off the plane, each run of one side's vertices copied to that side's
    // piece (a side without one, out[side] null, is skipped), growing its bounds.
    void CopyRuns(MeshVertex* out[2], Vector3 lo[2], Vector3 hi[2]) const;

    // The cap's vertices go to both pieces, after their extras: texture u runs along plane v on
    // the negative piece and along plane u on the positive one, so seen from outside neither
    // reads mirrored. Grows lo and hi by their positions.
    void WriteCapVertices(MeshVertex* cap[2], Vector3& lo, Vector3& hi) const;

    // The cap's triangles for one piece, numbered from `base`; the positive piece's cap faces
    // the other way, so its triangles run backwards.
    void WriteCapTriangles(int side, uint32_t base, uint32_t* out) const;

    CutState& cut_;
    SliceScratch& s_;
};

}  // namespace platform::slicing
