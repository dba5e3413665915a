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
    EXPECT_FALSE(trail_->BuildStrip(strip));
    EXPECT_TRUE(strip.points.empty());
}

TEST_F(TrailRendererTest, SmallMovesAddNoPointsButTheRibbonStillReachesTheObject) {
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
    Sweep(1, 10.0f);
    EXPECT_EQ(trail_->positionCount(), 1) << "a jump starts the trail afresh where the object landed";
}

TEST_F(TrailRendererTest, CopiesStartEmpty) {
    Sweep(10, 0.1f);
    GameObject* copy = Instantiate(*go_);
    EXPECT_EQ(copy->GetComponent<TrailRenderer>()->positionCount(), 0);
    EXPECT_FLOAT_EQ(copy->GetComponent<TrailRenderer>()->time, 0.5f);
}
