#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameBoot.h"
#include "app/OffscreenHost.h"
#include "ui/UIPageManager.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

struct Rgb {
    int r, g, b;
};

// Mean colour of a region given in fractions of the picture (y from the top).
Rgb Mean(const std::vector<uint8_t>& px, int w, int h, float x0, float y0, float x1, float y1) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y) {
        for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            r += p[0];
            g += p[1];
            b += p[2];
            ++n;
        }
    }
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

using GameScreenshotTest = EngineFixture;

}  // namespace

// What a player sees at the start of a level: sky above, the course below, the sword in the
// middle, the coin counter at the top.
TEST_F(GameScreenshotTest, TheStartOfALevelShowsSkyCourseSwordAndHud) {
    OffscreenHost host(engine(), 270, 540, [] { GameBoot::BuildStartScene(); });
    std::string error;
    if (!host.Start(&error)) GTEST_SKIP() << "no offscreen GL here: " << error;
    host.Step(60);
    host.Render();
    std::vector<uint8_t> px;
    ASSERT_TRUE(host.ReadPixels(px));
    const int w = host.width(), h = host.height();

    Rgb sky = Mean(px, w, h, 0.1f, 0.2f, 0.9f, 0.3f);
    EXPECT_GT(sky.b, sky.r + 20) << "blue sky at the top";
    Rgb ground = Mean(px, w, h, 0.1f, 0.7f, 0.9f, 0.78f);
    EXPECT_GT(ground.g, ground.b + 20) << "the grass of the course in the lower half";
    // The sword's hilt and blade cover part of the middle, which is no longer sky-coloured.
    Rgb middle = Mean(px, w, h, 0.4f, 0.45f, 0.6f, 0.55f);
    EXPECT_LT(middle.b, sky.b - 15) << "the sword near the centre";
    Rgb hud = Mean(px, w, h, 0.05f, 0.03f, 0.3f, 0.07f);
    EXPECT_LT(hud.r + hud.g + hud.b, sky.r + sky.g + sky.b - 150) << "the dark coin counter at the top left";
    EXPECT_LT(host.lastDrawCalls(), 150);
}

// The shop as the player sees it with only the first sword unlocked: that tile bright with the
// sword in colour; a locked tile dimmed, the sword a black silhouette on it (not a black
// square: the tile still shows around it) and a gold padlock in its corner.
TEST_F(GameScreenshotTest, TheShopShowsLockedSwordsAsSilhouettesUnderAPadlock) {
    OffscreenHost host(engine(), 540, 960, [] { GameBoot::BuildStartScene(); });
    std::string error;
    if (!host.Start(&error)) GTEST_SKIP() << "no offscreen GL here: " << error;
    host.Step(5);
    UIPageManager::instance().openPage(PageType::shop);
    host.Step(5);
    host.Render();
    std::vector<uint8_t> px;
    ASSERT_TRUE(host.ReadPixels(px));
    const int w = host.width(), h = host.height();
    // Tiles 1 and 2 of the sword grid, 130 pixels across, centred here (fractions of the picture).
    const float tileY = 0.518f, halfX = 65.0f / w, halfY = 65.0f / h;
    auto at = [&](float cx, float dx, float dy, float rx, float ry) {
        return Mean(px, w, h, cx + (dx - rx) / w, tileY + (dy - ry) / h, cx + (dx + rx) / w, tileY + (dy + ry) / h);
    };
    auto sum = [](Rgb c) { return c.r + c.g + c.b; };
    const float open = 0.222f, locked = 0.5f;

    const Rgb openTile = Mean(px, w, h, open - halfX, tileY - halfY, open + halfX, tileY + halfY);
    const Rgb lockedTile = Mean(px, w, h, locked - halfX, tileY - halfY, locked + halfX, tileY + halfY);
    EXPECT_LT(sum(lockedTile) * 10, sum(openTile) * 7) << "the locked tile is dimmed";

    const Rgb openBlade = at(open, 0, -13, 2, 2), lockedBlade = at(locked, 0, -13, 2, 2);
    EXPECT_GT(sum(openBlade), 300) << "the unlocked sword in its colours";
    EXPECT_LT(sum(lockedBlade), 60) << "the locked sword's black silhouette";
    EXPECT_GT(sum(at(locked, -45, 10, 4, 4)), 100) << "the tile shows around the silhouette";

    const Rgb lock = at(locked, 42, -30, 8, 4), noLock = at(open, 42, -30, 8, 4);
    EXPECT_GT(lock.r, lock.b + 60) << "the gold padlock in the locked tile's corner";
    EXPECT_GT(noLock.b, noLock.r) << "no padlock on the unlocked tile";
}
