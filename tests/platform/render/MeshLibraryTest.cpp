/*
 * Checks the built-in primitive meshes by their geometry, then the lookup by name. Each shape is
 * compared with its exact volume and bounds, and its triangles are tested for winding, normals and
 * a closed surface. Volume alone would not show a single flipped triangle or a small hole, which
 * is why the edges are counted too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "platform/math/Mathf.h"
#include "platform/render/MeshLibrary.h"

using namespace platform;

namespace {

// Signed volume enclosed by the triangles; positive when every face winds clockwise seen from
// outside (its edge cross product points out of the shape).
float SignedVolume(const Mesh& m) {
    // Summed in double so that many small terms lose little precision.
    double v = 0.0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3& a = m.vertices[m.indices[i]].position;
        const Vector3& b = m.vertices[m.indices[i + 1]].position;
        const Vector3& c = m.vertices[m.indices[i + 2]].position;
        // Each term is the signed volume of the tetrahedron between the origin and one triangle.
        // On a closed surface the parts outside the shape cancel, so the origin may lie anywhere.
        v += Vector3::Dot(a, Vector3::Cross(b - a, c - a)) / 6.0;
    }
    return static_cast<float>(v);
}

}  // namespace

TEST(MeshLibraryTest, EveryPrimitiveIsClosedWoundClockwiseFromOutsideWithOutwardNormals) {
    struct Case {
        const char* name;
        float volume;   // of the exact shape; the tessellation is a little smaller
        Vector3 extents;
    };
    const float pi = Mathf::PI;
    // The round shapes have radius 0.5. The capsule is a cylinder of height 1 plus a whole sphere,
    // 0.785 + 0.524 = 1.309, and stands 2 high; the cylinder is also 2 high, the cone 1.
    const Case cases[] = {
        {"box", 1.0f, {0.5f, 0.5f, 0.5f}},
        {"sphere", 4.0f / 3.0f * pi * 0.125f, {0.5f, 0.5f, 0.5f}},
        {"capsule", pi * 0.25f * 1.0f + 4.0f / 3.0f * pi * 0.125f, {0.5f, 1.0f, 0.5f}},
        {"cylinder", pi * 0.25f * 2.0f, {0.5f, 1.0f, 0.5f}},
        {"cone", pi * 0.25f / 3.0f, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<const Mesh> mesh = MeshLibrary::Get(c.name);
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->subMeshes.size(), 1u);
        EXPECT_EQ(mesh->subMeshes[0].indexCount, mesh->indices.size());
        EXPECT_NEAR(SignedVolume(*mesh), c.volume, c.volume * 0.05f);
        EXPECT_NEAR(mesh->bounds.extents.x, c.extents.x, 1e-3f);
        EXPECT_NEAR(mesh->bounds.extents.y, c.extents.y, 1e-3f);
        EXPECT_NEAR(mesh->bounds.extents.z, c.extents.z, 1e-3f);
        // The outward test below relies on the shape lying around the origin.
        EXPECT_NEAR(mesh->bounds.center.Magnitude(), 0.0f, 1e-3f);

        // Closed once welded by position: every edge is used once in each direction.
        std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> edges;
        // Vertices at one place may differ in their normals and so have separate indices. Keys use
        // the position rounded to four decimals instead, and adding 0.0f turns -0 into 0.
        auto key = [&](uint32_t i) {
            const Vector3& p = mesh->vertices[i].position;
            auto r = [](float f) { return std::round(f * 1e4f) / 1e4f + 0.0f; };
            return std::make_tuple(r(p.x), r(p.y), r(p.z));
        };
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            uint32_t t[3] = {mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]};
            const Vector3& a = mesh->vertices[t[0]].position;
            // Not normalised, since only signs are tested. A triangle without area gives a zero
            // vector and fails the checks below.
            Vector3 face = Vector3::Cross(mesh->vertices[t[1]].position - a, mesh->vertices[t[2]].position - a);
            Vector3 centroid = (a + mesh->vertices[t[1]].position + mesh->vertices[t[2]].position) / 3.0f;
            // Every primitive is convex around the origin, so outward is away from it.
            EXPECT_GT(Vector3::Dot(face, centroid), 0.0f) << "triangle " << i / 3 << " winds the wrong way";
            for (uint32_t v : t)
                EXPECT_GT(Vector3::Dot(mesh->vertices[v].normal, face), 0.0f) << "normal points inward at triangle " << i / 3;
            // Edges are stored with their direction; e = 2 joins the last corner to the first.
            // Neighbours with the same winding walk their shared edge in opposite directions.
            for (int e = 0; e < 3; ++e) edges[{key(t[e]), key(t[(e + 1) % 3])}]++;
        }
        for (const auto& [edge, count] : edges) {
            EXPECT_EQ(count, 1);
            auto back = edges.find({edge.second, edge.first});
            EXPECT_TRUE(back != edges.end() && back->second == 1) << "an open edge";
        }
    }
}

TEST(MeshLibraryTest, NamesShareOneMeshAndUnknownNamesGiveNothing) {
    for (const std::string& name : MeshLibrary::Names()) {
        EXPECT_TRUE(MeshLibrary::Get(name)) << name;
        // Both temporary pointers live until the comparison is done, so equal addresses mean one
        // shared mesh.
        EXPECT_EQ(MeshLibrary::Get(name).get(), MeshLibrary::Get(name).get()) << name;
    }
    EXPECT_EQ(MeshLibrary::Get("teapot"), nullptr);
    EXPECT_EQ(MeshLibrary::Get(""), nullptr);
}
