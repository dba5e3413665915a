#pragma once

#include "platform/scene/Engine.h"

/// Runs the engine without a window: simulated clock, null renderer, as fast as it can.
class HeadlessHost {
public:
    explicit HeadlessHost(platform::Engine& engine) : engine_(engine) {}
    /// Runs `frames` frames (or until the game or a signal asks to quit when frames < 0), then
    /// the quit hooks. Returns the process exit code.
    int Run(int frames);

private:
    platform::Engine& engine_;
};
