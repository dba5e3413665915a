/*
 * Checks how a box is carried by a matrix and how it grows to take in another box. The first test
 * works out the expected box the slow way, corner by corner, and compares it with the result of
 * Transformed.
 */
#include <gtest/gtest.h>

#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "support/VectorAssertions.h"

using namespace platform;

// The carried box is the tightest box around the eight carried corners, whatever the turn,
// the stretch (a mirror included) and the move.
TEST(Bounds, TransformedHoldsExactlyTheCarriedCorners) {
    const Bounds local({0.5f, -1.0f, 2.0f}, {1.0f, 0.25f, 3.0f});
    struct Case {
        Vector3 move;
        Vector3 euler;
        Vector3 scale;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{3, -2, 7}, {0, 0, 0}, {2, 0.5f, 1}},
        {{0, 0, 0}, {0, 45, 0}, {1, 1, 1}},
        {{-4, 1, 2}, {15, -30, 70}, {1.5f, 2, 0.25f}},
        {{1, 1, 1}, {90, 0, 0}, {-1, 1, 3}},
    };
    for (const Case& c : cases) {
        const Matrix4x4 m = Matrix4x4::TRS(c.move, Quaternion::Euler(c.euler.x, c.euler.y, c.euler.z), c.scale);
        // Starts as an empty box at a real corner; starting at the origin could stretch the result
        // to a point that is not part of the box.
        Bounds corners(m.MultiplyPoint3x4(local.min()), Vector3::Zero());
        // The three bits of the counter pick the signs: 5 is binary 101, so +x, -y, +z.
        for (int corner = 0; corner < 8; ++corner) {
            corners.Encapsulate(m.MultiplyPoint3x4(local.center + Vector3{corner & 1 ? local.extents.x : -local.extents.x,
                                                                          corner & 2 ? local.extents.y : -local.extents.y,
                                                                          corner & 4 ? local.extents.z : -local.extents.z}));
        }
        const Bounds box = local.Transformed(m);
        ExpectNear(box.min(), corners.min(), 1e-4f);
        ExpectNear(box.max(), corners.max(), 1e-4f);
    }
}

TEST(Bounds, EncapsulatingABoxSpansBoth) {
    Bounds a = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
    a.Encapsulate(Bounds::FromMinMax({-2, 0.5f, 0.25f}, {0.5f, 3, 0.75f}));
    ExpectNear(a.min(), {-2, 0, 0});
    ExpectNear(a.max(), {1, 3, 1});
    a.Encapsulate(Bounds::FromMinMax({0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}));
    // A box already inside must change nothing, so no tolerance is allowed.
    ExpectNear(a.min(), {-2, 0, 0}, 0.0f);
    ExpectNear(a.max(), {1, 3, 1}, 0.0f);
}
