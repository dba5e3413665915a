// What the GL benchmarks share: timing a frame apart from the wait for the GPU, and running the
// whole program a second time on Mesa's no-op driver.
//
// On these machines the "GPU" is llvmpipe, which shades vertices on the thread that issues the
// draws, so the time of a frame there is mostly rasterisation work a real GPU would do. A GL
// benchmark program therefore runs twice: once on llvmpipe (frame time, plus the glFinish wait as
// gpu_finish_ms), and once more in a child process with the no-op driver (GALLIUM_NOOP=1), where
// the frame time is the CPU side alone: our batching plus the GL driver's own overhead. Set
// ORCHARD_BENCH_ONE_PASS=1 to skip the second pass.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <GLES3/gl3.h>

extern char** environ;

namespace glbench {

/// True in the pass on Mesa's no-op driver.
inline bool NoOpDriver() {
    const char* v = std::getenv("GALLIUM_NOOP");
    return v && *v && std::string(v) != "0";
}

/// The benchmark's name for this pass: `base` followed by the driver it runs on.
inline std::string PassName(const std::string& base) {
    return base + (NoOpDriver() ? "/noop_driver_cpu_side" : "/llvmpipe");
}

/// Times `frame` once per iteration as the manual time, without the glFinish after it, and
/// reports that wait as gpu_finish_ms.
inline void TimeFrames(benchmark::State& state, const std::function<void()>& frame) {
    glFinish();
    double finishSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const auto t1 = std::chrono::steady_clock::now();
        glFinish();
        const auto t2 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        finishSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["gpu_finish_ms"] = benchmark::Counter(finishSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

/// Runs the registered benchmarks, calls `teardown` (release GL objects while the context
/// lives), then, unless this is the no-op pass or one pass was asked for, runs the program again
/// on the no-op driver and returns its status. The driver is chosen when EGL starts, so that
/// pass needs a process of its own.
inline int RunPasses(int argc, char** argv, const std::function<void()>& teardown) {
    std::vector<char*> childArgs(argv, argv + argc);  // Initialize consumes its flags from argv
    childArgs.push_back(nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    teardown();
    if (NoOpDriver() || std::getenv("ORCHARD_BENCH_ONE_PASS")) return 0;
    std::fflush(stdout);
    setenv("GALLIUM_NOOP", "1", 1);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, childArgs.data(), environ) != 0) return 1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace glbench
