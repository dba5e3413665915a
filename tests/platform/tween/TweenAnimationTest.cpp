/*
 * Tests TweenAnimation, a component that plays a tween from its own settings. Each test builds a
 * template asset, instantiates it, which starts the animation through the enable hook, and then
 * advances simulated time and reads the transform or the Swatch. Restart, disabling, enabling and
 * destroying are checked for what they do to the running tween. Values are predictable because the
 * step is fixed and the ease is linear.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/log/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/tween/ColorTarget.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// Stands in for the UI's Image: a colour that a TweenAnimation can write.
class Swatch : public Component, public ColorTarget {
    PLATFORM_COMPONENT(Swatch)

public:
    // The channels differ from each other and from the tween ends used below, so a write to the
    // wrong one is noticed.
    Vector4 color{0.2f, 0.4f, 0.6f, 1.0f};
    Vector4 GetTweenColor() const override { return color; }
    void SetTweenColor(const Vector4& c) override { color = c; }
};

class TweenAnimationTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // With 60 steps a second, 0.25 s is 15 frames and the 0.5 s duration is 30, so the checks
        // fall on whole frames.
        engine().SetSimulatedStep(1.0f / 60.0f);
    }
    // A template with a configured animation, as the template loader would make it.
    GameObject* Template(TweenAnimation::Kind kind, Vector4 from, Vector4 to, bool withSwatch = false) {
        GameObject* asset = GameObject::CreateAsset("comb");
        if (withSwatch) asset->AddComponent<Swatch>();
        auto* anim = asset->AddComponent<TweenAnimation>();
        anim->kind = kind;
        anim->from = from;
        anim->to = to;
        // Half a second with a linear ease makes the expected value from + (to - from) * t / 0.5.
        anim->duration = 0.5f;
        anim->ease = Ease::Linear;
        return asset;
    }
};

}  // namespace

TEST_F(TweenAnimationTest, PlaysFromTheTemplateSettingsWhenEnabled) {
    GameObject* go = Instantiate(*Template(TweenAnimation::Kind::LocalScale, {0, 0, 0, 0}, {2, 2, 2, 0}));
    EXPECT_EQ(go->transform().localScale(), Vector3(0, 0, 0));  // written at once
    engine().RunFor(0.25f);
    EXPECT_NEAR(go->transform().localScale().x, 1.0f, 1e-4);
    engine().RunFor(0.25f);
    EXPECT_EQ(go->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(go->GetComponent<TweenAnimation>()->isPlaying());
}

TEST_F(TweenAnimationTest, RestartReplaysFromTheBeginning) {
    GameObject* go = Instantiate(*Template(TweenAnimation::Kind::LocalPosition, {0, 0, 0, 0}, {0, 10, 0, 0}));
    auto* anim = go->GetComponent<TweenAnimation>();
    // 0.3 of 0.5 s is 60 percent of the way, so y is 6 out of 10.
    engine().RunFor(0.3f);
    EXPECT_NEAR(go->transform().localPosition().y, 6.0f, 1e-3);
    anim->Restart();
    EXPECT_EQ(go->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(Tweens::Count(*anim), 1);  // the old cycle was stopped, not left running
    engine().RunFor(0.25f);
    // Counted from the restart: 0.25 s gives 5. Had the first cycle's time carried on, it would
    // already be over.
    EXPECT_NEAR(go->transform().localPosition().y, 5.0f, 1e-3);
    engine().RunFor(0.25f);
    EXPECT_EQ(go->transform().localPosition(), Vector3(0, 10, 0));
}

TEST_F(TweenAnimationTest, ColourAndAlphaGoThroughTheColorTarget) {
    GameObject* colour = Instantiate(*Template(TweenAnimation::Kind::Color, {0, 0, 0, 0}, {1, 1, 1, 1}, true));
    // Alpha takes its ends from the fourth component; the zeros in the first three must not reach
    // the colour.
    GameObject* alpha = Instantiate(*Template(TweenAnimation::Kind::Alpha, {0, 0, 0, 0}, {0, 0, 0, 1}, true));
    engine().RunFor(0.25f);
    Vector4 c = colour->GetComponent<Swatch>()->color;
    EXPECT_NEAR(c.x, 0.5f, 1e-4);
    EXPECT_NEAR(c.w, 0.5f, 1e-4);
    Vector4 a = alpha->GetComponent<Swatch>()->color;
    EXPECT_EQ(a.x, 0.2f);  // only the alpha changes
    EXPECT_EQ(a.z, 0.6f);
    EXPECT_NEAR(a.w, 0.5f, 1e-4);
    engine().RunFor(0.25f);
    EXPECT_EQ(alpha->GetComponent<Swatch>()->color, Vector4(0.2f, 0.4f, 0.6f, 1.0f));
}

TEST_F(TweenAnimationTest, WithoutAColourTargetTheErrorIsReported) {
    // The error is expected, so echo is off while it is logged. It is still counted.
    Debug::SetEcho(false);
    GameObject* go = Instantiate(*Template(TweenAnimation::Kind::Alpha, {0, 0, 0, 0}, {0, 0, 0, 1}));
    Debug::SetEcho(true);
    EXPECT_EQ(Debug::ErrorCount(), 1);  // from the enable hook
    // Called directly, Restart throws to its caller, whereas the same failure during Instantiate
    // was only logged.
    EXPECT_THROW(go->GetComponent<TweenAnimation>()->Restart(), MissingReferenceError);
}

TEST_F(TweenAnimationTest, EndlessYoyoStopsWhenDisabledAndStartsOverWhenEnabled) {
    GameObject* asset = Template(TweenAnimation::Kind::LocalScale, {1, 1, 1, 0}, {1.5f, 1.5f, 1.5f, 0});
    auto* settings = asset->GetComponent<TweenAnimation>();
    // Set on the asset before it is instantiated, because the copy starts playing as soon as it is
    // enabled. With -1 the loop has no end.
    settings->loops = -1;
    settings->loopType = LoopType::Yoyo;
    GameObject* go = Instantiate(*asset);
    auto* anim = go->GetComponent<TweenAnimation>();
    // 0.5 s takes the scale from 1 to 1.5, and the next 0.25 s brings it back to 1.25.
    engine().RunFor(0.75f);  // half-way back
    EXPECT_NEAR(go->transform().localScale().x, 1.25f, 1e-3);
    go->SetActive(false);
    EXPECT_FALSE(anim->isPlaying());
    engine().RunFor(1.0f);
    // Disabling leaves the scale where it was; it neither jumps to an end nor moves on.
    EXPECT_NEAR(go->transform().localScale().x, 1.25f, 1e-3);
    go->SetActive(true);
    // Enabling writes the start value at once and does not resume from 1.25.
    EXPECT_EQ(go->transform().localScale(), Vector3(1, 1, 1));
    engine().RunFor(10.0f);
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(TweenAnimationTest, DestroyingTheObjectDropsItsTween) {
    GameObject* go = Instantiate(*Template(TweenAnimation::Kind::LocalScale, {0, 0, 0, 0}, {1, 1, 1, 0}));
    auto* anim = go->GetComponent<TweenAnimation>();
    anim->playOnEnable = false;
    anim->loops = -1;
    // Replaces the tween begun by Instantiate with an endless one. It cannot finish by itself, so
    // a count of zero can only come from the destruction.
    anim->Restart();
    Object::Destroy(go);
    engine().RunFrames(3);
    EXPECT_EQ(engine().GetSystem<TweenManager>().activeCount(), 0u);
}
