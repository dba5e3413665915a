/*
 * Checks the JSON by which WebProbe describes the running game: its state, level, coins, open
 * pages and the screen points of buttons. The points are compared with the UI system's own and
 * then used for a real click.
 */
#include "app/WebProbe.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/GameFixture.h"

namespace {

class WebProbeTest : public GameFixture {
protected:
    // Each call parses a new snapshot, so tests must probe again after anything changes.
    nlohmann::json Probe() { return nlohmann::json::parse(WebProbe::Json()); }
};

}  // namespace

// A plain TEST, without the fixture that sets the game up.
TEST(WebProbeBeforeBoot, SaysOnlyThatTheGameHasNotBooted) {
    EXPECT_EQ(WebProbe::Json(), R"({"booted":false})");
}

TEST_F(WebProbeTest, TellsTheStateTheOpenWindowsAndWhereTheirButtonsAre) {
    save()._money = 120;
    nlohmann::json p = Probe();
    EXPECT_EQ(p["booted"], true);
    EXPECT_EQ(p["state"], "ready");
    EXPECT_EQ(p["level"], 1);
    EXPECT_EQ(p["coins"], 120);
    EXPECT_EQ(p["pages"]["main"], true);
    EXPECT_EQ(p["pages"]["shop"], false);
    const platform::Vector2 shop = platform::UiSystem::Get().ScreenPointOf(At(PageType::main, "RightAre/SwordBtn"));
    EXPECT_FLOAT_EQ(p["taps"]["shop"][0].get<float>(), shop.x);
    EXPECT_FLOAT_EQ(p["taps"]["shop"][1].get<float>(), shop.y);
    // A button of a closed page has null in place of a point.
    EXPECT_TRUE(p["taps"]["close"].is_null());
    EXPECT_TRUE(p["sword"].is_array());

    Open(PageType::shop);
    p = Probe();
    EXPECT_EQ(p["pages"]["shop"], true);
    EXPECT_TRUE(p["taps"]["close"].is_array());

    // The point it gives is one a tap really closes the shop at.
    const platform::Vector2 close{p["taps"]["close"][0].get<float>(), p["taps"]["close"][1].get<float>()};
    engine().virtualPointer().Click(close);
    // The click is only acted on as frames run.
    engine().RunFrames(3);
    p = Probe();
    EXPECT_EQ(p["pages"]["shop"], false);
    EXPECT_TRUE(p["taps"]["close"].is_null());
}
