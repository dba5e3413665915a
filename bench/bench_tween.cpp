#include <benchmark/benchmark.h>

#include <vector>

#include "platform/log/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"

using namespace platform;

namespace {

constexpr int kTweens = 10000;
constexpr float kStep = 1.0f / 60.0f;
// Long enough that no tween finishes while the benchmark runs.
constexpr float kLongDuration = 1.0e7f;

// 10,000 objects, each with one running move tween; with `depth` 1 every object sits under a
// moved and scaled parent (2: under a parent under a turned grandparent), so each step also turns
// the world target into a local position.
void AdvanceMoveTweens(benchmark::State& state, int depth) {
    Engine engine;
    GameObject* grandparent = GameObject::Create("course");
    grandparent->transform().SetLocalEulerAngles({0, 30, 0});
    GameObject* parent = GameObject::Create("root");
    if (depth > 1) parent->transform().SetParent(&grandparent->transform(), false);
    parent->transform().SetPosition({3, 0, 1});
    parent->transform().SetLocalScale({2, 2, 2});
    for (int i = 0; i < kTweens; ++i) {
        GameObject* go = GameObject::Create("mover");
        if (depth > 0) go->transform().SetParent(&parent->transform(), false);
        go->transform().SetPosition({static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
        Tweens::Move(go->transform(), {0, 5, 0}, kLongDuration).SetEase(i % 2 ? Ease::Linear : Ease::OutQuad);
    }
    engine.Frame(kStep);  // every tween takes its first step and reads its start value
    TweenManager& manager = engine.GetSystem<TweenManager>();
    for (auto _ : state) {
        manager.Update(kStep, kStep);
        benchmark::ClobberMemory();
    }
    if (manager.activeCount() != static_cast<size_t>(kTweens)) state.SkipWithError("tweens finished early");
    state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AdvanceMoveTweens(benchmark::State& state) { AdvanceMoveTweens(state, 0); }
BENCHMARK(BM_AdvanceMoveTweens)->Unit(benchmark::kMicrosecond);

void BM_AdvanceMoveTweensUnderParent(benchmark::State& state) { AdvanceMoveTweens(state, 1); }
BENCHMARK(BM_AdvanceMoveTweensUnderParent)->Unit(benchmark::kMicrosecond);

void BM_AdvanceMoveTweensUnderTwoParents(benchmark::State& state) { AdvanceMoveTweens(state, 2); }
BENCHMARK(BM_AdvanceMoveTweensUnderTwoParents)->Unit(benchmark::kMicrosecond);

// The same 10,000 root movers through the whole engine frame (the tween phase and every other one).
void BM_EngineFrameWithMoveTweens(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < kTweens; ++i) {
        GameObject* go = GameObject::Create("mover");
        Tweens::Move(go->transform(), {0, 5, 0}, kLongDuration);
    }
    engine.Frame(kStep);
    for (auto _ : state) engine.Frame(kStep);
    state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineFrameWithMoveTweens)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
