// One busy frame through the GLES renderer on the offscreen context: about 120 items of 10
// meshes, 200 particles, 2 trails, 30 interface quads and 10 texts. It runs on llvmpipe and
// again on the no-op driver (see GlBench.h).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GlBench.h"

#include "platform/app/Application.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/OffscreenContext.h"

using namespace platform;

namespace {

// Builds a sphere of radius 0.5 from rings + 1 rows of segments + 1 vertices. The last vertex of a
// row repeats the position of the first, so that u can run from 0 to 1 without a jump at the seam.
// Sphere(8, 12, false) has 9 x 13 = 117 vertices and 8 x 12 x 2 = 192 triangles.
std::shared_ptr<Mesh> Sphere(int rings, int segments, bool withCutFace) {
    auto m = std::make_shared<Mesh>();
    for (int r = 0; r <= rings; ++r) {
        float phi = 3.14159265f * r / rings;
        for (int s = 0; s <= segments; ++s) {
            float theta = 6.2831853f * s / segments;
            Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            m->vertices.push_back({n * 0.5f, n, {float(s) / segments, 1.0f - float(r) / rings}});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a is a corner in row r and b the vertex below it in the next row. With 12 segments,
            // r = 1 and s = 2 give a = 15 and b = 28, hence triangles 15, 16, 28 and 16, 29, 28.
            // In the first and last rows one triangle of each pair has no area, because a whole
            // row lies at the pole.
            uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
            m->indices.insert(m->indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    m->subMeshes.push_back({0, static_cast<uint32_t>(m->indices.size())});
    if (withCutFace) {
        // A flat cap standing in for a slicer's cut face.
        uint32_t c = static_cast<uint32_t>(m->vertices.size());
        m->vertices.push_back({{0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f}});
        for (int s = 0; s <= segments; ++s) {
            float theta = 6.2831853f * s / segments;
            m->vertices.push_back({{0.5f * std::cos(theta), 0, 0.5f * std::sin(theta)}, {0, 1, 0}, {0, 0}});
        }
        uint32_t start = static_cast<uint32_t>(m->indices.size());
        // A fan around the centre c, whose rim starts at c + 1. The later rim vertex comes before
        // the earlier one, so the cross product of the edges points along +y like the vertex
        // normals.
        for (int s = 0; s < segments; ++s) m->indices.insert(m->indices.end(), {c, c + 2 + s, c + 1 + s});
        m->subMeshes.push_back({start, static_cast<uint32_t>(m->indices.size()) - start});
    }
    // Has to follow the last added vertex, so the bounds cover the whole mesh.
    m->RecalculateBounds();
    return m;
}

RenderList BusyList(int width, int height) {
    RenderList list;
    Vector3 eye{0, 6, -8};
    list.camera = RenderView::Perspective(eye, Quaternion::LookRotation(Vector3(0, 0, 12) - eye), 60.0f, float(width) / height);
    std::vector<std::shared_ptr<Mesh>> meshes;
    // Ten meshes from 8 x 12 up to 17 x 30 cells; numbers 0, 3, 6 and 9 have the cut face.
    for (int i = 0; i < 10; ++i) meshes.push_back(Sphere(8 + i, 12 + 2 * i, i % 3 == 0));
    for (int i = 0; i < 120; ++i) {
        DrawItem item;
        item.mesh = meshes[i % 10];
        // Eight columns by fifteen rows: item 13 is in column 5, row 1, at x = 2.4 and z = 2.
        // Twelve items share each mesh.
        float x = float(i % 8) * 1.6f - 5.6f, z = float(i / 8) * 2.0f;
        item.model = Matrix4x4::TRS({x, 0.6f + 0.3f * std::sin(i * 0.7f), z}, Quaternion::Euler(0, i * 17.0f, 0),
                                    Vector3::One() * (0.6f + 0.04f * (i % 5)));
        item.material.color = Color(0.3f + 0.05f * (i % 10), 0.8f - 0.05f * (i % 7), 0.2f + 0.07f * (i % 4));
        // Eight of the 120 items are transparent.
        item.material.transparent = i % 15 == 0;
        if (item.material.transparent) item.material.color.a = 0.5f;
        item.cutMaterial.color = Color(1.0f, 0.9f, 0.6f);
        item.castShadow = true;
        item.shadowY = 0.0f;
        list.items.push_back(item);
    }
    for (int i = 0; i < 200; ++i)
        list.particles.push_back({{std::sin(i * 0.3f) * 3, 2 + std::cos(i * 0.2f), 4 + (i % 20) * 0.3f}, 0.15f,
                                  Color(1, 0.5f + 0.002f * i, 0.2f, 0.9f), float(i)});
    for (int t = 0; t < 2; ++t) {
        TrailStrip strip;
        for (int i = 0; i < 30; ++i) {
            // Points, widths and colours are parallel lists; along the strip the alpha rises from
            // 0 to 1 and the width from 0.02 to 0.31.
            strip.points.push_back({-3.0f + i * 0.2f, 2.0f + t + std::sin(i * 0.3f) * 0.5f, 3.0f});
            strip.widths.push_back(0.02f + 0.01f * i);
            strip.colors.push_back(Color(1, 1, 1, i / 29.0f));
        }
        list.trails.push_back(strip);
    }
    for (int i = 0; i < 30; ++i) {
        UiQuad q;
        q.rect = {10.0f + (i % 6) * 85.0f, 20.0f + (i / 6) * 60.0f, 80, 50};
        q.color = Color(0, 0, 0, 0.3f);
        list.AddUi(q);
        // Every third quad gets a label, added straight after it with the same rectangle: ten
        // texts, five of them bold.
        if (i % 3 == 0) {
            UiText t;
            t.text = "Score " + std::to_string(1000 + i * 37);
            t.rect = q.rect;
            t.fontSize = 18;
            t.horizontal = HorizontalAlign::Center;
            t.vertical = VerticalAlign::Middle;
            t.bold = i % 2 == 0;
            list.AddUi(t);
        }
    }
    return list;
}

// The renderer is declared after the context, so it is also destroyed before it.
struct Setup {
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<GlRenderer> renderer;
    RenderList list;
    std::string error;
};

Setup& Shared() {
    // Built on first use and then shared by both benchmarks. If the context can't be made, no
    // renderer is tried and error keeps the first reason; TimeRender then skips with that text
    // instead of crashing.
    static Setup s = [] {
        Setup setup;
        Application::SetContentPath(ORCHARD_TEST_CONTENT_DIR);
        setup.context = OffscreenContext::Create(540, 1080, 4, &setup.error);
        if (setup.context) setup.renderer = GlRenderer::Create(&setup.error);
        setup.list = BusyList(540, 1080);
        return setup;
    }();
    return s;
}

// Times drawing `list` after a warm-up (shader compilation, uploads and glyph baking happen once,
// not per frame) and reports what the last frame cost.
void TimeRender(benchmark::State& state, const RenderList& list) {
    Setup& s = Shared();
    if (!s.renderer) {
        state.SkipWithError(("no offscreen GL: " + s.error).c_str());
        return;
    }
    for (int i = 0; i < 3; ++i) s.renderer->Render(list, 540, 1080);
    glbench::TimeFrames(state, [&] { s.renderer->Render(list, 540, 1080); });
    // These are the figures of one frame, not averages. The list doesn't change between frames, so
    // uploads still counted here were made after the warm-up.
    const GlRenderer::Stats& stats = s.renderer->LastStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
    state.counters["mesh_uploads"] = stats.meshUploads;
    state.counters["tex_uploads"] = stats.textureUploads;
}

void BM_RenderBusyFrame(benchmark::State& state) { TimeRender(state, Shared().list); }

// A hundred cut pieces, each with a mesh of its own (as the slicer makes them), of five fruit kinds.
RenderList PiecesList(int width, int height) {
    RenderList list;
    Vector3 eye{0, 3, -6};
    list.camera = RenderView::Perspective(eye, Quaternion::LookRotation(Vector3(0, 1, 4) - eye), 60.0f, float(width) / height);
    for (int i = 0; i < 100; ++i) {
        DrawItem item;
        // A new mesh for each item, unlike BusyList, so no two pieces can share geometry. Each has
        // 280 sphere triangles and 14 in the cap, 29,400 for the whole list.
        item.mesh = Sphere(10, 14, true);
        float x = float(i % 10) * 0.8f - 3.6f, z = float(i / 10) * 0.8f;
        item.model = Matrix4x4::TRS({x, 0.5f + 0.2f * std::sin(i * 0.9f), z}, Quaternion::Euler(i * 31.0f, i * 17.0f, 0),
                                    Vector3::One() * 0.35f);
        item.material.color = Color(0.3f + 0.15f * (i % 5), 0.8f - 0.1f * (i % 5), 0.2f);
        item.cutMaterial.color = Color(1.0f, 0.9f, 0.4f + 0.1f * (i % 5));
        item.castShadow = true;
        item.shadowY = 0.0f;
        list.items.push_back(item);
    }
    return list;
}

// The list is made anew on each call, before any timing, and lives until TimeRender returns; its
// new meshes are first drawn in the warm-up.
void BM_RenderHundredPieces(benchmark::State& state) { TimeRender(state, PiecesList(540, 1080)); }

}  // namespace

int main(int argc, char** argv) {
    // The pass is part of the name, so the results of the two processes can be told apart. Manual
    // time is required because TimeFrames reports each frame through SetIterationTime.
    benchmark::RegisterBenchmark(glbench::PassName("BM_RenderBusyFrame").c_str(), BM_RenderBusyFrame)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(glbench::PassName("BM_RenderHundredPieces").c_str(), BM_RenderHundredPieces)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    // The renderer goes first, while its context still exists.
    return glbench::RunPasses(argc, argv, [] {
        Shared().renderer.reset();
        Shared().context.reset();
    });
}
