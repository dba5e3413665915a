#pragma once

#include <memory>
#include <string>

#include "platform/render/Picture.h"
#include "platform/ui/Rect.h"

namespace platform {

/// A picture as the user interface sees it: the key it was loaded by, its size in pixels (what
/// Image::SetNativeSize uses), the part of the texture it shows, and the decoded picture itself.
///
/// The decoded picture (`texture`) is the renderer's own Picture type, so the scene renderer
/// hands it to the renderer as it is. Headless runs may leave it empty; only the pixel size
/// matters for layout.
struct Sprite {
    /// Resource key of the picture ("icons/trail3").
    std::string key;
    /// Size in pixels.
    int width = 0;
    int height = 0;
    /// Part of the texture shown, 0..1 with (0, 0) at the bottom-left (an atlas cell, or all of it).
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
    /// The decoded picture, or null.
    std::shared_ptr<const Picture> texture;
};

}  // namespace platform
