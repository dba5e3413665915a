/*
 * Covers opening a window with and without a display, and turning cursor positions into
 * framebuffer pixels. The first two tests need no display: one hides it through the environment,
 * the other passes plain numbers to a static function. The last creates the renderer once the
 * window exists, reads a frame back, then swaps, polls and asks the window to close.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/WindowContext.h"
#include "support/ScopedEnv.h"

using namespace platform;

namespace {

TEST(WindowContext, WithoutADisplayNoWindowOpensAndTheReasonIsOneLine) {
    // X11 and Wayland each announce a display through a variable of their own, so both have to be
    // out of the way.
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(WindowContext::DisplayAvailable());
    std::string error;
    EXPECT_EQ(WindowContext::Create(&error), nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(WindowContext, CursorPositionsBecomeFramebufferPixelsFromTheBottomLeft) {
    struct Case {
        double wx, wy;
        int ww, wh, fw, fh;
        Vector2 expected;
    };
    // Expected x is wx * fw / ww and y is fh - wy * fh / wh. On the 2x screen that is 270 * 1080 /
    // 540 = 540 and 2160 - 540 * 2160 / 1080 = 1080. With a window size of 0 the scale counts as
    // 1, so y is 1080 - 10 = 1070.
    const Case cases[] = {
        {0, 0, 540, 1080, 540, 1080, {0, 1080}},          // top-left corner
        {540, 1080, 540, 1080, 540, 1080, {540, 0}},      // bottom-right corner
        {100, 200, 540, 1080, 540, 1080, {100, 880}},
        {270, 540, 540, 1080, 1080, 2160, {540, 1080}},   // a 2x high-density screen
        {10, 10, 0, 0, 540, 1080, {10, 1070}},            // minimised: no scale known
    };
    for (const Case& c : cases) {
        Vector2 p = WindowContext::WindowToScreen(c.wx, c.wy, c.ww, c.wh, c.fw, c.fh);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.wx << "," << c.wy;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.wx << "," << c.wy;
    }
}

// Runs only where a display exists (for example under xvfb-run).
TEST(WindowContext, OpensAPortraitEs3WindowTheRendererDrawsInto) {
    if (!WindowContext::DisplayAvailable()) GTEST_SKIP() << "no display";
    std::string error;
    WindowContext::Options options;
    options.maxFps = 0;
    auto window = WindowContext::Create(options, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_GT(window->framebufferHeight(), window->framebufferWidth()) << "portrait by default";
    auto renderer = GlRenderer::Create(&error);
    ASSERT_TRUE(renderer) << error;
    RenderList list;
    list.sky.top = list.sky.horizon = list.sky.bottom = Color(1, 0, 0);
    renderer->Render(list, window->framebufferWidth(), window->framebufferHeight());
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderer->ReadPixels(rgba));
    // The sky is red all over, so the first pixel will do.
    EXPECT_GT(rgba[0], 240);
    EXPECT_LT(rgba[1], 15);
    window->SwapBuffers();
    window->PollEvents();
    EXPECT_FALSE(window->ShouldClose());
    window->RequestClose();
    EXPECT_TRUE(window->ShouldClose());
    // The renderer goes while the window is still there.
    renderer.reset();
}

}  // namespace
