/*
 * Plays short clips on one object and checks its pose during and after them. The fixture gives the
 * object a rest pose and adds the animator before each test. The playback tests then fill the clip
 * list, fire a trigger by name, advance the engine by a number of seconds and read the transform
 * back. The clip list is set before the trigger, because the trigger is looked up by the names in
 * it.
 */
#include <gtest/gtest.h>

#include "platform/log/Debug.h"
#include "platform/render/Animator.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

class AnimatorTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        go_ = GameObject::Create("Enemy");
        go_->transform().SetLocalPosition(restPosition_);
        go_->transform().SetLocalRotation(restRotation_);
        go_->transform().SetLocalScale(restScale_);
        animator_ = go_->AddComponent<Animator>();
    }
    void ExpectAtRest() const {
        EXPECT_EQ(go_->transform().localPosition(), restPosition_);
        EXPECT_EQ(go_->transform().localRotation(), restRotation_);
        EXPECT_EQ(go_->transform().localScale(), restScale_);
    }

    // None of the three parts is a default value, so an animator that ended on zero, identity or
    // one instead of this pose would fail.
    const Vector3 restPosition_{1, 2, 3};
    const Quaternion restRotation_ = Quaternion::Euler(0, 30, 0);
    const Vector3 restScale_{1, 2, 1};
    GameObject* go_ = nullptr;
    Animator* animator_ = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, EachKindMovesItsPartOfThePoseMidClipAndReturnsExactlyToRest) {
    struct Case {
        Animator::Kind kind;
        float amplitude;
        // Which of position, rotation and scale may change. The false entries are checked too, so
        // a clip that touches another part fails.
        bool moves, turns, scales;
    };
    const Case cases[] = {{Animator::Kind::Bob, 0.5f, true, false, false},
                          {Animator::Kind::Punch, 0.5f, true, false, false},
                          {Animator::Kind::Swing, 40.0f, false, true, false},
                          {Animator::Kind::Spin, 1.0f, false, true, false},
                          {Animator::Kind::Squash, 0.3f, false, false, true},
                          {Animator::Kind::Windup, -60.0f, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Animator::KindName(c.kind));
        animator_->clips = {{"go", c.kind, 0.5f, c.amplitude, {}}};
        animator_->SetTrigger("go");
        // At 0.1 s the 0.5 s clip is still playing. The later 0.45 s brings the total to 0.55 s,
        // just past its end, so the next kind starts from rest.
        engine().RunFor(0.1f);
        EXPECT_TRUE(animator_->isPlaying());
        EXPECT_EQ(go_->transform().localPosition() != restPosition_, c.moves);
        // Rotation is compared by angle with a margin of one degree, so rounding in the quaternion
        // does not count as a turn.
        EXPECT_EQ(Quaternion::Angle(go_->transform().localRotation(), restRotation_) > 1.0f, c.turns);
        EXPECT_EQ(go_->transform().localScale() != restScale_, c.scales);
        engine().RunFor(0.45f);
        EXPECT_FALSE(animator_->isPlaying());
        ExpectAtRest();
    }
}

TEST_F(AnimatorTest, ABobRisesAlongTheObjectsUpByTheAmplitudeAtMidClip) {
    // Two clips share one trigger name, and a single SetTrigger has to start both.
    animator_->clips = {{"eat", Animator::Kind::Bob, 0.5f, 0.4f, {}}, {"eat", Animator::Kind::Squash, 0.5f, 0.2f, {}}};
    animator_->SetTrigger("eat");
    engine().RunFor(0.25f);
    // The rest rotation turns only about y, so the object's up is the world's up and the height
    // shows in y: 2 + 0.4 = 2.4. The squash takes y from 2 to 1.6 and widens x by half its
    // amplitude, from 1 to 1.1.
    EXPECT_NEAR(go_->transform().localPosition().y, restPosition_.y + 0.4f, 0.01f);
    EXPECT_NEAR(go_->transform().localScale().y, restScale_.y * 0.8f, 0.01f) << "both clips of the trigger play";
    EXPECT_NEAR(go_->transform().localScale().x, restScale_.x * 1.1f, 0.01f);
    EXPECT_TRUE(animator_->IsPlaying("eat"));
    EXPECT_FALSE(animator_->IsPlaying("throw"));
}

// A wind-up turns fast at first, is all the way back at 70% of the clip and snaps to rest.
TEST_F(AnimatorTest, AWindupReachesItsFullTurnAtSeventyPercentAndSnapsBackToRest) {
    // Starting from identity makes the measured angle the clip's own turn.
    go_->transform().SetLocalRotation(Quaternion::Identity());
    animator_->clips = {{"throw", Animator::Kind::Windup, 1.0f, -90.0f, {}}};
    animator_->SetTrigger("throw");
    // Halfway to the peak the turn is 90 * sin(45°) = 63.6 degrees. At 0.9 s two thirds of the
    // return have passed, and 90 * (1 - 4/9) = 50 degrees remain.
    const std::pair<float, float> angles[] = {{0.35f, 63.6f}, {0.7f, 90.0f}, {0.9f, 50.0f}};
    float at = 0.0f;
    for (const auto& [time, angle] : angles) {
        // RunFor takes a span, not a point in time, so the steps are 0.35, 0.35 and 0.2 s.
        engine().RunFor(time - at);
        at = time;
        EXPECT_NEAR(Quaternion::Angle(go_->transform().localRotation(), Quaternion::Identity()), angle, 3.0f) << time;
    }
    EXPECT_GT(go_->transform().forward().y, 0.5f) << "a negative turn lifts the front";
    engine().RunFor(0.11f);
    EXPECT_EQ(go_->transform().localRotation(), Quaternion::Identity());
}

TEST_F(AnimatorTest, AForwardSwingTipsTheObjectForward) {
    go_->transform().SetLocalRotation(Quaternion::Identity());
    animator_->clips = {{"throw", Animator::Kind::Swing, 0.4f, 45.0f, {}}};
    animator_->SetTrigger("throw");
    engine().RunFor(0.2f);
    // A full 45 degree dip gives -sin(45°) = -0.71, and the bound of -0.6 asks for about 37
    // degrees.
    EXPECT_LT(go_->transform().forward().y, -0.6f) << "the front dips";
}

TEST_F(AnimatorTest, AnUnknownTriggerDoesNothingAndLogsNothing) {
    animator_->clips = {{"eat", Animator::Kind::Bob, 0.5f, 0.4f, {}}};
    // Clears messages captured earlier, so the final check sees only what the unknown trigger
    // caused.
    Debug::ClearCapture();
    animator_->SetTrigger("dance");
    engine().RunFrames(5);
    EXPECT_FALSE(animator_->isPlaying());
    ExpectAtRest();
    EXPECT_TRUE(Debug::Captured().empty());
}

TEST_F(AnimatorTest, APoseWrittenByOthersDuringAClipBecomesTheRest) {
    animator_->clips = {{"eat", Animator::Kind::Bob, 0.5f, 0.4f, {}}};
    animator_->SetTrigger("eat");
    engine().RunFor(0.2f);
    // Written 0.2 s into a 0.5 s clip. The clip must end on this position, not on the one it
    // started from.
    go_->transform().SetLocalPosition({5, 5, 5});
    engine().RunFor(0.4f);
    EXPECT_EQ(go_->transform().localPosition(), Vector3(5, 5, 5));
    EXPECT_EQ(go_->transform().localScale(), restScale_);
}

TEST_F(AnimatorTest, DisablingMidClipPutsTheObjectBackAtRest) {
    animator_->clips = {{"eat", Animator::Kind::Squash, 0.5f, 0.4f, {}}};
    animator_->SetTrigger("eat");
    engine().RunFor(0.2f);
    animator_->SetEnabled(false);
    // No frame runs in between, so SetEnabled itself has to restore the pose.
    ExpectAtRest();
    EXPECT_FALSE(animator_->isPlaying());
}

TEST_F(AnimatorTest, KindNamesRoundTrip) {
    for (Animator::Kind k : {Animator::Kind::Bob, Animator::Kind::Swing, Animator::Kind::Squash, Animator::Kind::Spin,
                             Animator::Kind::Punch}) {
        Animator::Kind parsed = Animator::Kind::Bob;
        EXPECT_TRUE(Animator::ParseKind(Animator::KindName(k), parsed));
        EXPECT_EQ(parsed, k);
    }
    Animator::Kind untouched = Animator::Kind::Spin;
    EXPECT_FALSE(Animator::ParseKind("wobble", untouched));
    EXPECT_EQ(untouched, Animator::Kind::Spin);
}
