#include "platform/render/MeshLibrary.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/math/Mathf.h"

namespace platform {

namespace {

// The generators below stand in for platform::Primitives (Box, Sphere, Capsule, Cylinder, Cone
// with the same default sizes) until that class is part of this tree; Build() should then call
// it instead and these go.

// Appends a triangle wound clockwise seen from outside: the cross product of its first two
// edges (left-handed) must point along the outward direction `out`. Degenerate ones are dropped.
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, const Vector3& out) {
    const Vector3& pa = m.vertices[a].position;
    Vector3 n = Vector3::Cross(m.vertices[b].position - pa, m.vertices[c].position - pa);
    if (n.SqrMagnitude() < 1e-12f) return;
    if (Vector3::Dot(n, out) >= 0.0f)
        m.indices.insert(m.indices.end(), {a, b, c});
    else
        m.indices.insert(m.indices.end(), {a, c, b});
}

void Finish(Mesh& m) {
    m.EnsureSubMesh();
    m.RecalculateBounds();
}

Mesh Box(const Vector3& size) {
    Mesh m;
    struct Face {
        Vector3 n, u, v;  // outward normal, the face's u and v directions
    };
    const Face faces[] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                          {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                          {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    const Vector3 half = size * 0.5f;
    for (const Face& f : faces) {
        uint32_t b = static_cast<uint32_t>(m.vertices.size());
        auto corner = [&](float su, float sv) { return Vector3::Scale(f.n + f.u * su + f.v * sv, half); };
        m.vertices.push_back({corner(-1, -1), f.n, {0, 0}});
        m.vertices.push_back({corner(1, -1), f.n, {1, 0}});
        m.vertices.push_back({corner(1, 1), f.n, {1, 1}});
        m.vertices.push_back({corner(-1, 1), f.n, {0, 1}});
        AddTriangle(m, b, b + 1, b + 2, f.n);
        AddTriangle(m, b, b + 2, b + 3, f.n);
    }
    Finish(m);
    return m;
}

// One ring of a shape turned about Y: its radius and height, the outward normal in the
// (radial, up) plane, and the v texture coordinate.
struct Ring {
    float radius, y, normalRadial, normalY, v;
};

// Adds a band of rings around Y; consecutive rings are joined with quads. A ring of radius 0
// (a pole or an apex) still has one vertex per segment, each with its segment's own u.
void AddLathe(Mesh& m, const std::vector<Ring>& rings, int segments) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (const Ring& r : rings) {
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments);
            float theta = u * 2.0f * Mathf::PI;
            Vector3 dir{std::sin(theta), 0.0f, std::cos(theta)};
            Vector3 n = Vector3::Normalize(dir * r.normalRadial + Vector3(0, r.normalY, 0));
            if (r.radius <= 0.0f) u = (float(s) + 0.5f) / float(segments);
            m.vertices.push_back({dir * r.radius + Vector3(0, r.y, 0), n, {u, r.v}});
        }
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            uint32_t a = base + static_cast<uint32_t>(i) * stride + static_cast<uint32_t>(s);
            uint32_t b = a + 1, c = a + stride, d = c + 1;
            Vector3 out = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal + m.vertices[d].normal;
            AddTriangle(m, a, b, d, out);
            AddTriangle(m, a, d, c, out);
        }
    }
}

// A disc of radius r at height y facing up (normalY = 1) or down (-1).
void AddCap(Mesh& m, float r, float y, float normalY, int segments) {
    AddLathe(m, {{0.0f, y, 0.0f, normalY, 0.5f}, {r, y, 0.0f, normalY, 0.5f}}, segments);
}

Mesh Sphere(float radius, int longitude, int latitude) {
    Mesh m;
    std::vector<Ring> rings;
    for (int i = 0; i <= latitude; ++i) {
        float phi = Mathf::PI * float(i) / float(latitude);  // 0 at the bottom pole
        float s = std::sin(phi), c = -std::cos(phi);
        rings.push_back({i == 0 || i == latitude ? 0.0f : radius * s, radius * c, s, c, float(i) / float(latitude)});
    }
    AddLathe(m, rings, longitude);
    Finish(m);
    return m;
}

Mesh Capsule(float radius, float height, int segments, int hemisphereRings) {
    Mesh m;
    float half = std::max(height * 0.5f - radius, 0.0f);
    float total = 2.0f * half + 2.0f * radius;
    std::vector<Ring> rings;
    auto add = [&](float phi, float centreY, bool pole) {
        float s = std::sin(phi), c = -std::cos(phi);
        float y = centreY + radius * c;
        rings.push_back({pole ? 0.0f : radius * s, y, s, c, (y + half + radius) / total});
    };
    for (int i = 0; i <= hemisphereRings; ++i) add(0.5f * Mathf::PI * float(i) / float(hemisphereRings), -half, i == 0);
    for (int i = 0; i <= hemisphereRings; ++i)
        add(0.5f * Mathf::PI * (1.0f + float(i) / float(hemisphereRings)), half, i == hemisphereRings);
    AddLathe(m, rings, segments);
    Finish(m);
    return m;
}

Mesh Cylinder(float radius, float height, int segments) {
    Mesh m;
    float h = height * 0.5f;
    AddLathe(m, {{radius, -h, 1.0f, 0.0f, 0.0f}, {radius, h, 1.0f, 0.0f, 1.0f}}, segments);
    AddCap(m, radius, -h, -1.0f, segments);
    AddCap(m, radius, h, 1.0f, segments);
    Finish(m);
    return m;
}

Mesh Cone(float radius, float height, int segments) {
    Mesh m;
    float h = height * 0.5f;
    float len = std::sqrt(height * height + radius * radius);
    float nr = height / len, ny = radius / len;
    AddLathe(m, {{radius, -h, nr, ny, 0.0f}, {0.0f, h, nr, ny, 1.0f}}, segments);
    AddCap(m, radius, -h, -1.0f, segments);
    Finish(m);
    return m;
}

std::shared_ptr<const Mesh> Build(const std::string& name) {
    if (name == "box") return std::make_shared<const Mesh>(Box({1.0f, 1.0f, 1.0f}));
    if (name == "sphere") return std::make_shared<const Mesh>(Sphere(0.5f, 24, 16));
    if (name == "capsule") return std::make_shared<const Mesh>(Capsule(0.5f, 2.0f, 24, 8));
    if (name == "cylinder") return std::make_shared<const Mesh>(Cylinder(0.5f, 2.0f, 24));
    if (name == "cone") return std::make_shared<const Mesh>(Cone(0.5f, 1.0f, 24));
    return nullptr;
}

}  // namespace

std::shared_ptr<const Mesh> MeshLibrary::Get(const std::string& name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const Mesh>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::shared_ptr<const Mesh> mesh = Build(name);
    if (mesh) cache.emplace(name, mesh);
    return mesh;
}

const std::vector<std::string>& MeshLibrary::Names() {
    static const std::vector<std::string> names = {"box", "sphere", "capsule", "cylinder", "cone"};
    return names;
}

}  // namespace platform
