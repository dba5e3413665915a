#include <gtest/gtest.h>

#include "app/GameBoot.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "support/EngineFixture.h"
#include "ui/SlowMotionCue.h"

using namespace platform;

using SlowMotionCueTest = EngineFixture;

// The vignette shows while time runs slow and only then: it fades in over a tenth of a second
// of real time (not a hundredth: slow motion must not slow the cue), and out again after.
TEST_F(SlowMotionCueTest, FadesInWhileTimeRunsSlowAndOutAfter) {
    GameObject* go = GameObject::Create("cue");
    Image* image = go->AddComponent<Image>();
    SlowMotionCue* cue = go->AddComponent<SlowMotionCue>();
    engine().RunFor(0.5f);
    EXPECT_EQ(image->color().a, 0.0f) << "hidden at normal time";

    Time::SetTimeScale(0.1f);
    engine().RunFor(0.06f);
    EXPECT_GT(cue->level(), 0.2f);
    EXPECT_LT(cue->level(), 1.0f) << "a fade, not a jump";
    engine().RunFor(0.1f);
    EXPECT_FLOAT_EQ(cue->level(), 1.0f);
    EXPECT_FLOAT_EQ(image->color().a, cue->strength);

    Time::SetTimeScale(1.0f);
    engine().RunFor(0.5f);
    EXPECT_EQ(cue->level(), 0.0f);
    EXPECT_EQ(image->color().a, 0.0f);
}

// The game's cue lies under everything else on the Canvas, so no window is ever tinted.
TEST_F(SlowMotionCueTest, TheGameBootsItAsTheCanvasFirstChild) {
    GameBoot::BuildStartScene();
    Transform& canvas = GameObject::Find("Canvas")->transform();
    ASSERT_GT(canvas.childCount(), 0);
    GameObject& first = canvas.GetChild(0)->gameObject();
    EXPECT_NE(first.GetComponent<SlowMotionCue>(), nullptr);
    ASSERT_NE(first.GetComponent<Image>(), nullptr);
    EXPECT_NE(first.GetComponent<Image>()->sprite(), nullptr) << "the vignette picture loads";
    EXPECT_FALSE(first.GetComponent<Image>()->raycastTarget()) << "it never takes a touch";
}
