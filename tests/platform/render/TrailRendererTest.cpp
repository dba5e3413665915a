/*
 * Steps the engine frame by frame and checks which points a trail keeps and what ribbon it builds
 * from them. The fixture makes one object with a trail that lasts 0.5 s, and Sweep moves that
 * object and runs the frames, so the ages of the points follow from frame counts. The tests then
 * read positionCount for the points kept and BuildStrip for positions, widths and colours, which
 * run from the tail at the front to the object at the back.
 */
#include <gtest/gtest.h>

#include "platform/render/TrailRenderer.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

class TrailRendererTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        go_ = GameObject::Create("Blade");
        trail_ = go_->AddComponent<TrailRenderer>();
        trail_->time = 0.5f;
        trail_->minVertexDistance = 0.05f;
    }
    // Moves the object `step` along X every frame for `frames` frames.
    void Sweep(int frames, float step) {
        for (int i = 0; i < frames; ++i) {
            // The move comes before the frame, so the point taken in that frame lies at the new
            // place: 20 steps of 0.1 end at x = 2.0.
            go_->transform().Translate({step, 0, 0});
            engine().Frame();
        }
    }

    GameObject* go_ = nullptr;
    TrailRenderer* trail_ = nullptr;
};

}  // namespace

TEST_F(TrailRendererTest, PointsFollowTheObjectAndDropOffAfterTheTrailTime) {
    Sweep(20, 0.1f);
    EXPECT_EQ(trail_->positionCount(), 20);
    TrailStrip strip;
    ASSERT_TRUE(trail_->BuildStrip(strip));
    EXPECT_NEAR(strip.points.back().x, 2.0f, 1e-4f) << "the ribbon ends at the object";
    EXPECT_FLOAT_EQ(strip.widths.back(), trail_->startWidth);
    EXPECT_LT(strip.widths.front(), strip.widths.back()) << "it narrows towards the tail";
    ASSERT_EQ(strip.widths.size(), strip.points.size());
    ASSERT_EQ(strip.colors.size(), strip.points.size());

    engine().RunFor(0.3f);  // standing still: nothing new, the old points age
    EXPECT_GT(trail_->positionCount(), 1);
    engine().RunFor(0.3f);
    EXPECT_LE(trail_->positionCount(), 1);
    // strip still holds the ribbon built above, so the empty check that follows shows that a
    // failed build also clears its output.
    EXPECT_FALSE(trail_->BuildStrip(strip));
    EXPECT_TRUE(strip.points.empty());
}

TEST_F(TrailRendererTest, SmallMovesAddNoPointsButTheRibbonStillReachesTheObject) {
    // One frame at rest lays the single stored point. positionCount then also counts the live end
    // at the object, which points() leaves out.
    Sweep(1, 0.0f);
    Sweep(10, 0.004f);  // 0.04 in all, under minVertexDistance
    EXPECT_EQ(trail_->points().size(), 1u);
    EXPECT_EQ(trail_->positionCount(), 2);
}

TEST_F(TrailRendererTest, ClearedWhenReEnabledAndWhenTheObjectTeleports) {
    Sweep(10, 0.1f);
    trail_->SetEnabled(false);
    trail_->SetEnabled(true);
    EXPECT_EQ(trail_->positionCount(), 0);

    Sweep(10, 0.1f);
    go_->SetActive(false);
    go_->SetActive(true);
    EXPECT_EQ(trail_->positionCount(), 0);

    Sweep(10, 0.1f);
    trail_->teleportDistance = 3.0f;
    // A step of 10 in one frame is past the teleportDistance of 3, so the ten points of the last
    // sweep go and only the landing point is left.
    Sweep(1, 10.0f);
    EXPECT_EQ(trail_->positionCount(), 1) << "a jump starts the trail afresh where the object landed";
}

TEST_F(TrailRendererTest, CopiesStartEmpty) {
    Sweep(10, 0.1f);
    GameObject* copy = Instantiate(*go_);
    EXPECT_EQ(copy->GetComponent<TrailRenderer>()->positionCount(), 0);
    EXPECT_FLOAT_EQ(copy->GetComponent<TrailRenderer>()->time, 0.5f);
}

TEST_F(TrailRendererTest, TheColourGradientRunsFromTheObjectToTheTailAndTintsTheFade) {
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    trail_->startColor = Color::White();
    trail_->endColor = Color::White().WithAlpha(0.0f);
    trail_->colorGradient = {red, green, blue};
    Sweep(28, 0.1f);  // a point a frame (1/60 s), none old enough to drop yet
    TrailStrip strip;
    ASSERT_TRUE(trail_->BuildStrip(strip));
    ASSERT_GE(strip.colors.size(), 25u);
    // The point k frames behind the object is k/60 s old: 0 at the object, half the trail's
    // time 15 frames back, four fifths 24 frames back.
    const struct {
        int framesBack;
        Color expected;
    } cases[] = {{0, red}, {15, Color{0, 1, 0, 0.5f}}, {24, Color{0, 0.4f, 0.6f, 0.2f}}};
    for (const auto& c : cases) {
        // Counting back from the last entry gives the age. 24 frames back is 0.4 s, or 0.8 of the
        // trail: 0.6 of the way from green to blue, with alpha 1 - 0.8 = 0.2.
        const Color& got = strip.colors[strip.colors.size() - 1 - static_cast<size_t>(c.framesBack)];
        EXPECT_NEAR(got.r, c.expected.r, 0.02f) << c.framesBack;
        EXPECT_NEAR(got.g, c.expected.g, 0.02f) << c.framesBack;
        EXPECT_NEAR(got.b, c.expected.b, 0.02f) << c.framesBack;
        EXPECT_NEAR(got.a, c.expected.a, 0.02f) << c.framesBack;
    }

    trail_->colorGradient.clear();
    ASSERT_TRUE(trail_->BuildStrip(strip));
    EXPECT_EQ(strip.colors.back(), Color::White()) << "without a gradient the fade alone";
}
