#include <benchmark/benchmark.h>

#include "platform/log/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {

// Overrides the frame step with an empty body, so every frame pays a real hook call.
class EmptyStep : public Component {
    PLATFORM_COMPONENT(EmptyStep)

public:
    void OnFrame() override { benchmark::ClobberMemory(); }
};

// Has no per-frame hooks at all; drops off the frame list after its first frame.
class Idle : public Component {
    PLATFORM_COMPONENT(Idle)
};

template <typename C>
void FrameWithComponents(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) GameObject::Create("c")->AddComponent<C>();
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK_TEMPLATE(FrameWithComponents, EmptyStep)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(FrameWithComponents, Idle)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
