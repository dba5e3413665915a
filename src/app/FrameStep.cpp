/*
 * Plays one on-screen frame: pointer changes are queued in the engine's input until Step runs the
 * engine, and the scene is drawn after that.
 */
#include "app/FrameStep.h"

#include "platform/scene/Screen.h"

FrameStep::FrameStep(platform::Engine& engine, platform::Renderer& renderer)
    : engine_(engine), scene_(engine, renderer) {}

void FrameStep::Pointer(PointerChange change, float x, float y) {
    platform::InputState& input = engine_.input();
    const platform::Vector2 at{x, y};
    switch (change) {
        case PointerChange::Down: input.PushPress(at); break;
        case PointerChange::Move: input.PushMove(at); break;
        case PointerChange::Up:
            // The release carries no position, so the lifting point goes in first as a move.
            input.PushMove(at);
            input.PushRelease();
            break;
    }
}

void FrameStep::Step(int width, int height) {
    const bool drawable = width > 0 && height > 0;
    if (drawable) platform::Screen::SetSize(width, height);
    engine_.Frame();
    ++frames_;
    if (drawable) scene_.Render(width, height);
}
