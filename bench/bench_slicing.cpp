#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/log/Debug.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/scene/Engine.h"
#include "platform/slicing/AsyncSliceable.h"
#include "platform/slicing/MeshSlicer.h"
#include "platform/slicing/SliceWorkers.h"

using namespace platform;

namespace {

// Sphere meshes by latitude segments: 16 is the fruit primitive (24 x 16), 64 a dense one.
std::shared_ptr<const Mesh> SphereMesh(int64_t latitude) {
    return std::make_shared<const Mesh>(Primitives::Sphere(0.5f, static_cast<int>(latitude * 3 / 2),
                                                           static_cast<int>(latitude)));
}

GameObject* MakeFruit(const std::shared_ptr<const Mesh>& mesh) {
    GameObject* go = GameObject::Create("fruit");
    GameObject::Create("cutEffect")->transform().SetParent(&go->transform(), false);
    go->AddComponent<MeshFilter>()->mesh = mesh;
    go->AddComponent<MeshRenderer>();
    go->AddComponent<Rigidbody>()->useGravity = false;
    go->AddComponent<SphereCollider>();
    go->AddComponent<AsyncSliceable>();
    return go;
}

// The pieces are thrown away at the end of the delivering frame, so the scene stays the same size.
void DropPieces(const SlicedPieces& p) {
    Object::Destroy(p.negative);
    Object::Destroy(p.positive);
}

// The cut alone, as a worker runs it.
void CutOnly(benchmark::State& state) {
    auto mesh = SphereMesh(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(MeshSlicer::Slice(*mesh, SlicePlane{Vector3::Up(), 0.05f}));
}

// What the main thread pays per cut with workers: the request, and the frame that makes the
// pieces and destroys the original (asked between frames, so the next frame delivers; the
// worker is given time to finish outside the timing).
void MainThreadWithWorkers(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine engine;
    auto mesh = SphereMesh(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* fruit = MakeFruit(mesh);
        state.ResumeTiming();
        fruit->GetComponent<AsyncSliceable>()->SliceAsync({Vector3::Up(), -0.05f}, 1, DropPieces);
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
        engine.Frame();
    }
    if (SliceWorkers::Current().jobsInFlight() != 0) state.SkipWithError("a cut was not delivered in time");
}

// Without threads (the browser build): the request and the next frame, which cuts and delivers.
void MainThreadWithoutWorkers(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine engine;
    SliceWorkers::Current().SetWorkerThreads(false);
    auto mesh = SphereMesh(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* fruit = MakeFruit(mesh);
        state.ResumeTiming();
        fruit->GetComponent<AsyncSliceable>()->SliceAsync({Vector3::Up(), -0.05f}, 1, DropPieces);
        engine.Frame();
    }
}

}  // namespace

BENCHMARK(CutOnly)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(MainThreadWithWorkers)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(MainThreadWithoutWorkers)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
