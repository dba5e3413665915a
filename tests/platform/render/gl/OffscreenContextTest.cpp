/*
 * Draws frames into an offscreen context and checks what comes back, as a PNG or as raw pixels,
 * for orientation, size and opacity. The fixture creates the context before the renderer and drops
 * them in reverse; the last test makes its contexts itself and needs no renderer.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/gl/GlTestSupport.h"

using namespace platform;
using orchard_test::Bytes;
using orchard_test::ColorDistance;

namespace {

class OffscreenContextTest : public orchard_test::OffscreenTest {};

TEST_F(OffscreenContextTest, ScreenshotKeepsTheFrameTheRightWayUp) {
    list_.sky.top = list_.sky.horizon = list_.sky.bottom = Color(0, 0, 1);
    UiQuad corner;
    corner.rect = {0, 0, 20, 20};  // bottom-left of the screen
    corner.color = Color(1, 0, 0);
    list_.AddUi(corner);
    renderer_->Render(list_, kWidth, kHeight);

    const std::string path = (std::filesystem::temp_directory_path() / "orchard_offscreen_test.png").string();
    ASSERT_TRUE(context_->SavePng(path));
    auto image = Picture::LoadPng(path);
    // Removed before the checks, so a failed one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(image->width, kWidth);
    ASSERT_EQ(image->height, kHeight);
    // UI rectangles count y from the bottom and image rows from the top, so the 20 pixel quad
    // covers rows 220 to 239, and row 240 - 5 = 235 lies inside it.
    EXPECT_LT(ColorDistance(Bytes(image->GetPixel(5, kHeight - 5)), Color(255, 0, 0)), 2.0f) << "bottom-left is red";
    EXPECT_LT(ColorDistance(Bytes(image->GetPixel(5, 5)), Color(0, 0, 255)), 2.0f) << "top-left is sky";
    EXPECT_EQ(image->GetPixel(kWidth / 2, kHeight / 2).a, 1.0f) << "screenshots are opaque";

    std::vector<uint8_t> fromRenderer, fromContext;
    ASSERT_TRUE(renderer_->ReadPixels(fromRenderer));
    ASSERT_TRUE(context_->ReadPixels(fromContext));
    EXPECT_EQ(fromRenderer, fromContext) << "both read the same resolved frame";
}

TEST_F(OffscreenContextTest, ResizeGivesAFramebufferOfTheNewSize) {
    ASSERT_TRUE(context_->Resize(64, 32));
    EXPECT_EQ(context_->width(), 64);
    EXPECT_EQ(context_->height(), 32);
    // The renderer is told the frame size on each call, so it gets the new one here.
    renderer_->Render(list_, 64, 32);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(context_->ReadPixels(rgba));
    EXPECT_EQ(rgba.size(), 64u * 32u * 4u);
    EXPECT_FALSE(context_->Resize(0, 10));
}

TEST(OffscreenContext, TwoContextsLiveSideBySide) {
    std::string error;
    auto a = OffscreenContext::Create(8, 8, 0, &error);
    if (!a) GTEST_SKIP() << "no offscreen GL here: " << error;
    auto b = OffscreenContext::Create(8, 8, 0, &error);
    ASSERT_TRUE(b) << error;
    b.reset();  // the shared EGL display must outlive the first context
    // Another context was created and destroyed in between, so this one is made current before its
    // pixels are read.
    ASSERT_TRUE(a->MakeCurrent());
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(a->ReadPixels(rgba));
    EXPECT_EQ(OffscreenContext::Create(0, 8, 0, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
