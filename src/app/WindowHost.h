#pragma once

#include <functional>
#include <string>

#include "platform/scene/Engine.h"

class FrameStats;
class StartupSplit;

/// Plays the game in a desktop window: GLFW with an OpenGL ES 3.0 context, the steady clock,
/// OpenAL sound, the left mouse button as pointer 0.
///
/// Each frame: window events (pointer, focus, resize, close), the screen size from the
/// framebuffer, one Engine::Frame(), the scene drawn through SceneRenderer, and the buffer
/// swap (vsync, capped at 60 frames per second). The run ends when the window is closed, on
/// SIGINT or SIGTERM, when the game asks to quit, or after a frame limit; the quit hooks run
/// then, before the window closes.
class WindowHost {
public:
    /// How the window opens and how long it runs.
    struct Options {
        int width = 540;
        int height = 1080;
        /// Frames to run before closing; negative runs until the window is closed.
        int frames = -1;
        bool vsync = true;
    };

    /// A host for `engine`; `bootScene` builds the first scene once the window, renderer and
    /// sound are up (the game's start-up).
    WindowHost(platform::Engine& engine, std::function<void()> bootScene);

    /// Opens the window and runs the game. Returns the exit code: 0 after a normal end, 1 when
    /// the window or its renderer cannot start (after one line on stderr).
    int Run(const Options& options);
    /// Runs with the default options.
    int Run() { return Run(Options{}); }
    /// Frames run by the last Run.
    int framesRun() const { return framesRun_; }
    /// Times every frame (the engine's frame and the drawing, not the swap) into `stats`.
    void SetStats(FrameStats* stats) { stats_ = stats; }
    /// Laps `startup` at each step of Run up to the first frame on screen (null: none).
    void SetStartup(StartupSplit* startup) { startup_ = startup; }

private:
    platform::Engine& engine_;
    std::function<void()> bootScene_;
    int framesRun_ = 0;
    FrameStats* stats_ = nullptr;
    StartupSplit* startup_ = nullptr;
};
