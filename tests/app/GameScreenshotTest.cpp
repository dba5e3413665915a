#include <gtest/gtest.h>

#include <vector>

#include "app/GameBoot.h"
#include "app/OffscreenHost.h"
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
