#pragma once

#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Engine.h"

/// One frame of a host that shows the game on a screen, shared by the desktop window and the
/// browser page: the pointer changes since the last frame go to the engine's input, the screen
/// takes the drawable's size, Engine::Frame() runs and the scene is drawn.
///
/// Pointer positions are drawable pixels with (0, 0) at the bottom-left. A drawable of no pixels
/// (a minimised window) keeps the last screen size: the game goes on and nothing is drawn.
class FrameStep {
public:
    enum class PointerChange { Down, Move, Up };

    /// Steps `engine` and draws it with `renderer`; both outlive the step.
    FrameStep(platform::Engine& engine, platform::Renderer& renderer);
    FrameStep(const FrameStep&) = delete;
    FrameStep& operator=(const FrameStep&) = delete;

    /// Pointer 0 went down, moved or went up at (x, y), for the next Step.
    void Pointer(PointerChange change, float x, float y);
    /// Runs one frame on a drawable of width x height pixels.
    void Step(int width, int height);

    /// Frames stepped so far.
    int frames() const { return frames_; }

private:
    platform::Engine& engine_;
    platform::SceneRenderer scene_;
    int frames_ = 0;
};
