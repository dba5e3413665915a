#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/math/Mathf.h"
#include "platform/random/Random.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/slicing/MeshSlicer.h"
#include "platform/slicing/SimdDispatch.h"

using namespace platform;

namespace {

constexpr float kWeld = 1e-5f;

// Appends a triangle wound so that it faces `outward` (clockwise seen from outside).
void AddFacing(Mesh& m, uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
    const Vector3& pa = m.vertices[a].position;
    const Vector3 fn = Vector3::Cross(m.vertices[b].position - pa, m.vertices[c].position - pa);
    if (Vector3::Dot(fn, outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Surface area of the triangles at indices [start, start + count), all of them by default.
double TrianglesArea(const Mesh& m, uint32_t start = 0, uint32_t count = ~0u) {
    const size_t end = std::min<size_t>(m.indices.size(), size_t{start} + count);
    double sum = 0;
    for (size_t t = start; t + 3 <= end; t += 3)
        sum += 0.5 * Vector3::Cross(m.vertices[m.indices[t + 1]].position - m.vertices[m.indices[t]].position,
                                    m.vertices[m.indices[t + 2]].position - m.vertices[m.indices[t]].position)
                         .Magnitude();
    return sum;
}

Mesh Finish(Mesh m) {
    m.EnsureSubMesh();
    m.RecalculateBounds();
    return m;
}

// A closed polycube: unit cells on a grid, every face between a filled and an empty cell with
// its own four vertices (so UV seams run along every edge).
Mesh Voxels(const std::vector<std::array<int, 3>>& cells) {
    std::set<std::array<int, 3>> filled(cells.begin(), cells.end());
    Mesh m;
    const int dirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& c : cells) {
        for (const auto& d : dirs) {
            if (filled.count({c[0] + d[0], c[1] + d[1], c[2] + d[2]})) continue;
            const Vector3 n{float(d[0]), float(d[1]), float(d[2])};
            const Vector3 centre = Vector3{c[0] + 0.5f, c[1] + 0.5f, c[2] + 0.5f} + n * 0.5f;
            const Vector3 u = std::abs(d[0]) ? Vector3{0, 0, 0.5f} : Vector3{0.5f, 0, 0};
            const Vector3 v = Vector3::Cross(n, u);
            const uint32_t base = static_cast<uint32_t>(m.vertices.size());
            m.vertices.push_back({centre - u - v, n, {0, 0}});
            m.vertices.push_back({centre + u - v, n, {1, 0}});
            m.vertices.push_back({centre + u + v, n, {1, 1}});
            m.vertices.push_back({centre - u + v, n, {0, 1}});
            AddFacing(m, base, base + 1, base + 2, n);
            AddFacing(m, base, base + 2, base + 3, n);
        }
    }
    return Finish(std::move(m));
}

// Point of the tube's cross-section polygon: m points around a circle of radius r in the
// (radial, y) plane, exact at 0 and 180 degrees so a cut at y = 0 goes through vertices.
std::pair<float, float> RingPoint(float r, int m, int j) {
    j %= m;
    if (j == 0) return {r, 0.0f};
    if (2 * j == m) return {-r, 0.0f};
    const double b = 2.0 * 3.14159265358979 * j / m;
    return {float(r * std::cos(b)), float(r * std::sin(b))};
}

// A tube of radius r swept along a circle of radius R in the XZ plane, through `arcSegments`
// steps of `arcDegrees`; a full turn gives a torus, less gives a bent "banana" closed by two
// flat end disks.
Mesh Tube(float R, float r, int arcSegments, int ringSegments, float arcDegrees) {
    const bool full = arcDegrees >= 360.0f;
    Mesh m;
    const double step = arcDegrees * 3.14159265358979 / 180.0 / arcSegments;
    auto frame = [&](int i, Vector3& radial, Vector3& tangent) {
        const double aa = (full ? i % arcSegments : i) * step;
        radial = {float(std::cos(aa)), 0.0f, float(std::sin(aa))};
        tangent = {float(-std::sin(aa)), 0.0f, float(std::cos(aa))};
    };
    for (int i = 0; i <= arcSegments; ++i) {
        Vector3 radial, tangent;
        frame(i, radial, tangent);
        for (int j = 0; j <= ringSegments; ++j) {
            const auto [x, y] = RingPoint(r, ringSegments, j);
            const Vector3 p = radial * (R + x) + Vector3{0, y, 0};
            const Vector3 n = (radial * x + Vector3{0, y, 0}).Normalized();
            m.vertices.push_back({p, n, {float(i) / arcSegments, float(j) / ringSegments}});
        }
    }
    const uint32_t row = static_cast<uint32_t>(ringSegments + 1);
    for (int i = 0; i < arcSegments; ++i)
        for (int j = 0; j < ringSegments; ++j) {
            const uint32_t a = i * row + j, b = a + 1, c = a + row + 1, d = a + row;
            const Vector3 out = m.vertices[a].normal + m.vertices[c].normal;
            AddFacing(m, a, b, c, out);
            AddFacing(m, a, c, d, out);
        }
    if (!full) {
        for (int end = 0; end < 2; ++end) {
            Vector3 radial, tangent;
            frame(end == 0 ? 0 : arcSegments, radial, tangent);
            const Vector3 out = end == 0 ? -tangent : tangent;
            const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
            m.vertices.push_back({radial * R, out, {0.5f, 0.5f}});
            for (int j = 0; j < ringSegments; ++j) {
                const auto [x, y] = RingPoint(r, ringSegments, j);
                m.vertices.push_back({radial * (R + x) + Vector3{0, y, 0}, out, {0.5f + x, 0.5f + y}});
            }
            for (int j = 0; j < ringSegments; ++j)
                AddFacing(m, centre, centre + 1 + j, centre + 1 + (j + 1) % ringSegments, out);
        }
    }
    return Finish(std::move(m));
}

// Where the line y = h crosses the tube's cross-section polygon: smallest and largest radial
// offset.
std::pair<double, double> RingChord(float r, int m, float h) {
    double lo = 1e9, hi = -1e9;
    for (int j = 0; j < m; ++j) {
        const auto [x0, y0] = RingPoint(r, m, j);
        const auto [x1, y1] = RingPoint(r, m, j + 1);
        if ((y0 - h) * (y1 - h) > 0 || y0 == y1) continue;
        const double x = x0 + (h - y0) * double(x1 - x0) / (y1 - y0);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return {lo, hi};
}

// Cross-section of a tube cut by the plane y = h: an annular band over the swept polygon.
double TubeSection(float R, float r, int arcSegments, int ringSegments, float arcDegrees, float h) {
    const auto [x1, x2] = RingChord(r, ringSegments, h);
    const double step = arcDegrees * 3.14159265358979 / 180.0 / arcSegments;
    return arcSegments * 0.5 * std::sin(step) * ((R + x2) * (R + x2) - (R + x1) * (R + x1));
}

double PolygonArea(std::vector<std::pair<double, double>> pts) {
    // Convex hull (monotone chain), then the shoelace area.
    std::sort(pts.begin(), pts.end());
    if (pts.size() < 3) return 0.0;
    auto cross = [](const auto& o, const auto& a, const auto& b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<double, double>> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k - 1);
    double a = 0.0;
    for (size_t i = 0, j = hull.size() - 1; i < hull.size(); j = i++)
        a += hull[j].first * hull[i].second - hull[i].first * hull[j].second;
    return 0.5 * std::fabs(a);
}

// Cross-section area of a convex mesh: the hull of where its edges meet the plane.
double ConvexSection(const Mesh& mesh, const SlicePlane& plane) {
    const Vector3 n = plane.normal;
    const Vector3 axis = std::fabs(n.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    const Vector3 u = Vector3::Cross(axis, n).Normalized(), v = Vector3::Cross(n, u);
    std::vector<std::pair<double, double>> pts;
    for (size_t t = 0; t < mesh.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const Vector3& a = mesh.vertices[mesh.indices[t + k]].position;
            const Vector3& b = mesh.vertices[mesh.indices[t + (k + 1) % 3]].position;
            const double da = Vector3::Dot(n, a) - plane.distance, db = Vector3::Dot(n, b) - plane.distance;
            if ((da < 0) == (db < 0) && da != 0) continue;
            const double s = da == db ? 0.0 : da / (da - db);
            const Vector3 p = a + (b - a) * float(s);
            pts.push_back({Vector3::Dot(p, u), Vector3::Dot(p, v)});
        }
    return PolygonArea(pts);
}

SlicePlane Plane(Vector3 normal, float distance) { return {normal.Normalized(), distance}; }

// Checks the cap triangles of a freshly cut piece: all face `outward`, none degenerate, with
// the cap's normal and UVs inside 0..1 that reach both ends on each axis.
void ExpectCapFacing(const Mesh& piece, const Vector3& outward) {
    ASSERT_EQ(piece.subMeshes.size(), 2u);
    const Mesh::SubMesh cap = piece.subMeshes[1];
    ASSERT_GT(cap.indexCount, 0u);
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (uint32_t t = cap.indexStart; t < cap.indexStart + cap.indexCount; t += 3) {
        const MeshVertex& a = piece.vertices[piece.indices[t]];
        const MeshVertex& b = piece.vertices[piece.indices[t + 1]];
        const MeshVertex& c = piece.vertices[piece.indices[t + 2]];
        const Vector3 fn = Vector3::Cross(b.position - a.position, c.position - a.position);
        const float longest = std::max({Vector3::Distance(a.position, b.position),
                                        Vector3::Distance(b.position, c.position),
                                        Vector3::Distance(c.position, a.position)});
        // Facing out, and no zero-area sliver: the area is not negligible next to the longest edge.
        EXPECT_GT(Vector3::Dot(fn, outward), 1e-6f * longest * longest) << "cap triangle " << (t - cap.indexStart) / 3;
        const Vector2 e1 = b.uv - a.uv, e2 = c.uv - a.uv;
        EXPECT_LT(e1.x * e2.y - e1.y * e2.x, 0.0f) << "mirrored cap UVs on triangle " << (t - cap.indexStart) / 3;
        for (const MeshVertex* v : {&a, &b, &c}) {
            EXPECT_NEAR(Vector3::Distance(v->normal, outward), 0.0f, 1e-5f);
            lo[0] = std::min(lo[0], v->uv.x), hi[0] = std::max(hi[0], v->uv.x);
            lo[1] = std::min(lo[1], v->uv.y), hi[1] = std::max(hi[1], v->uv.y);
        }
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(lo[k], 0.0f, 1e-5f);
        EXPECT_NEAR(hi[k], 1.0f, 1e-5f);
    }
}

void ExpectSplitConserves(const Mesh& mesh, const SliceResult& r) {
    ASSERT_TRUE(r.negative && r.positive);
    EXPECT_TRUE(MeshSlicer::IsClosed(*r.negative, kWeld));
    EXPECT_TRUE(MeshSlicer::IsClosed(*r.positive, kWeld));
    const double whole = MeshSlicer::Volume(mesh);
    const double parts = double(MeshSlicer::Volume(*r.negative)) + MeshSlicer::Volume(*r.positive);
    EXPECT_NEAR(parts, whole, 1e-4 * std::fabs(whole));
    EXPECT_GT(MeshSlicer::Volume(*r.negative), 0.0f);
    EXPECT_GT(MeshSlicer::Volume(*r.positive), 0.0f);
}

Mesh UShape() {
    return Voxels({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 2, 0}, {2, 1, 0}, {2, 2, 0}});
}

Mesh TunnelBox() {
    std::vector<std::array<int, 3>> cells;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 3; ++z)
                if (x != 1 || y != 1) cells.push_back({x, y, z});
    return Voxels(cells);
}

// A prism of height 1 over a counter-clockwise polygon in the xy plane, with the top and bottom
// faces made of the given triangles (corner numbers) and two wall quads, one above the other, on
// every side. The cut at mid-height runs along the quads' shared edges, so its outline has points
// only at the corners: the cap sees the bare polygon. Tilted cuts cross the quads' diagonals.
Mesh Prism(const std::vector<std::pair<float, float>>& corners, const std::vector<std::array<uint32_t, 3>>& faces) {
    Mesh m;
    const uint32_t n = static_cast<uint32_t>(corners.size());
    for (float z : {0.0f, 1.0f}) {
        const Vector3 outward{0, 0, z > 0 ? 1.0f : -1.0f};
        const uint32_t base = static_cast<uint32_t>(m.vertices.size());
        for (const auto& c : corners) m.vertices.push_back({{c.first, c.second, z}, outward, {c.first, c.second}});
        for (const auto& f : faces) AddFacing(m, base + f[0], base + f[1], base + f[2], outward);
    }
    for (uint32_t i = 0; i < n; ++i) {
        const auto [x0, y0] = corners[i];
        const auto [x1, y1] = corners[(i + 1) % n];
        const Vector3 outward = Vector3{y1 - y0, x0 - x1, 0}.Normalized();
        for (float z : {0.0f, 0.5f}) {
            const uint32_t base = static_cast<uint32_t>(m.vertices.size());
            m.vertices.push_back({{x0, y0, z}, outward, {0, z}});
            m.vertices.push_back({{x1, y1, z}, outward, {1, z}});
            m.vertices.push_back({{x1, y1, z + 0.5f}, outward, {1, z + 0.5f}});
            m.vertices.push_back({{x0, y0, z + 0.5f}, outward, {0, z + 0.5f}});
            AddFacing(m, base, base + 1, base + 2, outward);
            AddFacing(m, base, base + 2, base + 3, outward);
        }
    }
    return Finish(std::move(m));
}

// An arrowhead: concave, yet star-shaped from its tip.
Mesh ArrowPrism() { return Prism({{0, 0}, {2, 1}, {4, 0}, {2, 3}}, {{{0, 1, 3}}, {{1, 2, 3}}}); }

// A U with corners only: its first convex corner sees past the inner notch.
Mesh UPrism() {
    return Prism({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
                 {{{0, 1, 4}}, {{1, 2, 3}}, {{1, 3, 4}}, {{0, 4, 5}}, {{0, 5, 6}}, {{0, 6, 7}}});
}

struct CutCase {
    std::string name;
    std::function<Mesh()> make;
    SlicePlane plane;
    // Expected area of each cap; negative means "the convex hull of the section".
    double capArea;
};

class SlicerCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(SlicerCut, BothPiecesClosedVolumeKeptCapExact) {
    const CutCase& c = GetParam();
    const Mesh mesh = c.make();
    ASSERT_TRUE(MeshSlicer::IsClosed(mesh, kWeld));
    const SliceResult r = MeshSlicer::Slice(mesh, c.plane);
    ExpectSplitConserves(mesh, r);
    if (!r.negative || !r.positive) return;
    const double expected = c.capArea >= 0 ? c.capArea : ConvexSection(mesh, c.plane);
    EXPECT_NEAR(MeshSlicer::CapArea(*r.negative), expected, 1e-4 * expected);
    EXPECT_NEAR(MeshSlicer::CapArea(*r.positive), expected, 1e-4 * expected);
    ExpectCapFacing(*r.negative, c.plane.normal);
    ExpectCapFacing(*r.positive, -c.plane.normal);
}

const float kEquator24 = 12.0f * 0.25f * std::sin(2.0f * Mathf::PI / 24.0f);

INSTANTIATE_TEST_SUITE_P(
    Shapes, SlicerCut,
    ::testing::Values(
        CutCase{"SphereEquatorThroughVertices", [] { return Primitives::Sphere(); }, Plane({0, 1, 0}, 0), kEquator24},
        CutCase{"SphereTiltedThroughCentre", [] { return Primitives::Sphere(); }, Plane({1, 2, 0.5f}, 0), -1},
        CutCase{"SphereAcrossSeamOffCentre", [] { return Primitives::Sphere(0.5f, 40, 20); },
                Plane({0.3f, 0.1f, 1}, 0.21f), -1},
        CutCase{"SphereNearPole", [] { return Primitives::Sphere(); }, Plane({0.1f, 1, 0.05f}, 0.47f), -1},
        // 20k triangles: the outline has edges only a few weld distances long.
        CutCase{"FineSphereSlanted", [] { return Primitives::Sphere(0.5f, 144, 72); },
                Plane({1, 0.35f, 0.2f}, 0.03f), -1},
        CutCase{"BoxParallelToFace", [] { return Primitives::Box(); }, Plane({1, 0, 0}, 0.2f), 1.0},
        CutCase{"BoxDiagonalThroughEdges", [] { return Primitives::Box(); }, Plane({1, 0, -1}, 0),
                std::sqrt(2.0)},
        CutCase{"BoxCorner", [] { return Primitives::Box(); }, Plane({1, 1, 1}, 0.6f), -1},
        CutCase{"CapsuleTilted", [] { return Primitives::Capsule(); }, Plane({1, 3, 0}, 0.3f), -1},
        CutCase{"ConeAlong", [] { return Primitives::Cone(); }, Plane({1, 0, 0.2f}, 0.1f), -1},
        CutCase{"UAcrossBothArms", UShape, Plane({0, 1, 0}, 1.5f), 2.0},
        CutCase{"UAlongItsInnerFloor", UShape, Plane({0, 1, 0}, 1.0f), 2.0},
        CutCase{"UConcaveSection", UShape, Plane({0, 0, 1}, 0.5f), 7.0},
        CutCase{"BananaThroughVertices", [] { return Tube(1.0f, 0.25f, 24, 12, 160); }, Plane({0, 1, 0}, 0),
                TubeSection(1.0f, 0.25f, 24, 12, 160, 0)},
        CutCase{"BananaOffVertices", [] { return Tube(1.0f, 0.25f, 24, 12, 160); }, Plane({0, 1, 0}, 0.1f),
                TubeSection(1.0f, 0.25f, 24, 12, 160, 0.1f)},
        CutCase{"TorusHoleThroughVertices", [] { return Tube(1.0f, 0.3f, 32, 16, 360); }, Plane({0, 1, 0}, 0),
                TubeSection(1.0f, 0.3f, 32, 16, 360, 0)},
        CutCase{"TorusHoleOffVertices", [] { return Tube(1.0f, 0.3f, 32, 16, 360); }, Plane({0, -1, 0}, 0.17f),
                TubeSection(1.0f, 0.3f, 32, 16, 360, -0.17f)},
        CutCase{"ArrowConcaveSection", ArrowPrism, Plane({0, 0, 1}, 0.5f), 4.0},
        CutCase{"ArrowTilted", ArrowPrism, Plane({0.1f, 0.05f, 1}, 0.5f),
                4.0 * Vector3{0.1f, 0.05f, 1}.Magnitude()},
        CutCase{"UCornersOnlySection", UPrism, Plane({0, 0, 1}, 0.5f), 7.0},
        CutCase{"UCornersOnlyTilted", UPrism, Plane({-0.08f, 0.1f, 1}, 0.5f),
                7.0 * Vector3{-0.08f, 0.1f, 1}.Magnitude()},
        CutCase{"TunnelAcross", TunnelBox, Plane({0, 0, 1}, 1.5f), 8.0},
        CutCase{"TunnelAcrossThroughVertices", TunnelBox, Plane({0, 0, 1}, 1.0f), 8.0},
        CutCase{"TunnelAlongSplitsInTwoStrips", TunnelBox, Plane({1, 0, 0}, 1.5f), 6.0}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(MeshSlicer, RandomPlanesAndPlanesThroughVerticesKeepEveryShapeWhole) {
    // Random planes through the middle of each shape, and planes through three of its vertices
    // (vertices exactly on the plane, on seams, poles and creases).
    struct Shape {
        std::string name;
        Mesh mesh;
        bool convex;
    };
    const Shape shapes[] = {
        {"sphere", Primitives::Sphere(0.5f, 20, 10), true}, {"capsule", Primitives::Capsule(), true},
        {"cone", Primitives::Cone(), true},                {"U", UShape(), false},
        {"tunnel", TunnelBox(), false},                    {"torus", Tube(1.0f, 0.3f, 16, 8, 360), false},
        {"banana", Tube(1.0f, 0.25f, 12, 8, 200), false},
    };
    RandomGenerator rng(7);
    for (const Shape& shape : shapes) {
        const Mesh& m = shape.mesh;
        const float volume = MeshSlicer::Volume(m);
        for (int k = 0; k < 60; ++k) {
            SlicePlane plane;
            if (k % 2 == 0) {
                const Vector3 n = Vector3{rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f)};
                if (n.Magnitude() < 0.1f) continue;
                const Vector3 at = m.bounds.center + Vector3::Scale(m.bounds.extents, {rng.Range(-0.6f, 0.6f),
                                                                                       rng.Range(-0.6f, 0.6f),
                                                                                       rng.Range(-0.6f, 0.6f)});
                plane = {n.Normalized(), Vector3::Dot(n.Normalized(), at)};
            } else {
                const auto pick = [&] {
                    return m.vertices[static_cast<size_t>(rng.Range(0, static_cast<int32_t>(m.vertices.size())))].position;
                };
                const Vector3 a = pick(), b = pick(), c = pick();
                const Vector3 n = Vector3::Cross(b - a, c - a);
                if (n.Magnitude() < 1e-3f) continue;
                plane = {n.Normalized(), Vector3::Dot(n.Normalized(), a)};
            }
            SCOPED_TRACE(shape.name + " plane " + std::to_string(k));
            const SliceResult r = MeshSlicer::Slice(m, plane);
            ASSERT_TRUE(r.negative || r.positive);
            float parts = 0;
            for (const Mesh* piece : {r.negative.get(), r.positive.get()}) {
                if (!piece) continue;
                EXPECT_TRUE(MeshSlicer::IsClosed(*piece, kWeld));
                parts += MeshSlicer::Volume(*piece);
            }
            EXPECT_NEAR(parts, volume, 1e-4f * volume);
            if (!r.negative || !r.positive) continue;
            EXPECT_NEAR(MeshSlicer::CapArea(*r.negative), MeshSlicer::CapArea(*r.positive), 1e-5f);
            if (shape.convex) {
                const double expected = ConvexSection(m, plane);
                EXPECT_NEAR(MeshSlicer::CapArea(*r.negative), expected, 1e-4 * expected + 1e-7);
            }
        }
    }
}

TEST(MeshSlicer, SkinAndCapMeetBitForBitAcrossSeamsAndPoles) {
    // Closed even without welding: the cap reuses the skin's exact positions, so a later cut of
    // a piece never finds a hairline gap to fall into.
    const Mesh sphere = Primitives::Sphere(0.5f, 24, 12);
    const SlicePlane planes[] = {Plane({0.3f, 0.1f, 1}, 0.21f), Plane({0.05f, 1, 0.02f}, 0.46f), Plane({1, 0, 0}, 0)};
    for (const SlicePlane& plane : planes) {
        const SliceResult r = MeshSlicer::Slice(sphere, plane);
        ASSERT_TRUE(r.negative && r.positive);
        EXPECT_TRUE(MeshSlicer::IsClosed(*r.negative, 0.0f));
        EXPECT_TRUE(MeshSlicer::IsClosed(*r.positive, 0.0f));
    }
}

// Every directed edge matched by one running back, counting multiplicity: the closedness a
// piece keeps even where a cut along a crease leaves two solids touching along an edge.
bool EdgesBalanced(const Mesh& m) {
    std::map<std::array<float, 3>, int> ids;
    std::vector<int> id(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3& p = m.vertices[i].position;
        id[i] = ids.emplace(std::array<float, 3>{p.x, p.y, p.z}, static_cast<int>(ids.size())).first->second;
    }
    std::map<std::pair<int, int>, int> count;
    for (size_t t = 0; t < m.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const int a = id[m.indices[t + k]], b = id[m.indices[t + (k + 1) % 3]];
            if (a != b) ++count[{a, b}];
        }
    for (const auto& [edge, n] : count) {
        const auto back = count.find({edge.second, edge.first});
        if (back == count.end() || back->second != n) return false;
    }
    return true;
}

TEST(MeshSlicer, LatticePlanesThroughPolycubesKeepPiecesWhole) {
    // Planes on the voxel lattice run through vertex rows, along faces and along creases, and
    // cut sections whose holes touch their rings or each other at points.
    std::vector<std::array<int, 3>> donut, stairs;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (x != 1 || y != 1) donut.push_back({x, y, 0});
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y <= x; ++y)
            for (int z = 0; z < 2; ++z) stairs.push_back({x, y, z});
    const Mesh shapes[] = {UShape(), TunnelBox(), Voxels(donut), Voxels(stairs)};
    int cuts = 0;
    for (const Mesh& m : shapes) {
        ASSERT_TRUE(MeshSlicer::IsClosed(m, kWeld));
        const float volume = MeshSlicer::Volume(m);
        for (int nx = -1; nx <= 1; ++nx)
            for (int ny = -1; ny <= 1; ++ny)
                for (int nz = 0; nz <= 1; ++nz) {
                    const Vector3 n{float(nx), float(ny), float(nz)};
                    if (n.SqrMagnitude() == 0 || (nz == 0 && (ny < 0 || (ny == 0 && nx < 0)))) continue;
                    for (int k = -2; k <= 12; ++k) {
                        const SlicePlane plane = {n.Normalized(), 0.5f * k / n.Magnitude()};
                        const SliceResult r = MeshSlicer::Slice(m, plane);
                        ASSERT_TRUE(r.negative || r.positive);
                        float parts = 0;
                        for (const Mesh* piece : {r.negative.get(), r.positive.get()}) {
                            if (!piece) continue;
                            EXPECT_TRUE(EdgesBalanced(*piece)) << n.x << " " << n.y << " " << n.z << " k=" << k;
                            parts += MeshSlicer::Volume(*piece);
                        }
                        EXPECT_NEAR(parts, volume, 1e-4f * volume);
                        if (r.negative && r.positive) ExpectCapFacing(*r.negative, plane.normal);
                        ++cuts;
                    }
                }
    }
    EXPECT_GT(cuts, 500);
}

TEST(MeshSlicer, TiltedConcaveSectionMatchesItsOutline) {
    // The U cut by a nearly axial plane: the section is a sheared U whose area is the U's
    // seven unit squares stretched by 1/cos of the tilt.
    const Mesh mesh = UShape();
    const SlicePlane plane = Plane({0.05f, 0.02f, 1}, 0.55f);
    const SliceResult r = MeshSlicer::Slice(mesh, plane);
    ExpectSplitConserves(mesh, r);
    ASSERT_TRUE(r.negative && r.positive);
    const double expected = 7.0 / plane.normal.z;
    EXPECT_NEAR(MeshSlicer::CapArea(*r.negative), expected, 1e-4 * expected);
    ExpectCapFacing(*r.negative, plane.normal);
}

TEST(MeshSlicer, CutOfACutIsClosedAndKeepsTheEarlierCutFace) {
    struct Recut {
        std::string name;
        Mesh mesh;
        SlicePlane first, second;
    };
    const Recut cases[] = {
        {"sphere", Primitives::Sphere(), Plane({0, 1, 0}, 0.05f), Plane({1, 0.2f, 0}, 0.1f)},
        {"banana", Tube(1.0f, 0.25f, 24, 12, 160), Plane({0, 1, 0}, 0.05f), Plane({1, 0.3f, 0.4f}, 0.3f)},
        {"tunnel", TunnelBox(), Plane({0, 0, 1}, 1.5f), Plane({1, 1, 0}, 2.1f)},
    };
    for (const Recut& c : cases) {
        SCOPED_TRACE(c.name);
        const SliceResult first = MeshSlicer::Slice(c.mesh, c.first);
        ASSERT_TRUE(first.negative && first.positive);
        const Mesh& piece = *first.negative;
        const float firstCap = MeshSlicer::CapArea(piece);
        const SliceResult second = MeshSlicer::Slice(piece, c.second);
        ExpectSplitConserves(piece, second);
        ASSERT_TRUE(second.negative && second.positive);
        // The old cut face is split between the new pieces and stays in sub-mesh 1 next to the
        // new cap, which both pieces share.
        const Mesh& a = *second.negative;
        const Mesh& b = *second.positive;
        float newCap = 0;
        for (const Mesh* m : {&a, &b}) {
            const Mesh::SubMesh cap = m->subMeshes[1];
            for (uint32_t t = cap.indexStart; t < cap.indexStart + cap.indexCount; t += 3) {
                const MeshVertex& v0 = m->vertices[m->indices[t]];
                if (std::fabs(std::fabs(Vector3::Dot(v0.normal, c.second.normal)) - 1) > 1e-5f) continue;
                const Vector3 fn = Vector3::Cross(m->vertices[m->indices[t + 1]].position - v0.position,
                                                  m->vertices[m->indices[t + 2]].position - v0.position);
                newCap += 0.5f * fn.Magnitude();
            }
        }
        EXPECT_NEAR(MeshSlicer::CapArea(a) + MeshSlicer::CapArea(b), firstCap + newCap, 1e-4f * (firstCap + newCap));
        EXPECT_GT(newCap, 0.0f);
    }
}

TEST(MeshSlicer, RepeatedCutsStayClosedAndConserveVolume) {
    Mesh piece = Primitives::Sphere(0.5f, 32, 16);
    const float whole = MeshSlicer::Volume(piece);
    float removed = 0;
    const SlicePlane planes[] = {Plane({1, 0.2f, 0}, 0.1f),   Plane({0.3f, 1, 0.2f}, 0.05f), Plane({0, 0.4f, 1}, -0.1f),
                                 Plane({-1, 0.5f, 0.5f}, 0.1f), Plane({0.7f, -1, 0.3f}, 0.1f), Plane({1, 1, 1}, 0.0f)};
    for (const SlicePlane& p : planes) {
        const SliceResult r = MeshSlicer::Slice(piece, p);
        ExpectSplitConserves(piece, r);
        ASSERT_TRUE(r.negative && r.positive);
        removed += MeshSlicer::Volume(*r.positive);
        piece = *r.negative;
    }
    EXPECT_NEAR(MeshSlicer::Volume(piece) + removed, whole, 1e-4f * whole);
}

TEST(MeshSlicer, PlaneMissingOrTouchingGivesOneWholePiece) {
    struct Miss {
        std::string name;
        Mesh mesh;
        SlicePlane plane;
        bool keepsNegative;
    };
    const Miss cases[] = {
        {"sphere above", Primitives::Sphere(), Plane({0, 1, 0}, 2.0f), true},
        {"sphere below", Primitives::Sphere(), Plane({0, 1, 0}, -2.0f), false},
        {"box on its top face", Primitives::Box(), Plane({0, 1, 0}, 0.5f), true},
        {"box on its bottom face", Primitives::Box(), Plane({0, 1, 0}, -0.5f), false},
        {"box a hair inside a face", Primitives::Box(), Plane({1, 0, 0}, 0.5f - 1e-7f), true},
        {"box touching an edge", Primitives::Box(), Plane({1, 1, 0}, std::sqrt(0.5f)), true},
        {"U on the tops of its arms", UShape(), Plane({0, -1, 0}, -3.0f), false},
    };
    for (const Miss& c : cases) {
        SCOPED_TRACE(c.name);
        const SliceResult r = MeshSlicer::Slice(c.mesh, c.plane);
        const std::shared_ptr<Mesh>& kept = c.keepsNegative ? r.negative : r.positive;
        const std::shared_ptr<Mesh>& empty = c.keepsNegative ? r.positive : r.negative;
        ASSERT_TRUE(kept);
        EXPECT_FALSE(empty);
        EXPECT_NEAR(MeshSlicer::Volume(*kept), MeshSlicer::Volume(c.mesh), 1e-6f);
        EXPECT_EQ(kept->TriangleCount(), c.mesh.TriangleCount());
        EXPECT_TRUE(MeshSlicer::IsClosed(*kept, kWeld));
        EXPECT_EQ(MeshSlicer::CapArea(*kept), 0.0f);
    }
}

TEST(MeshSlicer, CutAHairOffAVertexRingSplitsNoTriangle) {
    // The equator's vertices lie within the tolerance: they go to both halves unchanged and no
    // sliver triangles appear.
    const Mesh sphere = Primitives::Sphere();
    const SliceResult r = MeshSlicer::Slice(sphere, Plane({0, 1, 0}, 2e-6f));
    ExpectSplitConserves(sphere, r);
    ASSERT_TRUE(r.negative && r.positive);
    EXPECT_EQ(r.negative->subMeshes[0].indexCount + r.positive->subMeshes[0].indexCount, sphere.indices.size());
    EXPECT_NEAR(MeshSlicer::CapArea(*r.negative), kEquator24, 1e-5f);
}

TEST(MeshSlicer, SplitVerticesInterpolateNormalAndUv) {
    // On the box every skin vertex's UV is a fixed function of its position on its face.
    const Mesh box = Primitives::Box();
    const SliceResult r = MeshSlicer::Slice(box, Plane({1, 0.4f, 0.3f}, 0.1f));
    ASSERT_TRUE(r.negative && r.positive);
    int splitVertices = 0;
    for (const Mesh* m : {r.negative.get(), r.positive.get()}) {
        for (uint32_t i = 0; i < m->subMeshes[0].indexCount; ++i) {
            const MeshVertex& v = m->vertices[m->indices[i]];
            const Vector3& n = v.normal;
            EXPECT_NEAR(n.Magnitude(), 1.0f, 1e-5f);
            EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0f, 1e-5f) << "face normal kept";
            const Vector3& p = v.position;
            if (n.y > 0.5f) {  // the top face maps u along +x, v along +z
                EXPECT_NEAR(v.uv.x, p.x + 0.5f, 1e-5f);
                EXPECT_NEAR(v.uv.y, p.z + 0.5f, 1e-5f);
            } else if (n.x > 0.5f) {  // the +x face maps u along +z, v along +y
                EXPECT_NEAR(v.uv.x, p.z + 0.5f, 1e-5f);
                EXPECT_NEAR(v.uv.y, p.y + 0.5f, 1e-5f);
            }
            if (std::fabs(std::fabs(p.x) - 0.5f) > 1e-4f && std::fabs(std::fabs(p.y) - 0.5f) > 1e-4f &&
                std::fabs(std::fabs(p.z) - 0.5f) > 1e-4f)
                ADD_FAILURE() << "vertex off the box surface";
            if (std::fabs(Vector3::Dot(Vector3{1, 0.4f, 0.3f}.Normalized(), p) - 0.1f) < 1e-5f) ++splitVertices;
        }
    }
    EXPECT_GT(splitVertices, 0);
}

TEST(MeshSlicer, SplitNormalsThatCancelComeOutZero) {
    // Every normal points straight up or down with its side of the equator, so where the cut
    // crosses the edges between the two middle rings (halfway along each) the ends' normals
    // cancel: those split vertices get a zero normal, never one scaled up from rounding noise.
    // Enough splits for the four-at-a-time path and its tail.
    Mesh m = Primitives::Sphere(0.5f, 8, 5);
    for (MeshVertex& v : m.vertices) v.normal = {0.0f, v.position.y >= 0.0f ? 1.0f : -1.0f, 0.0f};
    const SliceResult r = MeshSlicer::Slice(m, Plane({0, 1, 0}, 0));
    ASSERT_TRUE(r.negative && r.positive);
    for (const Mesh* piece : {r.negative.get(), r.positive.get()}) {
        int onCut = 0;
        for (uint32_t i = 0; i < piece->subMeshes[0].indexCount; ++i) {
            const MeshVertex& v = piece->vertices[piece->indices[i]];
            if (std::fabs(v.position.y) > 1e-6f) continue;
            EXPECT_EQ(v.normal, Vector3::Zero());
            ++onCut;
        }
        EXPECT_GE(onCut, 16);
    }
}

TEST(MeshSlicer, PiecesHaveSkinThenCutFaceAndFreshBounds) {
    const Mesh sphere = Primitives::Sphere();
    const SlicePlane plane = Plane({0, 1, 0}, 0.2f);
    const SliceResult r = MeshSlicer::Slice(sphere, plane);
    ASSERT_TRUE(r.negative && r.positive);
    for (const Mesh* m : {r.negative.get(), r.positive.get()}) {
        ASSERT_EQ(m->subMeshes.size(), 2u);
        EXPECT_EQ(m->subMeshes[0].indexStart, 0u);
        EXPECT_EQ(m->subMeshes[1].indexStart, m->subMeshes[0].indexCount);
        EXPECT_EQ(m->subMeshes[1].indexStart + m->subMeshes[1].indexCount, m->indices.size());
        for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size());
    }
    EXPECT_NEAR(r.positive->bounds.min().y, 0.2f, 1e-6f);
    EXPECT_NEAR(r.positive->bounds.max().y, 0.5f, 1e-6f);
    EXPECT_NEAR(r.negative->bounds.max().y, 0.2f, 1e-6f);
    EXPECT_NEAR(r.negative->bounds.min().y, -0.5f, 1e-6f);
}

TEST(MeshSlicer, SkinFromSeveralSubMeshesStaysSkinAndAnEarlierCutFaceStaysCutFace) {
    // A sphere whose middle band of triangles is declared an earlier cut face (sub-mesh 1), with
    // skin both before it (sub-mesh 0) and after it (sub-mesh 2), cut through all three.
    Mesh mesh = Primitives::Sphere(0.5f, 24, 16);
    const uint32_t n = static_cast<uint32_t>(mesh.indices.size()) / 3;
    const uint32_t a = 3 * (n / 3), b = 3 * (2 * n / 3);
    mesh.subMeshes = {{0, a}, {a, b - a}, {b, 3 * n - b}};
    const SlicePlane plane = Plane({0.3f, 1, 0.1f}, 0.02f);
    const SliceResult r = MeshSlicer::Slice(mesh, plane);
    ExpectSplitConserves(mesh, r);
    const Mesh& neg = *r.negative;
    const Mesh& pos = *r.positive;
    const double skin = TrianglesArea(mesh, 0, a) + TrianglesArea(mesh, b, 3 * n - b);
    const double cutFace = TrianglesArea(mesh, a, b - a);
    const double skins = TrianglesArea(neg, 0, neg.subMeshes[0].indexCount) +
                         TrianglesArea(pos, 0, pos.subMeshes[0].indexCount);
    EXPECT_NEAR(skins, skin, 1e-4 * skin);
    // Sub-mesh 1 holds the earlier cut face's share and the new cap, which both pieces have
    // (on the negative piece its vertices face along the plane's normal).
    const Vector3 up = plane.normal.Normalized();
    double section = 0;
    for (uint32_t t = neg.subMeshes[1].indexStart; t < neg.subMeshes[1].indexStart + neg.subMeshes[1].indexCount; t += 3)
        if ((neg.vertices[neg.indices[t]].normal - up).Magnitude() < 1e-5f) section += TrianglesArea(neg, t, 3);
    EXPECT_GT(section, 0.1);
    EXPECT_NEAR(MeshSlicer::CapArea(neg) + MeshSlicer::CapArea(pos), cutFace + 2 * section, 1e-4 * (cutFace + section));
}

TEST(MeshSlicer, NonUnitPlaneNormalIsNormalised) {
    const Mesh box = Primitives::Box();
    const SliceResult unit = MeshSlicer::Slice(box, {{1, 0, 0}, 0.25f});
    const SliceResult scaled = MeshSlicer::Slice(box, {{4, 0, 0}, 1.0f});
    ASSERT_TRUE(unit.negative && scaled.negative);
    EXPECT_NEAR(MeshSlicer::Volume(*unit.negative), 0.75f, 1e-6f);
    EXPECT_NEAR(MeshSlicer::Volume(*scaled.negative), 0.75f, 1e-6f);
}

TEST(MeshSlicer, EmptyOrDegenerateInputGivesNoPieces) {
    Mesh empty;
    Mesh verticesOnly = Primitives::Box();
    verticesOnly.indices.clear();
    verticesOnly.subMeshes.clear();
    Mesh twoIndices = Primitives::Box();
    twoIndices.indices.resize(2);
    twoIndices.subMeshes = {{0, 2}};
    Mesh onePoint;
    onePoint.vertices.assign(3, MeshVertex{{0.1f, 0.2f, 0.3f}, {0, 1, 0}, {0, 0}});
    onePoint.indices = {0, 1, 2, 2, 1, 0};
    onePoint.EnsureSubMesh();
    Mesh notANumber = Primitives::Box();
    notANumber.vertices[3].position.x = std::nanf("");
    Mesh infinite = Primitives::Box();
    infinite.vertices[5].position.y = INFINITY;
    Mesh emptySubMesh = Primitives::Box();
    emptySubMesh.subMeshes = {{0, 0}};
    const std::pair<const char*, const Mesh*> meshes[] = {{"empty", &empty},         {"no indices", &verticesOnly},
                                                          {"two indices", &twoIndices}, {"one point", &onePoint},
                                                          {"NaN", &notANumber},      {"infinity", &infinite},
                                                          {"empty sub-mesh", &emptySubMesh}};
    for (const auto& [name, mesh] : meshes) {
        SCOPED_TRACE(name);
        SliceResult r;
        EXPECT_NO_THROW(r = MeshSlicer::Slice(*mesh, Plane({0, 1, 0}, 0.1f)));
        EXPECT_FALSE(r.negative);
        EXPECT_FALSE(r.positive);
    }
    const Mesh box = Primitives::Box();
    for (const SlicePlane& bad : {SlicePlane{{0, 0, 0}, 0.0f}, SlicePlane{{0, 1, 0}, std::nanf("")},
                                  SlicePlane{{std::nanf(""), 1, 0}, 0.0f}}) {
        SliceResult r;
        EXPECT_NO_THROW(r = MeshSlicer::Slice(box, bad));
        EXPECT_FALSE(r.negative || r.positive);
    }
}

TEST(MeshSlicer, IndexPastTheVerticesIsRefusedByName) {
    // The whole-triangle pass goes eight triangles at a time where it can: a bad index in the
    // first block, in a later one, in the last few triangles, and one too large to be signed.
    const Mesh box = Primitives::Box();
    const Mesh sphere = Primitives::Sphere(0.5f, 5, 4);  // 30 triangles: three blocks and six more
    const uint32_t sphereEnd = static_cast<uint32_t>(sphere.indices.size());
    struct Case {
        const char* name;
        const Mesh* mesh;
        uint32_t at, value;
    };
    const Case cases[] = {{"first block", &box, 7, 24},
                          {"after the blocks", &box, 34, 25},
                          {"later block", &sphere, 50, 1000},
                          {"last index", &sphere, sphereEnd - 1, 77777},
                          {"largest", &sphere, 3, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = *c.mesh;
        mesh.indices[c.at] = c.value;
        try {
            MeshSlicer::Slice(mesh, Plane({0, 1, 0}, 0.01f));
            ADD_FAILURE() << "expected std::invalid_argument";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("index " + std::to_string(c.value)), std::string::npos) << e.what();
        }
    }
    // Refused in its second sub-mesh, after the first was cut: the next cut starts clean.
    const SlicePlane plane = Plane({0.2f, 1, 0.1f}, 0.05f);
    const SliceResult before = MeshSlicer::Slice(sphere, plane);
    Mesh twoParts = sphere;
    const uint32_t half = sphereEnd / 6 * 3;
    twoParts.subMeshes = {{0, half}, {half, sphereEnd - half}};
    twoParts.indices[sphereEnd - 2] = 1000;
    EXPECT_THROW(MeshSlicer::Slice(twoParts, plane), std::invalid_argument);
    const SliceResult after = MeshSlicer::Slice(sphere, plane);
    ASSERT_TRUE(before.negative && after.negative && before.positive && after.positive);
    EXPECT_EQ(after.negative->indices, before.negative->indices);
    EXPECT_EQ(after.positive->indices, before.positive->indices);
    EXPECT_TRUE(MeshSlicer::IsClosed(*after.negative, kWeld));
}

TEST(MeshSlicer, OpenMeshesCutWithoutCapOnTheOpenPart) {
    Mesh quad;
    quad.vertices = {{{-1, 0, -1}, {0, 1, 0}, {0, 0}},
                     {{-1, 0, 1}, {0, 1, 0}, {0, 1}},
                     {{1, 0, 1}, {0, 1, 0}, {1, 1}},
                     {{1, 0, -1}, {0, 1, 0}, {1, 0}}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad = Finish(quad);
    const SliceResult q = MeshSlicer::Slice(quad, Plane({1, 0, 0.3f}, 0.2f));
    ASSERT_TRUE(q.negative && q.positive);
    EXPECT_EQ(q.negative->subMeshes[1].indexCount, 0u);
    EXPECT_EQ(q.positive->subMeshes[1].indexCount, 0u);
    EXPECT_FALSE(MeshSlicer::IsClosed(*q.negative, kWeld));
    // The pieces tile the quad: their areas add up to its 4 square units.
    EXPECT_NEAR(TrianglesArea(*q.negative) + TrianglesArea(*q.positive), 4.0, 1e-5);
    // A quad lying in the plane goes to the side its face looks away from.
    const SliceResult flat = MeshSlicer::Slice(quad, Plane({0, 1, 0}, 0.0f));
    EXPECT_TRUE(flat.negative);
    EXPECT_FALSE(flat.positive);

    // An open tube: cut lengthwise the outline is two open chains (no cap); cut across it is a
    // ring, which is capped.
    Mesh tube = Primitives::Cylinder();
    tube.indices.resize(tube.indices.size() - 2 * 3 * 24);
    tube = Finish(tube);
    tube.subMeshes = {{0, static_cast<uint32_t>(tube.indices.size())}};
    const SliceResult along = MeshSlicer::Slice(tube, Plane({1, 0, 0.1f}, 0.05f));
    ASSERT_TRUE(along.negative && along.positive);
    EXPECT_EQ(along.negative->subMeshes[1].indexCount, 0u);
    EXPECT_EQ(along.positive->subMeshes[1].indexCount, 0u);
    const SliceResult across = MeshSlicer::Slice(tube, Plane({0, 1, 0}, 0.3f));
    ASSERT_TRUE(across.negative && across.positive);
    EXPECT_GT(MeshSlicer::CapArea(*across.negative), 0.7f);
    EXPECT_EQ(across.negative->subMeshes[0].indexCount + across.positive->subMeshes[0].indexCount,
              3 * tube.indices.size());
}

// Open pages of a book standing on one spine along y: page k is a unit square at `angles[k]`
// degrees around the spine, wound so that it faces `sides[k]` of the turn. With a shared spine
// the pages use the same spine vertices (an edge of three faces); otherwise each page has its own.
Mesh Book(const std::vector<float>& angles, const std::vector<int>& sides, bool sharedSpine) {
    Mesh m;
    m.vertices = {{{0, 0, 0}, {1, 0, 0}, {0, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 1}}};
    for (size_t k = 0; k < angles.size(); ++k) {
        const float a = angles[k] * Mathf::Deg2Rad;
        const Vector3 out{std::cos(a), 0, std::sin(a)}, facing = Vector3::Cross({0, 1, 0}, out) * float(sides[k]);
        const uint32_t base = static_cast<uint32_t>(m.vertices.size());
        uint32_t s0 = 0, s1 = 1;
        if (!sharedSpine) {
            m.vertices.push_back(m.vertices[0]);
            m.vertices.push_back(m.vertices[1]);
            s0 = base, s1 = base + 1;
        }
        const uint32_t o0 = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({out, facing, {1, 0}});
        m.vertices.push_back({out + Vector3{0, 1, 0}, facing, {1, 1}});
        AddFacing(m, s0, s1, o0 + 1, facing);
        AddFacing(m, s0, o0 + 1, o0, facing);
    }
    return Finish(m);
}

TEST(MeshSlicer, CubesTouchingAlongAnEdgeCutAcrossItGetOneCapEach) {
    // Every face has its own vertices, so each square of the section has loose ends at its
    // corners; the four at the touching corner weld into one point with two segments each way.
    const Mesh cubes = Voxels({{0, 0, 0}, {1, 1, 0}});
    for (const float tilt : {0.0f, 0.1f}) {
        const SlicePlane plane = Plane({tilt, 0, 1}, 0.5f);
        const SliceResult r = MeshSlicer::Slice(cubes, plane);
        ASSERT_TRUE(r.negative && r.positive);
        EXPECT_TRUE(EdgesBalanced(*r.negative));
        EXPECT_TRUE(EdgesBalanced(*r.positive));
        EXPECT_NEAR(MeshSlicer::Volume(*r.negative) + MeshSlicer::Volume(*r.positive), 2.0f, 1e-4f);
        EXPECT_NEAR(MeshSlicer::CapArea(*r.negative), 2.0f * plane.normal.Magnitude() / plane.normal.z, 1e-4f);
        ExpectCapFacing(*r.negative, plane.normal);
    }
}

TEST(MeshSlicer, OpenPagesMeetingAtTheirSpineAreCutWithoutACap) {
    // Cut across the spine, the pages' outlines meet there: two loose ends that would weld into
    // one point with two segments leaving it, or one split that three faces share.
    struct Case {
        const char* name;
        Mesh book;
    };
    const Case cases[] = {
        {"two pages whose outlines join at the spine", Book({0, 90}, {1, -1}, false)},
        {"two pages whose outlines both leave the spine", Book({0, 90}, {1, 1}, false)},
        {"three pages on one spine edge", Book({0, 120, 240}, {1, 1, 1}, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SliceResult r = MeshSlicer::Slice(c.book, Plane({0, 1, 0.2f}, 0.5f));
        ASSERT_TRUE(r.negative && r.positive);
        EXPECT_EQ(r.negative->subMeshes[1].indexCount, 0u);
        EXPECT_EQ(r.positive->subMeshes[1].indexCount, 0u);
        EXPECT_NEAR(TrianglesArea(*r.negative) + TrianglesArea(*r.positive), TrianglesArea(c.book), 1e-5);
        for (const Mesh* piece : {r.negative.get(), r.positive.get()})
            for (uint32_t i : piece->indices) ASSERT_LT(i, piece->vertices.size());
    }
}

TEST(MeshSlicer, InsideOutMeshGetsCapsWoundLikeItsSkin) {
    Mesh inverted = Primitives::Sphere();
    for (size_t t = 0; t < inverted.indices.size(); t += 3) std::swap(inverted.indices[t + 1], inverted.indices[t + 2]);
    const SliceResult r = MeshSlicer::Slice(inverted, Plane({0.2f, 1, 0}, 0.1f));
    ASSERT_TRUE(r.negative && r.positive);
    EXPECT_TRUE(MeshSlicer::IsClosed(*r.negative, kWeld));
    EXPECT_TRUE(MeshSlicer::IsClosed(*r.positive, kWeld));
    EXPECT_LT(MeshSlicer::Volume(*r.negative), 0.0f);
    EXPECT_NEAR(MeshSlicer::Volume(*r.negative) + MeshSlicer::Volume(*r.positive), MeshSlicer::Volume(inverted),
                1e-4f * std::fabs(MeshSlicer::Volume(inverted)));
}

TEST(MeshSlicer, ConcurrentCutsMatchASingleThreadedCut) {
    const Mesh sphere = Primitives::Sphere(0.5f, 48, 24);
    const Mesh tunnel = TunnelBox();
    const SlicePlane planes[] = {Plane({1, 0.3f, 0.2f}, 0.05f), Plane({0, 0, 1}, 1.5f)};
    const SliceResult expectSphere = MeshSlicer::Slice(sphere, planes[0]);
    const SliceResult expectTunnel = MeshSlicer::Slice(tunnel, planes[1]);
    auto same = [](const Mesh& a, const Mesh& b) {
        if (a.vertices.size() != b.vertices.size() || a.indices != b.indices) return false;
        for (size_t i = 0; i < a.vertices.size(); ++i)
            if (!(a.vertices[i].position == b.vertices[i].position) || !(a.vertices[i].uv == b.vertices[i].uv))
                return false;
        return true;
    };
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int k = 0; k < 40; ++k) {
                const bool useSphere = (k + w) % 2 == 0;
                const SliceResult r = MeshSlicer::Slice(useSphere ? sphere : tunnel, planes[useSphere ? 0 : 1]);
                const SliceResult& e = useSphere ? expectSphere : expectTunnel;
                if (!r.negative || !r.positive || !same(*r.negative, *e.negative) || !same(*r.positive, *e.positive))
                    ++mismatches[static_cast<size_t>(w)];
            }
        });
    for (std::thread& t : workers) t.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
}

TEST(MeshSlicer, EverySimdPathCutsBitForBitAlike) {
    // The scalar code is the reference: every SIMD path this machine can run must give the same
    // pieces, byte for byte. Shapes and planes that reach every kernel: long runs of whole
    // triangles, vertices on the plane (seams, poles, creases), holes, fans of many corners,
    // and a second cut of a piece (an earlier cut face).
    using slicing::SimdDispatch;
    using slicing::SimdPath;
    const Mesh sphere = Primitives::Sphere(0.5f, 48, 24);
    const SliceResult half = MeshSlicer::Slice(sphere, Plane({0.2f, 1, 0.1f}, 0.05f));
    ASSERT_TRUE(half.negative);
    const Mesh shapes[] = {sphere, *half.negative, Primitives::Capsule(), UShape(), TunnelBox(),
                           Tube(1.0f, 0.3f, 16, 8, 360), Voxels({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 1}})};
    auto sameBytes = [](const Mesh* a, const Mesh* b) {
        if (!a || !b) return a == b;
        return a->vertices.size() == b->vertices.size() &&
               std::memcmp(a->vertices.data(), b->vertices.data(), a->vertices.size() * sizeof(MeshVertex)) == 0 &&
               a->indices == b->indices && a->subMeshes.size() == b->subMeshes.size() &&
               std::equal(a->subMeshes.begin(), a->subMeshes.end(), b->subMeshes.begin(),
                          [](const Mesh::SubMesh& x, const Mesh::SubMesh& y) {
                              return x.indexStart == y.indexStart && x.indexCount == y.indexCount;
                          }) &&
               a->bounds.center == b->bounds.center && a->bounds.extents == b->bounds.extents;
    };
    RandomGenerator rng(11);
    int cuts = 0;
    for (size_t shape = 0; shape < std::size(shapes); ++shape) {
        const Mesh& m = shapes[shape];
        for (int k = 0; k < 40; ++k) {
            SlicePlane plane;
            if (k % 2 == 0) {
                const Vector3 n{rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f)};
                if (n.Magnitude() < 0.1f) continue;
                const Vector3 at = m.bounds.center + Vector3::Scale(m.bounds.extents, {rng.Range(-0.6f, 0.6f),
                                                                                       rng.Range(-0.6f, 0.6f),
                                                                                       rng.Range(-0.6f, 0.6f)});
                plane = {n.Normalized(), Vector3::Dot(n.Normalized(), at)};
            } else {
                const auto pick = [&] {
                    return m.vertices[static_cast<size_t>(rng.Range(0, static_cast<int32_t>(m.vertices.size())))].position;
                };
                const Vector3 a = pick(), b = pick(), c = pick();
                const Vector3 n = Vector3::Cross(b - a, c - a);
                if (n.Magnitude() < 1e-3f) continue;
                plane = {n.Normalized(), Vector3::Dot(n.Normalized(), a)};
            }
            SliceResult reference;
            {
                const SimdDispatch::Scope scalar(SimdPath::Scalar);
                reference = MeshSlicer::Slice(m, plane);
            }
            ++cuts;
            for (const SimdPath path : {SimdPath::Sse2, SimdPath::Avx2}) {
                if (path > SimdDispatch::Best()) continue;
                const SimdDispatch::Scope forced(path);
                const SliceResult r = MeshSlicer::Slice(m, plane);
                SCOPED_TRACE("shape " + std::to_string(shape) + " plane " + std::to_string(k) + " on " +
                             SimdDispatch::Name(path));
                EXPECT_TRUE(sameBytes(r.negative.get(), reference.negative.get()));
                EXPECT_TRUE(sameBytes(r.positive.get(), reference.positive.get()));
            }
        }
    }
    EXPECT_GT(cuts, 200);
}

TEST(MeshSlicer, IsClosedSpotsHolesAndFlippedTriangles) {
    const Mesh box = Primitives::Box();
    EXPECT_TRUE(MeshSlicer::IsClosed(box, kWeld));
    EXPECT_TRUE(MeshSlicer::IsClosed(box, 0.0f));
    Mesh holed = box;
    holed.indices.resize(holed.indices.size() - 3);
    EXPECT_FALSE(MeshSlicer::IsClosed(holed, kWeld));
    Mesh flipped = box;
    std::swap(flipped.indices[1], flipped.indices[2]);
    EXPECT_FALSE(MeshSlicer::IsClosed(flipped, kWeld));
    EXPECT_FALSE(MeshSlicer::IsClosed(Mesh{}, kWeld));
    EXPECT_NEAR(MeshSlicer::Volume(box), 1.0f, 1e-6f);
}

}  // namespace
