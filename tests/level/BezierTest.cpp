#include <gtest/gtest.h>

#include "level/BezierMove.h"
#include "level/BezierTool.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "support/EngineFixture.h"

using namespace platform;

TEST(BezierTool, CurvePointsAtTheEndsAndMiddle) {
    Vector3 p0{1, 2, 3}, p1{4, -1, 0}, p2{-2, 5, 7}, p3{0, 0, 9};
    EXPECT_EQ(BezierTool::BezierMath2(p0, p1, p2, 0), p0);
    EXPECT_EQ(BezierTool::BezierMath2(p0, p1, p2, 1), p2);
    EXPECT_EQ(BezierTool::Bezier_3(p0, p1, p2, p3, 0), p0);
    EXPECT_EQ(BezierTool::Bezier_3(p0, p1, p2, p3, 1), p3);
    Vector3 mid = BezierTool::BezierMath2({0, 0, 0}, {0, 2, 0}, {2, 0, 0}, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 0.5f);
    EXPECT_FLOAT_EQ(mid.y, 1.0f);
    EXPECT_FLOAT_EQ(mid.z, 0.0f);
}

namespace {

class BezierMoveTest : public EngineFixture {
protected:
    BezierMove* Fly(float speed) {
        GameObject* target = GameObject::Create("target");
        target->transform().SetPosition({0, 0, 0});
        GameObject* fruit = GameObject::Create("fruit");
        fruit->transform().SetPosition({3, 1, 10});
        auto* m = fruit->AddComponent<BezierMove>();
        m->End = &target->transform();
        m->speed = speed;
        return m;
    }
};

}  // namespace

TEST_F(BezierMoveTest, FirstCurveUsesZeroControlPointAndStepsEveryThirdFrame) {
    engine().SetSimulatedStep(0.02f);
    BezierMove* m = Fly(0.05f);
    engine().Frame();  // start + first frame step (0.02 gathered)
    EXPECT_EQ(m->stepIndex(), 0);
    ASSERT_EQ(m->samples().size(), 99u);
    // The very first curve went through the control point (0, 0, 0) set at construction.
    Vector3 expected = BezierTool::BezierMath2({3, 1, 10}, {0, 0, 0}, {0, 0, 0}, 0.01f);
    EXPECT_NEAR(m->samples()[0].x, expected.x, 1e-5);
    engine().Frame();  // 0.04
    EXPECT_EQ(m->stepIndex(), 0);
    engine().Frame();  // 0.06: first step
    EXPECT_EQ(m->stepIndex(), 1);
    engine().RunFrames(3);
    EXPECT_EQ(m->stepIndex(), 2);
}

TEST_F(BezierMoveTest, ALongFrameMakesOneStepAndSteppingEndsAfter99Steps) {
    BezierMove* m = Fly(0.05f);
    engine().Frame(0.3f);
    EXPECT_EQ(m->stepIndex(), 1);
    for (int k = 0; k < 200; ++k) engine().Frame(0.06f);
    EXPECT_FALSE(m->stepping());
    EXPECT_EQ(m->stepIndex(), 98);
}

TEST_F(BezierMoveTest, AStepStartsTheWaitAfreshAndThe99thStepIsTheLast) {
    // The time gathered past a step is dropped: 0.06 s per step of 0.05 s, so 30 frames of 0.02 s
    // make 10 steps, not 12.
    BezierMove* even = Fly(0.05f);
    for (int k = 0; k < 30; ++k) engine().Frame(0.02f);
    EXPECT_EQ(even->stepIndex(), 10);

    // One step per 0.06 s frame: the 98th step aims at the last sample and stepping goes on; the
    // 99th aims there again and ends it.
    BezierMove* m = Fly(0.05f);
    for (int k = 0; k < 98; ++k) engine().Frame(0.06f);
    EXPECT_EQ(m->stepIndex(), 98);
    EXPECT_TRUE(m->stepping());
    engine().Frame(0.06f);
    EXPECT_EQ(m->stepIndex(), 98);
    EXPECT_FALSE(m->stepping());
}

// After each frame the control point lies on the target's own depth axis at two thirds of the
// depth distance, shifted by the flight's offset: x drawn in [-0.5, 0.5], then y in [-0.68, 0.68].
TEST_F(BezierMoveTest, TheControlPointSitsTwoThirdsAlongTheTargetsDepthAxisPlusTheOffset) {
    engine().SetSimulatedStep(0.02f);
    BezierMove* m = Fly(0.05f);
    Transform& target = *m->End;
    target.SetPosition({1, 0, 0});
    target.SetRotation(Quaternion::Euler(0, 90, 0));  // its depth axis is the world's +x
    Random::InitState(4321);
    RandomGenerator draw(4321);
    const float x = draw.Range(-0.5f, 0.5f);
    const float y = draw.Range(-0.68f, 0.68f);
    engine().Frame();  // start, then a frame step with no step of the flight yet
    ASSERT_EQ(m->transform().position(), (Vector3{3, 1, 10}));
    // Depth distance 10 along world z, laid along the target's depth axis (world +x) from (1, 0, 0).
    const Vector3 want{1 + 10.0f / 1.5f + x, y, 0};
    EXPECT_LT(Vector3::Distance(m->controlPoint(), want), 1e-4f);
}

TEST_F(BezierMoveTest, AStepFliesToTheSampleOfItsFramesCurve) {
    BezierMove* m = Fly(0.05f);
    engine().Frame(0.02f);
    engine().Frame(0.06f);  // a step: a move tween toward sample 1 of this frame's curve
    ASSERT_EQ(m->stepIndex(), 1);
    const Vector3 aim = m->samples()[1];
    const Vector3 start{3, 1, 10};
    // Two of the tween's five hundredths have gone by (linear, so two fifths of the way) when
    // the next frame without a step has run.
    engine().Frame(0.02f);
    ASSERT_EQ(m->stepIndex(), 1);
    const Vector3 at = m->transform().position();
    const Vector3 want = start + (aim - start) * 0.4f;
    EXPECT_NEAR(at.x, want.x, 1e-4);
    EXPECT_NEAR(at.y, want.y, 1e-4);
    EXPECT_NEAR(at.z, want.z, 1e-4);
}
