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
// a second time with Mesa's no-op driver (GALLIUM_NOOP=1) to show build + submission alone.
// Set ORCHARD_BENCH_ONE_PASS=1 to skip that pass.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app/DemoScene.h"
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
    glFinish();
    double finishSeconds = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        s.glScene->Render(kWidth, kHeight);
        auto t1 = std::chrono::steady_clock::now();
        glFinish();
        auto t2 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        finishSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    ListCounters(state, s.glScene->list());
    state.counters["draw_calls"] = s.gl->LastStats().drawCalls;
    state.counters["instances"] = s.gl->LastStats().instances;
    state.counters["gpu_finish_ms"] = benchmark::Counter(finishSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

bool NoOpDriver() {
    const char* v = std::getenv("GALLIUM_NOOP");
    return v && *v && std::string(v) != "0";
}

}  // namespace

extern char** environ;

int main(int argc, char** argv) {
    std::vector<char*> childArgs(argv, argv + argc);  // Initialize below consumes its flags from argv
    childArgs.push_back(nullptr);
    if (!NoOpDriver()) {
        benchmark::RegisterBenchmark("BM_SceneBuildList", BM_SceneBuildList)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_SceneFrameNull", BM_SceneFrameNull)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(NoOpDriver() ? "BM_SceneRenderGl/noop_driver_cpu_side" : "BM_SceneRenderGl/llvmpipe",
                                 BM_SceneRenderGl)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Setup& s = Shared();
    if (s.context) s.context->MakeCurrent();
    s.glScene.reset();
    s.nullScene.reset();
    s.gl.reset();
    s.context.reset();
    s.engine.reset();
    if (NoOpDriver() || std::getenv("ORCHARD_BENCH_ONE_PASS")) return 0;

    // The driver is chosen when EGL starts, so the no-op pass needs a process of its own.
    std::fflush(stdout);
    setenv("GALLIUM_NOOP", "1", 1);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, childArgs.data(), environ) != 0) return 1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
