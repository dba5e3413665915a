#pragma once

#include <functional>

#include "platform/scene/Engine.h"

class FrameStats;
class StartupSplit;

/// Runs the engine without a window: simulated clock, null renderer, as fast as it can. Asset
/// files are read on the main thread, so loads finish in the same frame on every run.
class HeadlessHost {
public:
    /// A host for `engine`; `bootScene`, when given, builds the first scene before the first frame.
    explicit HeadlessHost(platform::Engine& engine, std::function<void()> bootScene = {})
        : engine_(engine), bootScene_(std::move(bootScene)) {}
    /// Runs `frames` frames (or until the game or a signal asks to quit when frames < 0), then
    /// the quit hooks. Returns the process exit code.
    int Run(int frames);
    /// Times every frame into `stats` (null: no timing).
    void SetStats(FrameStats* stats) { stats_ = stats; }
    /// Laps `startup` through the start-up and ends it after the first frame (null: none).
    void SetStartup(StartupSplit* startup) { startup_ = startup; }

private:
    platform::Engine& engine_;
    std::function<void()> bootScene_;
    FrameStats* stats_ = nullptr;
    StartupSplit* startup_ = nullptr;
};
