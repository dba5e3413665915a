#include "app/StartupSplit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

using Phase = StartupSplit::Phase;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// Each lap goes to its phase; time moved between phases keeps the total; nothing after the first
// frame counts.
TEST(StartupSplitTest, LapsAddUpToTheTotalAndStopAtTheFirstFrame) {
    StartupSplit split;
    Sleep(20);
    split.Lap(Phase::Context);
    Sleep(10);
    split.Lap(Phase::Game);
    split.Move(Phase::Game, Phase::Content, 0.004);
    split.Move(Phase::Context, Phase::Shaders, 5.0);  // more than the phase holds: all of it, no less than zero
    split.Finish();
    const double total = split.TotalMs();
    Sleep(10);
    split.Lap(Phase::Game);
    split.Finish();

    EXPECT_TRUE(split.finished());
    EXPECT_EQ(split.Ms(Phase::Context), 0.0);
    EXPECT_GE(split.Ms(Phase::Shaders), 20.0);
    EXPECT_DOUBLE_EQ(split.Ms(Phase::Content), 4.0);
    EXPECT_GE(split.Ms(Phase::Game), 6.0 - 1e-9);
    EXPECT_DOUBLE_EQ(split.TotalMs(), total) << "a lap after the first frame changed the split";

    nlohmann::json line = nlohmann::json::parse("{" + split.JsonFields() + "}");
    EXPECT_NEAR(line["startup_ms"].get<double>(), total, 0.051);
    for (const char* field : {"startup_context_ms", "startup_shaders_ms", "startup_content_ms", "startup_game_ms",
                              "startup_first_frame_ms"})
        EXPECT_TRUE(line.contains(field)) << field;
    EXPECT_NEAR(line["startup_content_ms"].get<double>(), 4.0, 0.051);
}

// The hosts' two calls: after the boot scene the content it decoded leaves the game's step, and
// when the first frame is done the programs it built leave the drawing's; the split ends once.
TEST(StartupSplitTest, TheBootAndTheFirstFrameHandTheirLoadsAndProgramsOver) {
    StartupSplit split;
    Sleep(10);
    split.BootDone(0.003);
    Sleep(10);
    split.FirstFrameDone(0.004);
    const double total = split.TotalMs();
    Sleep(5);
    split.FirstFrameDone(0.004);

    EXPECT_TRUE(split.finished());
    EXPECT_DOUBLE_EQ(split.Ms(Phase::Content), 3.0);
    EXPECT_DOUBLE_EQ(split.Ms(Phase::Shaders), 4.0);
    EXPECT_GE(split.Ms(Phase::Game), 7.0 - 1e-9);
    EXPECT_GE(split.Ms(Phase::FirstFrame), 6.0 - 1e-9);
    EXPECT_DOUBLE_EQ(split.TotalMs(), total) << "a second first frame changed the split";
}
