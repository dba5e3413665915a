#pragma once
// Shared pieces of the offscreen image tests: a context fixture, small meshes, and readers of
// pixel regions. Checks look at regions and colours, never at exact pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderList.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/OffscreenContext.h"

namespace orchard_test {

using namespace platform;

/// A unit cube centred at the origin, faces wound clockwise seen from outside.
inline std::shared_ptr<Mesh> MakeCube() {
    auto mesh = std::make_shared<Mesh>();
    struct Face {
        Vector3 n, u, v;  // outward normal and two edge directions in the face
    };
    const Face faces[] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                          {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                          {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    for (const Face& f : faces) {
        uint32_t b = static_cast<uint32_t>(mesh->vertices.size());
        Vector3 c = f.n * 0.5f;
        mesh->vertices.push_back({c - f.u * 0.5f - f.v * 0.5f, f.n, {0, 0}});
        mesh->vertices.push_back({c + f.u * 0.5f - f.v * 0.5f, f.n, {1, 0}});
        mesh->vertices.push_back({c + f.u * 0.5f + f.v * 0.5f, f.n, {1, 1}});
        mesh->vertices.push_back({c - f.u * 0.5f + f.v * 0.5f, f.n, {0, 1}});
        // A triangle runs clockwise seen from outside when the cross product of its first two
        // edges points outward (the cross product follows the left hand here).
        Vector3 e1 = mesh->vertices[b + 1].position - mesh->vertices[b].position;
        Vector3 e2 = mesh->vertices[b + 2].position - mesh->vertices[b].position;
        if (Vector3::Dot(Vector3::Cross(e1, e2), f.n) > 0)
            mesh->indices.insert(mesh->indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        else
            mesh->indices.insert(mesh->indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    }
    mesh->EnsureSubMesh();
    mesh->RecalculateBounds();
    return mesh;
}

/// A 1 x 1 quad in the XY plane facing -Z (towards a camera on the -Z side looking +Z).
/// With `clockwise` false the triangles wind the other way and should be culled.
inline std::shared_ptr<Mesh> MakeQuad(bool clockwise = true) {
    auto mesh = std::make_shared<Mesh>();
    const Vector3 n{0, 0, -1};
    mesh->vertices = {{{-0.5f, -0.5f, 0}, n, {0, 0}}, {{0.5f, -0.5f, 0}, n, {1, 0}},
                      {{0.5f, 0.5f, 0}, n, {1, 1}},   {{-0.5f, 0.5f, 0}, n, {0, 1}}};
    // Seen from -Z (x to the right, y up) the order 0 -> 3 -> 2 -> 1 runs clockwise.
    if (clockwise)
        mesh->indices = {0, 3, 2, 0, 2, 1};
    else
        mesh->indices = {0, 1, 2, 0, 2, 3};
    mesh->EnsureSubMesh();
    mesh->RecalculateBounds();
    return mesh;
}

/// An RGBA8 frame read back top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    /// Pixel at (x, y) with y counted from the top, channels 0..255.
    Color At(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    }
    /// Mean colour (0..255) of a box of pixels, y from the top.
    Color Mean(int x0, int y0, int x1, int y1) const {
        double s[4] = {0, 0, 0, 0};
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Color c = At(x, y);
                s[0] += c.r, s[1] += c.g, s[2] += c.b, s[3] += c.a;
                ++n;
            }
        return n ? Color(float(s[0] / n), float(s[1] / n), float(s[2] / n), float(s[3] / n)) : Color::Clear();
    }
    /// Pixels of a box whose colour differs from `c` by more than `tolerance` in any channel.
    int CountDifferent(int x0, int y0, int x1, int y1, const Color& c, float tolerance) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Color p = At(x, y);
                if (std::fabs(p.r - c.r) > tolerance || std::fabs(p.g - c.g) > tolerance || std::fabs(p.b - c.b) > tolerance)
                    ++n;
            }
        return n;
    }
};

/// Distance between two colours on the 0..255 scale (largest channel difference).
inline float ColorDistance(const Color& a, const Color& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

/// A colour of the 0..1 scale on the 0..255 scale.
inline Color Bytes(const Color& c) { return {c.r * 255.0f, c.g * 255.0f, c.b * 255.0f, c.a * 255.0f}; }

/// An offscreen context and renderer per test; skips when this machine has no EGL device.
class OffscreenTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 240;

    void SetUp() override {
        std::string error;
        context_ = OffscreenContext::Create(kWidth, kHeight, 4, &error);
        if (!context_) GTEST_SKIP() << "no offscreen GL here: " << error;
        renderer_ = GlRenderer::Create(&error);
        ASSERT_TRUE(renderer_) << error;
        list_.camera = RenderView::Perspective({0, 0, -5}, Quaternion::Identity(), 60.0f, float(kWidth) / kHeight);
        list_.sky.fogStart = 100.0f;
        list_.sky.fogEnd = 200.0f;
    }
    void TearDown() override {
        renderer_.reset();  // GL objects go before their context
        context_.reset();
    }

    /// Renders the list and reads the frame back.
    Frame Draw() {
        renderer_->Render(list_, kWidth, kHeight);
        Frame f;
        f.width = kWidth;
        f.height = kHeight;
        EXPECT_TRUE(renderer_->ReadPixels(f.rgba));
        return f;
    }
    /// Screen pixel (x, y from the top) where a world point lands.
    void Project(const Vector3& world, float& x, float& yTop) const {
        Vector4 clip = list_.camera.projection * (list_.camera.view * Vector4(world.x, world.y, world.z, 1.0f));
        x = (clip.x / clip.w * 0.5f + 0.5f) * kWidth;
        yTop = (1.0f - (clip.y / clip.w * 0.5f + 0.5f)) * kHeight;
    }
    /// A plain item with one colour at a position, turned and scaled.
    static DrawItem Item(const std::shared_ptr<Mesh>& mesh, const Vector3& pos, const Color& color,
                         const Quaternion& rot = Quaternion::Identity(), const Vector3& scale = Vector3::One()) {
        DrawItem item;
        item.mesh = mesh;
        item.model = Matrix4x4::TRS(pos, rot, scale);
        item.material.color = color;
        return item;
    }

    std::unique_ptr<OffscreenContext> context_;
    std::unique_ptr<GlRenderer> renderer_;
    RenderList list_;
};

}  // namespace orchard_test
