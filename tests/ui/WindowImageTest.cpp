// The windows as a player sees them: the real game rendered offscreen at 540 x 1080 (half the
// 1080-unit canvas width, so one canvas unit is half a pixel), checked by regions and colours.

#include <gtest/gtest.h>

#include <string>

#include "app/GameBoot.h"
#include "app/OffscreenHost.h"
#include "core/EventCenter.h"
#include "platform/render/gl/GlTestSupport.h"
#include "support/EngineFixture.h"

using orchard_test::Frame;

namespace {

// Each test gets its own offscreen host running the start scene, advances it with Shot, and checks
// the returned frame by the mean colour of small boxes or by counting near-white pixels where a
// caption should be. Box coordinates are frame pixels with y growing downwards, so canvas
// positions are twice as large.
class WindowImageTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        host_ = std::make_unique<OffscreenHost>(engine(), 540, 1080, [] { GameBoot::BuildStartScene(); });
        std::string error;
        // Skipping here keeps the test body from running, but TearDown still runs, so it must cope
        // with a host that did not start.
        if (!host_->Start(&error)) GTEST_SKIP() << "no offscreen GL here: " << error;
    }
    void TearDown() override {
        // The host was built on the fixture's engine, so it goes first.
        host_.reset();
        EngineFixture::TearDown();
    }

    Frame Shot(int frames) {
        // Steps add up across calls within a test; only the state after the last one is drawn.
        host_->Step(frames);
        host_->Render();
        Frame f;
        f.width = host_->width();
        f.height = host_->height();
        EXPECT_TRUE(host_->ReadPixels(f.rgba));
        return f;
    }

    // Pixels of a box that are nearly white (caption text).
    static int WhitePixels(const Frame& f, int x0, int y0, int x1, int y1) {
        // Area minus the pixels that differ from white: a 140 x 45 box has 6300, so a count above
        // 200 means fewer than 6100 differ.
        return (x1 - x0) * (y1 - y0) - f.CountDifferent(x0, y0, x1, y1, platform::Color(255, 255, 255), 40.0f);
    }

private:
    std::unique_ptr<OffscreenHost> host_;
};

}  // namespace

TEST_F(WindowImageTest, TheHudReadsOverTheCourse) {
    const Frame f = Shot(30);
    const platform::Color coin = f.Mean(42, 50, 56, 64);
    EXPECT_GT(coin.r, 180.0f) << "the coin icon, top left";
    EXPECT_LT(coin.b, 110.0f);
    const platform::Color titlePill = f.Mean(200, 45, 210, 70);
    EXPECT_LT(titlePill.r, 90.0f) << "a dark pill behind the level title, not the light sky";
    EXPECT_GT(WhitePixels(f, 200, 35, 340, 80), 200) << "the caption \"Level 1\"";
    const platform::Color shop = f.Mean(440, 110, 450, 120);
    EXPECT_GT(shop.r, 200.0f) << "the orange shop button on the right";
    EXPECT_LT(shop.b, 120.0f);
    const platform::Color hint = f.Mean(84, 893, 92, 907);
    // Testing the largest channel bounds all three, so a strong green alone fails.
    EXPECT_LT(std::max({hint.r, hint.g, hint.b}), 120.0f) << "the drag hint's pill over the grass";
    EXPECT_GT(WhitePixels(f, 120, 870, 420, 930), 500) << "the caption \"DRAG TO START\"";
}

TEST_F(WindowImageTest, TheWinWindowIsACreamCardWithAnOrangeHeader) {
    Shot(5);
    // The event is broadcast directly, so no level has to be played; the next 100 frames give the
    // window time to appear.
    EventCenter::Broadcast(EventType::win);
    const Frame f = Shot(100);
    const platform::Color card = f.Mean(60, 530, 80, 560);
    EXPECT_GT(card.r, 225.0f);
    EXPECT_GT(card.g, 220.0f);
    EXPECT_GT(card.b, 195.0f);
    const platform::Color header = f.Mean(80, 232, 92, 248);
    EXPECT_GT(header.r, 220.0f);
    EXPECT_LT(header.b, 90.0f);
    EXPECT_GT(WhitePixels(f, 100, 215, 440, 265), 800) << "the caption \"LEVEL COMPLETE\"";
    const platform::Color dimmed = f.Mean(10, 1000, 30, 1020);
    EXPECT_LT(std::max({dimmed.r, dimmed.g, dimmed.b}), 110.0f) << "the course behind is dimmed";
}
