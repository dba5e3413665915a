/*
 * Checks the conventions and edge cases of the vector, quaternion and matrix code: the order and
 * direction of Euler turns, what happens to zero-length input, and how a combined transform is put
 * together. Results are compared within a small tolerance, except where the exact value or the
 * exact bits matter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "support/VectorAssertions.h"

using namespace platform;

// Different angle triples can describe the same turn, so the rotations are compared rather than
// the angles. The angles themselves are checked just for their range and for two inputs with known
// answers, such as -30 coming back as 330.
TEST(Math, EulerRoundTripKeepsEachAngleIn0To360) {
    const Vector3 cases[] = {{10, 20, 30}, {-30, 45, 0}, {0, -170, 5}, {80, 270, 359}, {0, 0, 0}, {350, 10, 180}};
    for (const Vector3& e : cases) {
        Quaternion q = Quaternion::Euler(e);
        Vector3 back = q.EulerAngles();
        Quaternion q2 = Quaternion::Euler(back);
        EXPECT_LT(Quaternion::Angle(q, q2), 0.05f) << e.x << "," << e.y << "," << e.z;
        for (float v : {back.x, back.y, back.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
    }
    ExpectNear(Quaternion::Euler(30, 40, 50).EulerAngles(), {30, 40, 50}, 1e-3f);
    ExpectNear(Quaternion::Euler(-30, 0, 0).EulerAngles(), {330, 0, 0}, 1e-3f);
}

TEST(Math, EulerOrderIsZThenXThenY) {
    Quaternion q = Quaternion::Euler(90, 90, 0);
    // Forward turned down by x = 90, then about Y: stays pointing down.
    ExpectNear(q * Vector3::Forward(), {0, -1, 0});
    // Right axis only sees the y turn.
    ExpectNear(q * Vector3::Right(), {0, 0, -1});
    Quaternion z = Quaternion::Euler(0, 90, 90);
    // Up turned by z = 90 to -X, then by y = 90 about Y to +Z.
    ExpectNear(z * Vector3::Up(), {0, 0, 1});
}

TEST(Math, LeftHandedYawTurnsForwardToRight) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
}

TEST(Math, LookRotationFacesTheDirection) {
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0.2f, -0.5f, 2}};
    for (const Vector3& d : dirs) {
        Quaternion q = Quaternion::LookRotation(d);
        ExpectNear(q * Vector3::Forward(), d.Normalized());
        // A level right axis and an up axis pointing upwards mean the rotation adds no roll.
        EXPECT_NEAR((q * Vector3::Right()).y, 0.0f, 1e-5f);
        EXPECT_GT((q * Vector3::Up()).y, 0.0f);
    }
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // Looking straight up leaves the sideways direction open, so nothing but the forward axis is
    // checked.
    ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
}

TEST(Math, LerpTakesTheShorterWayAndNormalises) {
    Quaternion a = Quaternion::Euler(0, 10, 0);
    Quaternion b = Quaternion::Euler(0, 30, 0);
    // Negating all four parts gives the same rotation, but a plain blend with it would take the
    // long way round. Halfway between 10 and 30 degrees has to stay 20.
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    Quaternion m = Quaternion::Lerp(a, negB, 0.5f);
    EXPECT_NEAR(m.EulerAngles().y, 20.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Dot(m, m), 1.0f, 1e-5f);
}

TEST(Math, VectorHelpers) {
    // Too short to have a usable direction, so it becomes zero instead of a unit vector.
    EXPECT_EQ(Vector3::Normalize({1e-6f, 0, 0}), Vector3::Zero());
    EXPECT_FLOAT_EQ(Vector3::Angle({1, 0, 0}, {0, 1, 0}), 90.0f);
    // An angle to a zero vector is undefined; the code answers 0 rather than a NaN.
    EXPECT_FLOAT_EQ(Vector3::Angle({0, 0, 0}, {0, 1, 0}), 0.0f);
    ExpectNear(Vector3::ProjectOnPlane({1, 2, 3}, {0, 1, 0}), {1, 0, 3});
    // The sword's screen-centre aim (0, 0.4, 1) pitches up by about 21.8 degrees.
    Vector3 aim{0, 0.4f, 1};
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::ProjectOnPlane(aim, Vector3::Right())), 21.8014f, 1e-3f);
}

// TRS is the rotation matrix with its columns scaled and the translation put in, to the last bit
// (the sign of a zero included): transforms, colliders and the renderer all build their matrices
// with it, and the bot's runs replay only if it never drifts.
TEST(Math, TrsIsTheRotationScaledAndMovedExactly) {
    struct Case {
        Vector3 t;
        Vector3 euler;
        Vector3 s;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, -2, 3.5f}, {10, 20, 30}, {2, 3, 4}},
        {{-0.25f, 7, 1e4f}, {-170, 89.9f, 45}, {0.5f, -1, 1e-3f}},
        {{3, 3, 3}, {33.3f, -66.6f, 99.9f}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.euler.x, c.euler.y, c.euler.z);
        const Matrix4x4 built = Matrix4x4::TRS(c.t, q, c.s);
        // The slow way to the same matrix: each column of the rotation is multiplied by its axis'
        // scale, then the translation goes into the last column.
        Matrix4x4 product = Matrix4x4::Rotate(q);
        for (int row = 0; row < 3; ++row) {
            product.At(row, 0) *= c.s.x;
            product.At(row, 1) *= c.s.y;
            product.At(row, 2) *= c.s.z;
        }
        product.At(0, 3) = c.t.x;
        product.At(1, 3) = c.t.y;
        product.At(2, 3) = c.t.z;
        // The bytes are compared because == treats 0.0 and -0.0 as equal, while a different sign
        // bit counts as drift here.
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(std::memcmp(&built.m[k], &product.m[k], sizeof(float)), 0)
                << "entry " << k << " of the case at " << c.t.x << ": " << built.m[k] << " against " << product.m[k];
    }
}

TEST(Math, MatrixInverseAndTrs) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    Vector3 p{0.5f, -1, 2};
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    ExpectNear(m.MultiplyPoint3x4({0, 0, 0}), {1, 2, 3});
    // The near plane at 0.3 has to land on depth -1 and the far plane at 1000 on +1, with the view
    // looking along positive z.
    Matrix4x4 proj = Matrix4x4::Perspective(60, 0.5f, 0.3f, 1000);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 0.3f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 1000}).z, 1.0f, 1e-4f);
}
