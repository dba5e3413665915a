#include <gtest/gtest.h>

#include "level/BezierMove.h"
#include "level/BezierTool.h"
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
