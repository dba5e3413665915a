/*
 * Runs scenes through OffscreenHost and checks the pixels, the exit codes and the files it leaves
 * behind. Some tests drive the host by hand with Start, Step, Render and ReadPixels, in that
 * order; others call Run, which does the whole trip to a PNG. Where no GL context can be made, the
 * tests that need one skip instead of failing. One test runs the same demo scene in HeadlessHost,
 * without a renderer.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AutoPlayer.h"
#include "app/GameBoot.h"
#include "support/DemoScene.h"
#include "app/HeadlessHost.h"
#include "app/OffscreenHost.h"
#include "platform/render/Picture.h"
#include "platform/render/gl/GlTestSupport.h"
#include "core/GameData.h"
#include "platform/random/Random.h"
#include "platform/scene/Camera.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"

using namespace platform;
using orchard_test::Frame;

namespace {

class OffscreenHostTest : public EngineFixture {
protected:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 360;
};

}  // namespace

TEST_F(OffscreenHostTest, TheDemoSceneShowsSkyCourseAndTopBar) {
    OffscreenHost host(engine(), kWidth, kHeight, [] { DemoScene::Build(); });
    std::string error;
    if (!host.Start(&error)) GTEST_SKIP() << "no offscreen GL here: " << error;
    host.Step(60);
    host.Render();
    Frame f;
    f.width = kWidth;
    f.height = kHeight;
    ASSERT_TRUE(host.ReadPixels(f.rgba));
    ASSERT_EQ(f.rgba.size(), size_t(kWidth) * kHeight * 4);

    // At 180 by 360 this averages columns 45 to 135 of the ten rows from 72, so one odd pixel
    // cannot decide the result.
    Color sky = f.Mean(kWidth / 4, kHeight / 5, kWidth * 3 / 4, kHeight / 5 + 10);
    EXPECT_GT(sky.b, sky.r + 30) << "blue sky below the top bar";
    // Mean colour of the 7 by 7 block of pixels around a world point, as the main camera sees it.
    auto around = [&](const Vector3& world) {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        // Screen points count y from the bottom, picture rows from the top: at height 360, y 0
        // becomes row 359.
        int x = static_cast<int>(s.x), y = kHeight - 1 - static_cast<int>(s.y);
        EXPECT_TRUE(x >= 3 && x + 4 <= kWidth && y >= 3 && y + 4 <= kHeight) << "in view";
        // EXPECT_TRUE does not stop the test, so a point too near the edge returns here before
        // Mean could read outside the picture.
        if (x < 3 || x + 4 > kWidth || y < 3 || y + 4 > kHeight) return Color::Clear();
        return f.Mean(x - 3, y - 3, x + 4, y + 4);
    };
    Color path = around({0.8f, 0.4f, 1.0f});
    EXPECT_GT(path.r, path.b + 40) << "the sandy top of the first platform";
    EXPECT_GT(path.g, path.b + 20);
    Color grass = around({1.75f, 0.0f, 2.0f});
    EXPECT_GT(grass.g, grass.r + 20) << "grass beside it";
    EXPECT_GT(grass.g, grass.b + 20);
    Color bar = f.Mean(kWidth / 2 - 5, 8, kWidth / 2 + 5, 12);
    EXPECT_LT(bar.r + bar.g + bar.b, sky.r + sky.g + sky.b - 60) << "the top bar darkens the sky behind it";
    EXPECT_GT(host.lastDrawCalls(), 5);
    EXPECT_LT(host.lastDrawCalls(), 150);
}

TEST_F(OffscreenHostTest, RunWritesThePngAndReportsAFileItCannotWrite) {
    const std::string path = (dataDir() / "shot.png").string();
    {
        // Run reports failure only as an exit code, so a small host finds out first whether GL is
        // there and turns its absence into a skip. The braces destroy the probe before the real
        // hosts are made.
        OffscreenHost probe(engine(), 32, 32, nullptr);
        std::string error;
        if (!probe.Start(&error)) GTEST_SKIP() << "no offscreen GL here: " << error;
    }
    // Each Run gets an engine of its own, because Run ends by quitting the engine it was given.
    Engine first;
    OffscreenHost host(first, 120, 200, [] { DemoScene::Build(); });
    EXPECT_EQ(host.Run(path, 10), 0);
    std::shared_ptr<Picture> shot = Picture::LoadPng(path);
    EXPECT_EQ(shot->width, 120);
    EXPECT_EQ(shot->height, 200);
    EXPECT_TRUE(first.hasQuit()) << "the quit hooks ran";

    Engine second;
    OffscreenHost bad(second, 64, 64, nullptr);
    testing::internal::CaptureStderr();
    // The folder "missing" is never created, so the picture cannot be written there and Run has to
    // return 1.
    EXPECT_EQ(bad.Run((dataDir() / "missing" / "shot.png").string(), 1), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write the screenshot"), std::string::npos) << err;
}

TEST_F(OffscreenHostTest, TheDemoSceneAlsoRunsHeadlessWithoutARenderer) {
    HeadlessHost host(engine(), [] { DemoScene::Build({24, 30, true}); });
    EXPECT_EQ(host.Run(120), 0);
    EXPECT_TRUE(engine().hasQuit());
    EXPECT_EQ(platform::Debug::ErrorCount(), 0);
}

// Cuts made while the bot plays land on fixed frames offscreen, as headless, so a busy moment
// (pieces flying, coins counting up) gives the same picture on every run.
TEST_F(OffscreenHostTest, ABusyMomentOfPlayGivesTheSamePixelsOnEveryRun) {
    // Plays 1200 frames with the bot and returns the picture, with the money earned in the out
    // parameter. An empty result means that the host could not start, and money is then left as it
    // was.
    auto play = [this](int& money) {
        // A new process starts the effects' generator afresh; two runs in one process must too.
        Random::Effects().InitState(0x5EED);
        std::vector<uint8_t> px;
        OffscreenHost host(engine(), 90, 180, [] {
            GameBoot::BuildStartScene();
            GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
        });
        if (!host.Start()) return px;
        host.Step(1200);
        host.Render();
        host.ReadPixels(px);
        money = GameData::Instance()._gameData._money;
        return px;
    };
    int firstMoney = 0, secondMoney = 0;
    std::vector<uint8_t> first = play(firstMoney);
    if (first.empty()) GTEST_SKIP() << "no offscreen GL here";
    // Two runs in which the bot did nothing would also match; money above 0 shows that there was
    // play to compare.
    ASSERT_GT(firstMoney, 0) << "the bot has cut fruit by then";
    // The second run needs a fixture built anew. gtest calls TearDown once more at the end of the
    // test, so this pair must stay in this order, with SetUp last. The lambda asks for engine() on
    // each call and so gets the new one.
    TearDown();
    SetUp();
    std::vector<uint8_t> second = play(secondMoney);
    EXPECT_EQ(secondMoney, firstMoney);
    EXPECT_TRUE(first == second) << "the two pictures differ";
}

// A picture taken at a moment: Run stops at the end of the first frame the moment has come, and a
// moment that never comes is a failure with one line, not a picture of something else.
TEST_F(OffscreenHostTest, RunShootsAtTheMomentOrFailsWhenItNeverComes) {
    const std::string path = (dataDir() / "moment.png").string();
    {
        OffscreenHost probe(engine(), 32, 32, nullptr);
        std::string error;
        if (!probe.Start(&error)) GTEST_SKIP() << "no offscreen GL here: " << error;
    }
    Engine first;
    OffscreenHost host(first, 64, 64, [] { DemoScene::Build(); });
    host.ShootWhen([] { return Time::frameCount() >= 7; }, "the seventh frame");
    testing::internal::CaptureStdout();
    EXPECT_EQ(host.Run(path, 100), 0);
    // Run stopped at frame 7, long before its limit of 100.
    EXPECT_EQ(Time::frameCount(), 7);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("7 frames"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(path));

    Engine second;
    OffscreenHost never(second, 64, 64, [] { DemoScene::Build(); });
    never.ShootWhen([] { return false; }, "the moment 'win'");
    testing::internal::CaptureStderr();
    EXPECT_EQ(never.Run((dataDir() / "never.png").string(), 20), 1);
    std::string err = testing::internal::GetCapturedStderr();
    // The text given to ShootWhen is what the message names, and the limit of 20 is the one passed
    // to Run.
    EXPECT_EQ(err, "orchard: the moment 'win' did not come within 20 frames\n");
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "never.png"));
}
