#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/math/Mathf.h"

namespace platform {
namespace {

// One ring of a surface of revolution: radius and height of the ring, the outward normal in
// the (radial, up) plane and the v coordinate.
struct ProfilePoint {
    float radius;
    float y;
    float normalRadial;
    float normalY;
    float v;
};

class MeshBuilder {
public:
    uint32_t AddVertex(const Vector3& p, const Vector3& n, float u, float v) {
        mesh_.vertices.push_back({p, n, {u, v}});
        return static_cast<uint32_t>(mesh_.vertices.size() - 1);
    }
    // a, b, c wound clockwise seen from outside: Cross(b - a, c - a) points out.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
        mesh_.indices.push_back(a);
        mesh_.indices.push_back(b);
        mesh_.indices.push_back(c);
    }
    Mesh Finish() {
        mesh_.subMeshes.clear();
        mesh_.EnsureSubMesh();
        mesh_.RecalculateBounds();
        return std::move(mesh_);
    }

private:
    Mesh mesh_;
};

// Cosines and sines of the segment angles; the seam reuses entry 0 so its duplicated vertices
// sit at exactly the same position.
struct Circle {
    std::vector<float> cosines, sines;
    explicit Circle(int segments) {
        for (int i = 0; i < segments; ++i) {
            float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
            cosines.push_back(i == 0 ? 1.0f : std::cos(a));
            sines.push_back(i == 0 ? 0.0f : std::sin(a));
        }
    }
};

// Sweeps a profile (top to bottom) around Y. Angles grow from +X towards +Z, which with the
// profile going down makes Cross(along-ring, down-profile) point outwards. A profile end with
// radius 0 is a pole: one vertex per segment, at the segment's middle angle and u.
void Revolve(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments) {
    const Circle circle(segments);
    const size_t count = profile.size();
    std::vector<uint32_t> rowStart(count);
    std::vector<bool> pole(count, false);
    for (size_t k = 0; k < count; ++k) {
        const ProfilePoint& pp = profile[k];
        pole[k] = pp.radius == 0.0f && (k == 0 || k + 1 == count);
        if (pole[k]) {
            for (int i = 0; i < segments; ++i) {
                float a = 2.0f * Mathf::PI * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
                Vector3 n{pp.normalRadial * std::cos(a), pp.normalY, pp.normalRadial * std::sin(a)};
                uint32_t id = b.AddVertex({0.0f, pp.y, 0.0f}, n.Normalized(),
                                          (static_cast<float>(i) + 0.5f) / static_cast<float>(segments), pp.v);
                if (i == 0) rowStart[k] = id;
            }
        } else {
            for (int i = 0; i <= segments; ++i) {
                float c = circle.cosines[static_cast<size_t>(i % segments)];
                float s = circle.sines[static_cast<size_t>(i % segments)];
                Vector3 n{pp.normalRadial * c, pp.normalY, pp.normalRadial * s};
                uint32_t id = b.AddVertex({pp.radius * c, pp.y, pp.radius * s}, n.Normalized(),
                                          static_cast<float>(i) / static_cast<float>(segments), pp.v);
                if (i == 0) rowStart[k] = id;
            }
        }
    }
    for (size_t k = 0; k + 1 < count; ++k) {
        for (int i = 0; i < segments; ++i) {
            const uint32_t ui = static_cast<uint32_t>(i);
            const uint32_t a = rowStart[k] + ui, bb = rowStart[k] + ui + 1;
            const uint32_t c = rowStart[k + 1] + ui + 1, d = rowStart[k + 1] + ui;
            if (pole[k]) {
                b.AddTriangle(a, c, d);
            } else if (pole[k + 1]) {
                b.AddTriangle(a, bb, d);
            } else {
                b.AddTriangle(a, bb, c);
                b.AddTriangle(a, c, d);
            }
        }
    }
}

// A flat disk at height y facing up or down, fanned from its centre.
void Disk(MeshBuilder& b, float y, float radius, int segments, bool up) {
    const Circle circle(segments);
    const Vector3 n{0.0f, up ? 1.0f : -1.0f, 0.0f};
    const float side = up ? 1.0f : -1.0f;
    const uint32_t centre = b.AddVertex({0.0f, y, 0.0f}, n, 0.5f, 0.5f);
    for (int i = 0; i < segments; ++i) {
        float c = circle.cosines[static_cast<size_t>(i)], s = circle.sines[static_cast<size_t>(i)];
        b.AddVertex({radius * c, y, radius * s}, n, 0.5f + 0.5f * side * c, 0.5f + 0.5f * s);
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t p0 = centre + 1 + static_cast<uint32_t>(i);
        const uint32_t p1 = centre + 1 + static_cast<uint32_t>((i + 1) % segments);
        if (up)
            b.AddTriangle(centre, p1, p0);
        else
            b.AddTriangle(centre, p0, p1);
    }
}

}  // namespace

Mesh Primitives::Box(const Vector3& size) {
    MeshBuilder b;
    const Vector3 half = size * 0.5f;
    // Each face: outward normal and the axes along which its texture's u and v run when the
    // face is seen from outside (Cross(u, v) = -normal in our left-handed convention).
    struct Face {
        Vector3 normal, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        const Vector3 c = Vector3::Scale(f.normal, half);
        const Vector3 u = Vector3::Scale(f.u, half), v = Vector3::Scale(f.v, half);
        const uint32_t p0 = b.AddVertex(c - u - v, f.normal, 0, 0);
        const uint32_t p1 = b.AddVertex(c + u - v, f.normal, 1, 0);
        const uint32_t p2 = b.AddVertex(c + u + v, f.normal, 1, 1);
        const uint32_t p3 = b.AddVertex(c - u + v, f.normal, 0, 1);
        b.AddTriangle(p0, p2, p1);
        b.AddTriangle(p0, p3, p2);
    }
    return b.Finish();
}

Mesh Primitives::Sphere(float radius, int longitudeSegments, int latitudeSegments) {
    const int lon = std::max(3, longitudeSegments), lat = std::max(2, latitudeSegments);
    const float r = std::fabs(radius);
    std::vector<ProfilePoint> profile;
    for (int j = 0; j <= lat; ++j) {
        float theta = Mathf::PI * static_cast<float>(j) / static_cast<float>(lat);
        float s = (j == 0 || j == lat) ? 0.0f : std::sin(theta);
        float c = j == 0 ? 1.0f : (j == lat ? -1.0f : std::cos(theta));
        profile.push_back({r * s, r * c, s, c, 1.0f - static_cast<float>(j) / static_cast<float>(lat)});
    }
    MeshBuilder b;
    Revolve(b, profile, lon);
    return b.Finish();
}

Mesh Primitives::Capsule(float radius, float height, int segments, int hemisphereRings) {
    const int seg = std::max(3, segments), rings = std::max(1, hemisphereRings);
    const float r = std::fabs(radius);
    const float c = std::max(0.0f, std::fabs(height) * 0.5f - r);
    const float length = Mathf::PI * r + 2.0f * c;
    const float invLength = length > 0.0f ? 1.0f / length : 0.0f;
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= rings; ++k) {
        float theta = 0.5f * Mathf::PI * static_cast<float>(k) / static_cast<float>(rings);
        float s = k == 0 ? 0.0f : (k == rings ? 1.0f : std::sin(theta));
        float co = k == 0 ? 1.0f : (k == rings ? 0.0f : std::cos(theta));
        profile.push_back({r * s, c + r * co, s, co, 1.0f - r * theta * invLength});
    }
    for (int k = c > 0.0f ? 0 : 1; k <= rings; ++k) {
        float theta = 0.5f * Mathf::PI * static_cast<float>(k) / static_cast<float>(rings);
        float s = k == 0 ? 1.0f : (k == rings ? 0.0f : std::cos(theta));
        float co = k == 0 ? 0.0f : (k == rings ? -1.0f : -std::sin(theta));
        float arc = 0.5f * Mathf::PI * r + 2.0f * c + r * theta;
        profile.push_back({r * s, -c + r * co, s, co, 1.0f - arc * invLength});
    }
    MeshBuilder b;
    Revolve(b, profile, seg);
    return b.Finish();
}

Mesh Primitives::Cylinder(float radius, float height, int segments) {
    const int seg = std::max(3, segments);
    const float r = std::fabs(radius), h = std::fabs(height) * 0.5f;
    MeshBuilder b;
    Revolve(b, {{r, h, 1.0f, 0.0f, 1.0f}, {r, -h, 1.0f, 0.0f, 0.0f}}, seg);
    Disk(b, h, r, seg, true);
    Disk(b, -h, r, seg, false);
    return b.Finish();
}

Mesh Primitives::Cone(float radius, float height, int segments) {
    const int seg = std::max(3, segments);
    const float r = std::fabs(radius), h = std::fabs(height);
    // The side's outward normal is perpendicular to the slant line from apex to rim.
    const float len = std::sqrt(h * h + r * r);
    const float nr = len > 0.0f ? h / len : 1.0f, ny = len > 0.0f ? r / len : 0.0f;
    MeshBuilder b;
    Revolve(b, {{0.0f, 0.5f * h, nr, ny, 1.0f}, {r, -0.5f * h, nr, ny, 0.0f}}, seg);
    Disk(b, -0.5f * h, r, seg, false);
    return b.Finish();
}

}  // namespace platform
