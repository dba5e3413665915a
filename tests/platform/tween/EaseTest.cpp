/*
 * Tests the easing curves and the conversion between an ease and its name. The first test puts the
 * monotonic curves through one table of expected values. OutBack has a test of its own because it
 * rises above 1 and comes back, which the never-falling check would reject.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/tween/Ease.h"

using namespace platform;

TEST(EaseTest, EveryEaseRunsFromZeroToOneAndHitsItsMidpoint) {
    struct Case {
        Ease ease;
        float atHalf;
        float atQuarter;
    };
    // The quarter point tells apart curves that agree at the half: Linear and InOutQuad both give
    // 0.5 there, but 0.25 and 2 * 0.25^2 = 0.125 at a quarter.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.25f},         {Ease::InQuad, 0.25f, 0.0625f},
        {Ease::OutQuad, 0.75f, 0.4375f},     {Ease::InOutQuad, 0.5f, 0.125f},
        {Ease::InCubic, 0.125f, 0.015625f},  {Ease::OutCubic, 0.875f, 0.578125f},
        {Ease::InOutCubic, 0.5f, 0.0625f},   {Ease::InSine, 0.29289322f, 0.07612047f},
        {Ease::OutSine, 0.70710677f, 0.38268343f}, {Ease::InOutSine, 0.5f, 0.14644662f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_EQ(EvaluateEase(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(c.ease, 1.0f), 1.0f);
        // Input outside 0 to 1 is clamped, so a time past the end holds the end value.
        EXPECT_EQ(EvaluateEase(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(EvaluateEase(c.ease, 1.5f), 1.0f);
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.atHalf, 1e-6);
        EXPECT_NEAR(EvaluateEase(c.ease, 0.25f), c.atQuarter, 1e-6);
        float last = 0.0f;
        for (int i = 1; i <= 100; ++i) {
            float v = EvaluateEase(c.ease, static_cast<float>(i) / 100.0f);
            EXPECT_GE(v, last);
            last = v;
        }
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(ParseEase(EaseName(c.ease), parsed));
        EXPECT_EQ(parsed, c.ease);
    }
    // Starts as something other than Linear, so a failed parse that reset the output to the first
    // ease would show.
    Ease untouched = Ease::InCubic;
    EXPECT_FALSE(ParseEase("Bounce", untouched));
    EXPECT_EQ(untouched, Ease::InCubic);
}

// The pop: past the end and back, landing exactly on it.
TEST(EaseTest, OutBackOvershootsAndSettlesOnTheEnd) {
    EXPECT_EQ(EvaluateEase(Ease::OutBack, 0.0f), 0.0f);
    EXPECT_EQ(EvaluateEase(Ease::OutBack, 1.0f), 1.0f);
    EXPECT_NEAR(EvaluateEase(Ease::OutBack, 0.5f), 1.0876975f, 1e-5);
    // Samples every 0.01, which is fine enough to come within the tolerance of the true peak,
    // reached near 0.58.
    float peak = 0.0f;
    for (int i = 1; i < 100; ++i) peak = std::max(peak, EvaluateEase(Ease::OutBack, static_cast<float>(i) / 100.0f));
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    EXPECT_NEAR(EvaluateEase(Ease::OutBack, 0.99f), 1.0f, 0.01f);
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(ParseEase("OutBack", parsed));
    EXPECT_EQ(parsed, Ease::OutBack);
}
