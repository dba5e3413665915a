/*
 * Checks the generated primitive meshes as solids and as vertex layouts. One parameterised test
 * runs over a table of shapes, each with its expected bounds and volume, and proves closure,
 * winding, normals and texture direction. The plain tests after it pin what such general checks
 * can't see: duplicated seam and pole vertices, separate box faces, and the slope of a cone's
 * normals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/math/Mathf.h"
#include "platform/render/Primitives.h"
#include "platform/slicing/MeshSlicer.h"

using namespace platform;

namespace {

// One row of the table: a finished mesh and the numbers it must match. The centre defaults to the
// origin and is given only for the three-sided shapes, which are not symmetric in x.
struct PrimitiveCase {
    std::string name;
    Mesh mesh;
    Vector3 extents;
    double volume;
    double volumeTolerance;  // relative
    Vector3 center{};
};

// The polygon is n triangles from the centre, each of area r * r * sin(2 pi / n) / 2. For r = 1
// and n = 3 that makes 1.5 * 0.866 = 1.299.
double RegularPolygonArea(double r, int n) { return 0.5 * n * r * r * std::sin(2.0 * Mathf::PI / n); }

class PrimitiveShape : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveShape, ClosedOutwardAndSized) {
    const PrimitiveCase& c = GetParam();
    const Mesh& m = c.mesh;
    // Without triangles the loop over them below would pass without checking anything.
    ASSERT_GT(m.TriangleCount(), 0u);
    EXPECT_TRUE(MeshSlicer::IsClosed(m, 1e-6f));
    ASSERT_EQ(m.subMeshes.size(), 1u);
    EXPECT_EQ(m.subMeshes[0].indexStart, 0u);
    EXPECT_EQ(m.subMeshes[0].indexCount, m.indices.size());
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(m.bounds.center[k], c.center[k], 1e-5f);
        EXPECT_NEAR(m.bounds.extents[k], c.extents[k], 1e-5f);
    }
    EXPECT_NEAR(MeshSlicer::Volume(m), c.volume, c.volumeTolerance * c.volume);
    for (const MeshVertex& v : m.vertices) {
        EXPECT_NEAR(v.normal.Magnitude(), 1.0f, 1e-5f);
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
        EXPECT_GE(v.uv.y, 0.0f);
        EXPECT_LE(v.uv.y, 1.0f);
    }
    // Clockwise seen from outside: the winding's normal agrees with the vertex normals (and, the
    // mesh being closed with positive volume, points out); the texture reads unmirrored, which
    // for a clockwise triangle means a negative signed area in UV space.
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const MeshVertex& a = m.vertices[m.indices[t]];
        const MeshVertex& b = m.vertices[m.indices[t + 1]];
        const MeshVertex& d = m.vertices[m.indices[t + 2]];
        const Vector3 fn = Vector3::Cross(b.position - a.position, d.position - a.position);
        // A triangle without area has no direction, so the comparison with the normals would mean
        // nothing; the test stops here instead.
        ASSERT_GT(fn.Magnitude(), 0.0f) << "degenerate triangle " << t / 3;
        EXPECT_GT(Vector3::Dot(fn, a.normal + b.normal + d.normal), 0.0f) << "triangle " << t / 3;
        const Vector2 e1 = b.uv - a.uv, e2 = d.uv - a.uv;
        EXPECT_LT(e1.x * e2.y - e1.y * e2.x, 0.0f) << "mirrored UVs on triangle " << t / 3;
    }
}

// Spheres and capsules are compared with the ideal round volume, so they get a loose tolerance
// that shrinks as segments are added: 3 percent by default, 0.2 percent for 96 by 64. Cylinders
// and cones use the true polygon area and must match closely. The three-sided shapes have corners
// at x = 1 and x = -0.5, hence centre 0.25 and extent 0.75. The coarsest sphere is two pyramids of
// height 1 on that triangle, 2 * 1.299 / 3 = 0.866. A capsule with height 0.6 and radius 0.5 is
// expected to end up as a plain sphere.
INSTANTIATE_TEST_SUITE_P(
    Defaults, PrimitiveShape,
    ::testing::Values(
        PrimitiveCase{"Box", Primitives::Box(), {0.5f, 0.5f, 0.5f}, 1.0, 1e-6},
        PrimitiveCase{"BoxSized", Primitives::Box({2, 1, 0.5f}), {1, 0.5f, 0.25f}, 1.0, 1e-6},
        PrimitiveCase{"Sphere", Primitives::Sphere(), {0.5f, 0.5f, 0.5f}, 4.0 / 3.0 * Mathf::PI / 8, 0.03},
        PrimitiveCase{"SphereFine", Primitives::Sphere(2.0f, 96, 64), {2, 2, 2}, 4.0 / 3.0 * Mathf::PI * 8, 0.002},
        PrimitiveCase{"SphereCoarsest", Primitives::Sphere(1.0f, 3, 2), {0.75f, 1, std::sqrt(3.0f) / 2},
                      std::sqrt(3.0) / 2, 1e-5, {0.25f, 0, 0}},
        PrimitiveCase{"Capsule", Primitives::Capsule(), {0.5f, 1, 0.5f}, Mathf::PI * 0.25 + 4.0 / 3.0 * Mathf::PI / 8,
                      0.03},
        PrimitiveCase{"CapsuleShorterThanItsWidth", Primitives::Capsule(0.5f, 0.6f), {0.5f, 0.5f, 0.5f},
                      4.0 / 3.0 * Mathf::PI / 8, 0.03},
        PrimitiveCase{"Cylinder", Primitives::Cylinder(), {0.5f, 1, 0.5f}, RegularPolygonArea(0.5, 24) * 2, 1e-5},
        PrimitiveCase{"CylinderTriangular", Primitives::Cylinder(1, 1, 3), {0.75f, 0.5f, std::sqrt(3.0f) / 2},
                      RegularPolygonArea(1, 3), 1e-5, {0.25f, 0, 0}},
        PrimitiveCase{"Cone", Primitives::Cone(), {0.5f, 0.5f, 0.5f}, RegularPolygonArea(0.5, 24) / 3, 1e-5}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return info.param.name; });

TEST(Primitives, SphereHasSeamAndPoleVerticesLikeAUvSphere) {
    const int lon = 24, lat = 16;
    const Mesh s = Primitives::Sphere(0.5f, lon, lat);
    // 15 inner rings of 25 vertices, one more than the segments because the seam column is
    // doubled, plus 24 at each pole make 423. The two polar bands have 24 triangles each and the
    // 14 bands between them 48, together 720.
    EXPECT_EQ(s.vertices.size(), size_t((lon + 1) * (lat - 1) + 2 * lon));
    EXPECT_EQ(s.TriangleCount(), size_t(2 * lon * (lat - 1)));
    int poles = 0, seamPairs = 0;
    for (const MeshVertex& v : s.vertices) {
        EXPECT_NEAR(Vector3::Distance(v.normal, v.position / 0.5f), 0.0f, 1e-5f);
        if (v.position.x == 0 && v.position.z == 0 && std::fabs(v.position.y) == 0.5f) ++poles;
        // Only the column at u = 0 is followed up. Each of its vertices on an inner ring needs a
        // twin at u = 1 with the same height and position, or the texture would run backwards
        // across the last segment.
        if (v.uv.x != 0.0f) continue;
        for (const MeshVertex& w : s.vertices)
            if (w.uv.x == 1.0f && w.uv.y == v.uv.y && w.position == v.position) ++seamPairs;
    }
    EXPECT_EQ(poles, 2 * lon);
    EXPECT_EQ(seamPairs, lat - 1);
}

TEST(Primitives, BoxFacesOwnTheirVerticesAndFullUvSquare) {
    const Mesh b = Primitives::Box();
    EXPECT_EQ(b.vertices.size(), 24u);
    EXPECT_EQ(b.TriangleCount(), 12u);
    for (size_t f = 0; f < 6; ++f) {
        // The corners (0,0), (1,0), (0,1) and (1,1) add up to 0 + 1 + 1 + 2 = 4, so a face using
        // only part of the texture falls short.
        float uvSum = 0;
        for (size_t k = 0; k < 4; ++k) {
            const MeshVertex& v = b.vertices[4 * f + k];
            EXPECT_EQ(v.normal, b.vertices[4 * f].normal);
            EXPECT_NEAR(Vector3::Dot(v.position, v.normal), 0.5f, 1e-6f) << "vertex on its own face";
            uvSum += v.uv.x + v.uv.y;
        }
        EXPECT_EQ(uvSum, 4.0f);
    }
}

TEST(Primitives, ConeSideNormalsLeanUpAndCylinderCapsAreFlat) {
    const Mesh cone = Primitives::Cone(0.5f, 1.0f, 24);
    // The side normal is perpendicular to a slope that goes 0.5 out over 1.0 down, so its upward
    // part is 0.5 / sqrt(0.25 + 1), about 0.447.
    const float lean = 0.5f / std::sqrt(1.25f);
    int side = 0;
    // The base faces down, so an upward normal picks out the side vertices only.
    for (const MeshVertex& v : cone.vertices)
        if (v.normal.y > 0) {
            EXPECT_NEAR(v.normal.y, lean, 1e-5f);
            ++side;
        }
    EXPECT_EQ(side, 24 + 25);
    const Mesh cyl = Primitives::Cylinder();
    // The default cylinder reaches from y = -1 to y = 1, so on both flat caps the height equals
    // the normal's y. Side vertices have level normals and are passed over by the 0.5 limit.
    for (const MeshVertex& v : cyl.vertices)
        if (std::fabs(v.normal.y) > 0.5f) {
            EXPECT_EQ(v.position.y, v.normal.y);
        }
}

}  // namespace
