/*
 * Dumps one level's course as JSON and checks its counts, its order from start to end and the
 * limits on each piece and point.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/LevelDump.h"
#include "support/EngineFixture.h"

using LevelDumpTest = EngineFixture;

TEST_F(LevelDumpTest, PrintsTheRealCourseInBuildOrder) {
    const std::string text = LevelDump::Dump(20);
    nlohmann::json d = nlohmann::json::parse(text);
    EXPECT_EQ(d["level"], 20);
    EXPECT_EQ(d["middle"], 6);
    // The 6 middle pieces plus startNode and endNode make 8.
    ASSERT_EQ(d["pieces"].size(), 8u);
    EXPECT_EQ(d["pieces"].front()["name"], "startNode");
    EXPECT_EQ(d["pieces"].back()["name"], "endNode");
    ASSERT_EQ(d["points"].size(), 16u);
    EXPECT_EQ(d["points"].front()["name"], "path_start");
    EXPECT_EQ(d["points"].back()["name"], "path_end");
    for (const auto& p : d["pieces"]) {
        // Yaw may be up to 10 degrees either way; the small margin absorbs floating-point
        // rounding.
        EXPECT_LE(std::abs(p["yaw"].get<double>()), 10.0 + 1e-3);
        EXPECT_EQ(p["position"].size(), 3u);
    }
    for (const auto& pt : d["points"]) {
        std::string tag = pt["tag"];
        EXPECT_TRUE(tag == "path_move" || tag == "path_jump") << tag;
    }
    // Same level, same course.
    EXPECT_EQ(LevelDump::Dump(20), text);
}
