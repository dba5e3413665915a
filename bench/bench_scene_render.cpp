// The CPU side of one rendered frame of the game's busiest moment: the real start scene of level
// 3 (course, enemies, player, sword with its trail, main window with its HUD) at a phone's
// 540 x 960, the run started and held where it is while the finger circles so the sword and its
// trail keep moving, 12 whole fruit hanging in view, 20 fruit cut into 40 spinning pieces, and
// a juice burst looping at each cut.
//
//   BM_SceneBuildList    SceneRenderer::Build alone: walking the scene into the render list.
//   BM_SceneFrameNull    Engine::Frame plus Build and the null renderer: a whole frame's CPU
//                        work with no drawing (simulation, animation, UI layout, list).
//   BM_SceneRenderGl     Build plus GlRenderer::Render on the offscreen context (the glFinish
//                        wait is left out and reported as gpu_finish_ms); draw_calls counts.
//
// On llvmpipe the GL pass includes the software rasteriser's vertex work, so the program runs
// a second time on the no-op driver to show build + submission alone (see GlBench.h).
// ORCHARD_BENCH_PICTURE=FILE.png writes the moment as drawn, to see what is measured.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GlBench.h"

#include "app/GameBoot.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "core/GameLoader.h"
#include "core/RefHolder.h"
#include "gameplay/FruitSliceable.h"
#include "platform/app/Application.h"
#include "platform/content/ContentStore.h"
#include "platform/input/VirtualPointer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Picture.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/slicing/AsyncSliceable.h"
#include "platform/slicing/SliceWorkers.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"

using namespace platform;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kLevel = 3;
constexpr int kWholeFruit = 12;
constexpr int kCutFruit = 20;

// Moves the finger in circles about the middle of the screen, so the sword and its trail keep
// moving as in a stroke.
class FingerCircles : public Component {
    PLATFORM_COMPONENT(FingerCircles)

public:
    void OnFrame() override {
        const float a = Time::time() * 6.0f;
        const Vector2 centre{kWidth * 0.5f, kHeight * 0.45f};
        Engine::Current().virtualPointer().MoveTo(centre + Vector2(std::cos(a), std::sin(a)) * (kWidth * 0.2f));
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

// A point in view `depth` units in front of the camera, at a fraction of the screen.
Vector3 InView(float fx, float fy, float depth) {
    return Camera::RequireMain().ScreenToWorldPoint({fx * kWidth, fy * kHeight, depth});
}

// The level ready, the run started by a drag as a player starts it, then held where it is (the
// player's tweens paused) while the finger stays down and circles.
void StartTheRun(Engine& engine) {
    for (int i = 0; i < 600 && !(GM::Instance().levelRoot() && RefHolder::Instance().canStart); ++i) engine.Frame();
    VirtualPointer& finger = engine.virtualPointer();
    finger.Press({kWidth * 0.5f, kHeight * 0.45f});
    engine.Frame();
    finger.MoveTo({kWidth * 0.5f, kHeight * 0.45f + 40.0f});
    engine.RunFrames(2);
    if (GameObject* player = RefHolder::Instance().player.get()) Tweens::Pause(player->transform());
    GameObject::Create("Finger")->AddComponent<FingerCircles>();
}

// Whole fruit in a band across the top of the view, out of the sword's reach.
void HangWholeFruit() {
    for (int i = 0; i < kWholeFruit; ++i) {
        GameObject* fruit = GameLoader::Instance().LoadFruit(1 + i % 7);
        fruit->transform().SetPosition(InView(0.12f + 0.76f * (i % 6) / 5.0f, 0.74f + 0.1f * (i / 6), 10.0f));
    }
}

// Fruit cut where they hang into spinning pieces that stay (no timer takes them), each with its
// juice burst playing over and over.
void CutFruit(Engine& engine) {
    for (int i = 0; i < kCutFruit; ++i) {
        GameObject* fruit = GameLoader::Instance().LoadFruit(1 + i % 7);
        fruit->transform().SetPosition(InView(0.1f + 0.8f * (i % 5) / 4.0f, 0.34f + 0.075f * (i / 5), 7.0f));
        if (Transform* juice = fruit->transform().Find("cutEffect")) {
            GameObject* burst = Instantiate(juice->gameObject());
            burst->transform().SetPosition(fruit->transform().position());
            ParticleSystem* ps = burst->GetComponent<ParticleSystem>();
            burst->SetActive(true);
            if (ps) {
                // One burst after another, with drops in between, so juice is always in the air.
                ps->looping = true;
                ps->duration = ps->lifetimeMax;
                ps->emissionRate = 20.0f;
                ps->Play();
            }
        }
        const float tilt = 0.3f * static_cast<float>(i % 3) - 0.3f;
        AsyncSliceable* sliceable = fruit->GetComponent<AsyncSliceable>();
        const Vector3 n = Vector3(1.0f, tilt, 0.2f).Normalized();
        sliceable->SliceAsync({n, -Vector3::Dot(n, fruit->transform().position())}, i, [i, n](const SlicedPieces& cut) {
            GameObject* const pieces[2] = {cut.negative.get(), cut.positive.get()};
            for (int k = 0; k < 2; ++k) {
                GameObject* piece = pieces[k];
                if (!piece) continue;
                // Apart a little, so both cut faces show, and spinning opposite ways.
                const float side = k ? 1.0f : -1.0f;
                piece->transform().SetPosition(piece->transform().position() + n * (0.12f * side));
                if (FruitSliceable* fs = piece->GetComponent<FruitSliceable>()) fs->fruitType = FruitType::huff;
                if (Rigidbody* body = piece->GetComponent<Rigidbody>())
                    body->angularVelocity = Vector3(1.0f + 0.3f * (i % 4), 2.0f, 0.5f * (i % 3)) * side;
            }
        });
    }
    engine.RunFrames(3);
}

int CountPieces(bool whole) {
    int n = 0;
    for (FruitSliceable* fs : GameObject::FindObjectsOfType<FruitSliceable>())
        if ((fs->fruitType == FruitType::full) == whole) ++n;
    return n;
}

Setup& Shared() {
    static Setup s = [] {
        Setup setup;
        Application::SetContentPath(ORCHARD_TEST_CONTENT_DIR);
        Application::SetHeadless(true);
        setup.engine = std::make_unique<Engine>();
        Engine& engine = *setup.engine;
        engine.SetScreenSize(kWidth, kHeight);
        engine.GetSystem<ContentStore>().SetWorkerThreads(false);
        engine.GetSystem<SliceWorkers>().SetWorkerThreads(false);
        setup.nullScene = std::make_unique<SceneRenderer>(engine, setup.nullRenderer);
        setup.context = OffscreenContext::Create(kWidth, kHeight, 4, &setup.error);
        if (setup.context) setup.gl = GlRenderer::Create(&setup.error);
        if (setup.gl) setup.glScene = std::make_unique<SceneRenderer>(engine, *setup.gl);
        GameBoot::BuildStartScene();
        GameData::Instance()._gameData._level = kLevel;
        GM::Instance().Restart();
        StartTheRun(engine);
        HangWholeFruit();
        CutFruit(engine);
        engine.RunFrames(30);  // effects in full swing, storage grown
        return setup;
    }();
    return s;
}

void ListCounters(benchmark::State& state, const RenderList& list) {
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["particles"] = static_cast<double>(list.particles.size());
    state.counters["trails"] = static_cast<double>(list.trails.size());
    state.counters["ui_commands"] = static_cast<double>(list.ui.size());
    state.counters["pieces"] = CountPieces(false);
    state.counters["whole_fruit"] = CountPieces(true);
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
    if (const char* picture = std::getenv("ORCHARD_BENCH_PICTURE"); picture && *picture && !glbench::NoOpDriver()) {
        std::vector<uint8_t> rgba;
        if (s.gl->ReadPixels(rgba)) Picture::SavePng(picture, kWidth, kHeight, rgba);
    }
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
