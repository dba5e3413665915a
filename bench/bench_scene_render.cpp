// The CPU side of one rendered frame of a busy level: the demo course at 24 platforms (about
// 130 mesh objects of five primitives), three particle systems, three trails and a 30-control
// interface on top of its bar.
//
//   BM_SceneBuildList    SceneRenderer::Build alone: walking the scene into the render list.
//   BM_SceneFrameNull    Engine::Frame plus Build and the null renderer: a whole frame's CPU
//                        work with no drawing (simulation, animation, UI layout, list).
//   BM_SceneRenderGl     Build plus GlRenderer::Render on the offscreen context (the glFinish
//                        wait is left out and reported as gpu_finish_ms); draw_calls counts.
//
// On llvmpipe the GL pass includes the software rasteriser's vertex work, so the program runs
// a second time on the no-op driver to show build + submission alone (see GlBench.h).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GlBench.h"

#include "support/DemoScene.h"
#include "platform/app/Application.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

using namespace platform;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 1080;

// Circles its object about a point, so a trail on it keeps drawing.
class Orbit : public Component {
    PLATFORM_COMPONENT(Orbit)

public:
    Vector3 centre;
    float radius = 1.0f;
    float speed = 3.0f;
    void OnFrame() override {
        float a = Time::time() * speed;
        transform().SetPosition(centre + Vector3(std::cos(a) * radius, std::sin(a) * radius * 0.5f, 0.0f));
    }
};

struct Setup {
    std::unique_ptr<Engine> engine;
    NullRenderer nullRenderer;
    std::unique_ptr<SceneRenderer> nullScene;
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<GlRenderer> gl;
    std::unique_ptr<SceneRenderer> glScene;
    std::string error;
};

Setup& Shared() {
    static Setup s = [] {
        Setup setup;
        Application::SetContentPath(ORCHARD_TEST_CONTENT_DIR);
        Application::SetHeadless(true);
        setup.engine = std::make_unique<Engine>();
        setup.engine->SetScreenSize(kWidth, kHeight);
        DemoScene::Build({24, 30, true});
        for (int i = 0; i < 2; ++i) {
            GameObject* splash = GameObject::Create("Splash");
            splash->transform().SetPosition({i ? 1.0f : -1.0f, 1.5f, 12.0f + 8.0f * i});
            ParticleSystem* ps = splash->AddComponent<ParticleSystem>();
            ps->looping = true;
            ps->burstCount = 30;
            ps->emissionRate = 40.0f;
            ps->gravityMultiplier = 1.0f;
            ps->spreadAngle = 70.0f;
            ps->Play();
            GameObject* blade = GameObject::Create("Blade");
            Orbit* orbit = blade->AddComponent<Orbit>();
            orbit->centre = {0.0f, 2.0f, 4.0f + 4.0f * i};
            orbit->speed = 3.0f + i;
            blade->AddComponent<TrailRenderer>()->time = 0.4f;
        }
        setup.nullScene = std::make_unique<SceneRenderer>(*setup.engine, setup.nullRenderer);
        setup.context = OffscreenContext::Create(kWidth, kHeight, 4, &setup.error);
        if (setup.context) setup.gl = GlRenderer::Create(&setup.error);
        if (setup.gl) setup.glScene = std::make_unique<SceneRenderer>(*setup.engine, *setup.gl);
        setup.engine->RunFrames(90);  // effects in full swing, storage grown
        return setup;
    }();
    return s;
}

void ListCounters(benchmark::State& state, const RenderList& list) {
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["particles"] = static_cast<double>(list.particles.size());
    state.counters["trails"] = static_cast<double>(list.trails.size());
    state.counters["ui_commands"] = static_cast<double>(list.ui.size());
}

void BM_SceneBuildList(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(&s.nullScene->Build());
    ListCounters(state, s.nullScene->list());
}

void BM_SceneFrameNull(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) {
        s.engine->Frame();
        s.nullScene->Render(kWidth, kHeight);
    }
    ListCounters(state, s.nullScene->list());
}

void BM_SceneRenderGl(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.glScene) {
        state.SkipWithError(("no offscreen GL: " + s.error).c_str());
        return;
    }
    s.context->MakeCurrent();
    // Warm-up: shader compilation, uploads and glyph baking happen once, not per frame.
    for (int i = 0; i < 3; ++i) s.glScene->Render(kWidth, kHeight);
    glbench::TimeFrames(state, [&s] { s.glScene->Render(kWidth, kHeight); });
    ListCounters(state, s.glScene->list());
    state.counters["draw_calls"] = s.gl->LastStats().drawCalls;
    state.counters["instances"] = s.gl->LastStats().instances;
}

}  // namespace

int main(int argc, char** argv) {
    if (!glbench::NoOpDriver()) {
        benchmark::RegisterBenchmark("BM_SceneBuildList", BM_SceneBuildList)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_SceneFrameNull", BM_SceneFrameNull)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(glbench::PassName("BM_SceneRenderGl").c_str(), BM_SceneRenderGl)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    return glbench::RunPasses(argc, argv, [] {
        Setup& s = Shared();
        if (s.context) s.context->MakeCurrent();
        s.glScene.reset();
        s.nullScene.reset();
        s.gl.reset();
        s.context.reset();
        s.engine.reset();
    });
}
