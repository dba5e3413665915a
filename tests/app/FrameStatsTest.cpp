#include "app/FrameStats.h"

#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

// The report's figures leave out the warm-up frames (first loads and uploads) but count them
// as frames; draw calls are over every frame.
TEST(FrameStatsTest, TheReportLeavesTheWarmUpOutOfTimesAndUploads) {
    FrameStats stats;
    const int draws[] = {90, 80, 10, 30, 20, 40, 30};
    const int uploads[] = {12, 3, 0, 1, 0, 0, 2};
    for (int i = 0; i < 7; ++i) {
        stats.BeginFrame();
        // The first frames are the slow ones; they must not reach the maximum.
        // Busy, not asleep: the figures are the thread's CPU time.
        if (i < FrameStats::kWarmupFrames) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        stats.EndFrame(draws[i], uploads[i]);
    }
    nlohmann::json line = nlohmann::json::parse(stats.Json(123));
    EXPECT_EQ(line["event"], "stats");
    EXPECT_EQ(line["frames"], 7);
    EXPECT_EQ(line["texture_uploads_after_warmup"], 3);
    EXPECT_EQ(line["draw_calls_median"], 30);
    EXPECT_EQ(line["draw_calls_max"], 90);
    EXPECT_EQ(line["live_objects"], 123);
    EXPECT_LT(line["cpu_ms_max"].get<double>(), 25.0) << "a warm-up frame was timed";
    EXPECT_LE(line["cpu_ms_median"].get<double>(), line["cpu_ms_p99"].get<double>());
    EXPECT_LE(line["cpu_ms_p99"].get<double>(), line["cpu_ms_max"].get<double>());
}

TEST(FrameStatsTest, ARunShorterThanTheWarmUpReportsZeroes) {
    FrameStats stats;
    stats.BeginFrame();
    stats.EndFrame(5, 9);
    nlohmann::json line = nlohmann::json::parse(stats.Json(0));
    EXPECT_EQ(line["frames"], 1);
    EXPECT_EQ(line["cpu_ms_max"], 0.0);
    EXPECT_EQ(line["texture_uploads_after_warmup"], 0);
    EXPECT_EQ(line["draw_calls_max"], 5);
}

// The report names the slowest timed frames by their number in the run, slowest first, so a
// spike can be traced to what happened on that frame; warm-up frames are never named.
TEST(FrameStatsTest, TheReportNamesTheSlowestFramesByNumber) {
    FrameStats stats;
    const int frames = 9;
    const int slow = 6;  // counted from 1, like the run's frames
    for (int i = 1; i <= frames; ++i) {
        stats.BeginFrame();
        if (i == slow || i == 1) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        stats.EndFrame(1, 0);
    }
    nlohmann::json slowest = nlohmann::json::parse(stats.Json(0))["slowest_frames"];
    ASSERT_EQ(slowest.size(), static_cast<size_t>(FrameStats::kSlowestListed));
    EXPECT_EQ(slowest[0][0], slow);
    EXPECT_EQ(slowest[0][1], nlohmann::json::parse(stats.Json(0))["cpu_ms_max"]);
    for (size_t i = 0; i < slowest.size(); ++i) {
        EXPECT_GT(slowest[i][0].get<int>(), FrameStats::kWarmupFrames) << "a warm-up frame was named";
        if (i > 0) {
            EXPECT_LE(slowest[i][1].get<double>(), slowest[i - 1][1].get<double>());
        }
    }

    FrameStats shortRun;
    for (int i = 0; i < FrameStats::kWarmupFrames + 2; ++i) {
        shortRun.BeginFrame();
        shortRun.EndFrame(1, 0);
    }
    EXPECT_EQ(nlohmann::json::parse(shortRun.Json(0))["slowest_frames"].size(), 2u);
}
