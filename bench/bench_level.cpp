#include <benchmark/benchmark.h>

#include "app/GameComponents.h"
#include "core/GameLoader.h"
#include "level/LevelCreator.h"
#include "platform/app/Application.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/log/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

// The real level seed, loaded quietly into the current engine.
static GameObject* LoadSeed() {
    Debug::SetEcho(false);
    Application::SetContentPath(ORCHARD_TEST_CONTENT_DIR);
    RegisterGameComponents(ComponentRegistry::Instance());
    GameObject* seed = GameLoader::Instance().LoadLevelSeed();
    seed->SetActive(true);
    return seed;
}

// One course build of level 20 (six middle pieces with their enemies) on the real level seed,
// including the instantiation of every piece; the course is destroyed outside the timing.
static void CreateLevel20(benchmark::State& state) {
    Engine engine;
    GameObject* seed = LoadSeed();
    for (auto _ : state) {
        GameObject* root = GameObject::Create("root");
        benchmark::DoNotOptimize(LevelCreator::Instance().CreateLevel(20, root->transform(), seed->transform()));
        state.PauseTiming();
        Object::DestroyImmediate(root);
        state.ResumeTiming();
    }
}
BENCHMARK(CreateLevel20)->Unit(benchmark::kMicrosecond);

// Destroying a built level-20 course at once, as the level change does with the old one; the
// build stays outside the timing.
static void DestroyLevel20(benchmark::State& state) {
    Engine engine;
    GameObject* seed = LoadSeed();
    size_t before = engine.objectCount();
    size_t course = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* root = GameObject::Create("root");
        LevelCreator::Instance().CreateLevel(20, root->transform(), seed->transform());
        course = engine.objectCount() - before;
        state.ResumeTiming();
        Object::DestroyImmediate(root);
    }
    state.counters["objects"] = static_cast<double>(course);
}
BENCHMARK(DestroyLevel20)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
