#pragma once

#include "platform/render/Renderer.h"

namespace platform {

/// The renderer of headless runs: accepts every frame and draws nothing, so the game runs the
/// same logic with or without a screen.
class NullRenderer : public Renderer {
public:
    /// Counts the frame and keeps nothing of it.
    void Render(const RenderList& list, int width, int height) override;
    std::string Name() const override { return "null"; }
    /// Frames rendered so far.
    long long FrameCount() const { return frames_; }

private:
    long long frames_ = 0;
};

}  // namespace platform
