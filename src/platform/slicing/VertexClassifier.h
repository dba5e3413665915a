#pragma once

#include "platform/slicing/CutState.h"

namespace platform::slicing {

// The first stage of a cut: gives every vertex its signed distance from the plane, its side
// (within the tolerance of the plane counts as on it) and its code: for a vertex off the
// plane, its index in its side's piece, numbered in input order; for one on it, its slot in
// the on-plane table.
class VertexClassifier {
public:
    explicit VertexClassifier(CutState& cut) : cut_(cut) {}

    /// Fills the scratch's dist and code, the cut's strict counts and plain flag, and sizes the
    /// on-plane table. Returns false when a distance is not finite (the cut then makes nothing).
    bool Run();

private:
    CutState& cut_;
};

}  // namespace platform::slicing
