#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/RenderList.h"

namespace platform {

/// Draws a RenderList. The game fills the list; a backend (OpenGL ES, or the null renderer of
/// headless runs) turns it into pixels.
class Renderer {
public:
    virtual ~Renderer() = default;
    /// Gets ready to draw lists like `list` (a GL renderer builds the shader programs it needs),
    /// so the first Render of such a list does less. Optional: Render works without it.
    virtual void Prepare(const RenderList& /*list*/) {}
    /// Draws one frame into the current target of `width` x `height` pixels.
    virtual void Render(const RenderList& list, int width, int height) = 0;
    /// Draw calls issued by the last Render.
    virtual int LastDrawCalls() const { return 0; }
    /// Copies the last frame as RGBA8, top row first (width * height * 4 bytes of the last
    /// Render); false when the renderer has no pixels.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba) {
        rgba.clear();
        return false;
    }
    /// Short name for logs ("gles3", "null").
    virtual std::string Name() const = 0;
};

}  // namespace platform
