/*
 * Checks the arithmetic that fits the game's canvas into a browser window and turns canvas points
 * into screen pixels. FitWindow gives a size in CSS pixels and one in drawable pixels; ToScreen
 * needs that same fit to convert a point.
 */
#include "app/WebCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FitCase {
    const char* what;
    // The window's size and pixel ratio go in; the two lines below hold the expected fit.
    double cssWidth, cssHeight, ratio;
    double fitWidth, fitHeight;
    int pixelWidth, pixelHeight;
};

}  // namespace

TEST(WebCanvasTest, FitsTheWindowUprightAtTheDevicePixelRatioCappedAtTwo) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A window wider than 9:16 keeps its height and loses width: 1280 by 720 gives 720 * 9 / 16 =
    // 405. A taller one is used whole. Pixels are the fitted size times the ratio, at most 2,
    // rounded: 411 * 1.75 = 719.25 becomes 719.
    const FitCase cases[] = {
        {"a phone at ratio 2", 390, 844, 2, 390, 844, 780, 1688},
        {"a phone at ratio 3 is drawn at 2", 390, 844, 3, 390, 844, 780, 1688},
        {"exactly 9:16 at ratio 1", 540, 960, 1, 540, 960, 540, 960},
        {"fractional ratio rounds", 411, 891, 1.75, 411, 891, 719, 1559},
        {"a landscape window shows a 9:16 column", 1280, 720, 1, 405, 720, 405, 720},
        {"a tablet upright is narrowed to 9:16", 768, 1024, 2, 576, 1024, 1152, 2048},
        {"no ratio counts as 1", 300, 600, 0, 300, 600, 300, 600},
        {"a ratio that is not a number counts as 1", 300, 600, nan, 300, 600, 300, 600},
        {"an empty window", 0, 844, 2, 0, 0, 0, 0},
        {"a box with no height", 390, 0, 2, 0, 0, 0, 0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const WebCanvas::Fit fit = WebCanvas::FitWindow(c.cssWidth, c.cssHeight, c.ratio);
        EXPECT_DOUBLE_EQ(fit.cssWidth, c.fitWidth);
        EXPECT_DOUBLE_EQ(fit.cssHeight, c.fitHeight);
        EXPECT_EQ(fit.pixelWidth, c.pixelWidth);
        EXPECT_EQ(fit.pixelHeight, c.pixelHeight);
    }
}

TEST(WebCanvasTest, CanvasPointsBecomeDrawablePixelsFromTheBottomLeft) {
    const WebCanvas::Fit fit = WebCanvas::FitWindow(390, 844, 2);
    // Canvas y runs down and screen y runs up, so y is flipped before scaling: (10, 800) becomes
    // 10 * 2 = 20 and (844 - 800) * 2 = 88.
    struct {
        double x, y;
        float screenX, screenY;
    } cases[] = {
        {0, 0, 0, 1688},      // top-left
        {390, 844, 780, 0},   // bottom-right
        {195, 422, 390, 844}, // centre
        {10, 800, 20, 88},
    };
    for (const auto& c : cases) {
        const platform::Vector2 p = WebCanvas::ToScreen(c.x, c.y, fit);
        EXPECT_FLOAT_EQ(p.x, c.screenX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.screenY) << c.x << "," << c.y;
    }
    // An empty fit has no height to flip against; the point comes out as zero.
    const platform::Vector2 none = WebCanvas::ToScreen(10, 10, WebCanvas::FitWindow(0, 0, 1));
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
}
