#pragma once

namespace platform {

/// The size in pixels of the screen the game draws to. Hosts set it; headless runs default to
/// 1080 x 2160.
class Screen {
public:
    static int width();
    static int height();
    /// Hosts call this when the framebuffer size changes.
    static void SetSize(int width, int height);
};

}  // namespace platform
