/*
 * Checks how FrameStep turns pointer changes and a drawable size into engine frames. Pointer calls
 * are made between steps and become visible in the engine's input when Step runs; Step also sizes
 * the screen and draws through the renderer, whose frame count shows whether drawing took place.
 */
#include "app/FrameStep.h"

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/render/NullRenderer.h"
#include "platform/scene/Screen.h"
#include "support/EngineFixture.h"

namespace {

class FrameStepTest : public EngineFixture {
protected:
    platform::NullRenderer renderer_;
};

}  // namespace

TEST_F(FrameStepTest, APressAndReleaseBetweenTwoFramesAreBothSeen) {
    FrameStep step(engine(), renderer_);
    step.Pointer(FrameStep::PointerChange::Down, 100, 200);
    step.Pointer(FrameStep::PointerChange::Move, 120, 210);
    step.Pointer(FrameStep::PointerChange::Up, 130, 220);
    step.Step(540, 960);
    EXPECT_TRUE(engine().input().down());
    // No pointer call comes between these two steps. The release given before the first one is
    // held back to this frame, so a quick tap still shows a frame with down and then one with up.
    step.Step(540, 960);
    EXPECT_TRUE(engine().input().up()) << "the release shows in the frame after the press";
    EXPECT_FLOAT_EQ(engine().input().position().x, 130.0f);
    EXPECT_FLOAT_EQ(engine().input().position().y, 220.0f);

    step.Pointer(FrameStep::PointerChange::Down, 10, 20);
    step.Step(540, 960);
    step.Pointer(FrameStep::PointerChange::Move, 30, 40);
    step.Step(540, 960);
    EXPECT_TRUE(engine().input().held());
    EXPECT_FALSE(engine().input().down());
    EXPECT_FLOAT_EQ(engine().input().position().x, 30.0f);
}

TEST_F(FrameStepTest, EachStepSizesTheScreenAndDrawsUnlessTheDrawableIsEmpty) {
    FrameStep step(engine(), renderer_);
    step.Step(540, 960);
    EXPECT_EQ(platform::Screen::width(), 540);
    EXPECT_EQ(platform::Screen::height(), 960);
    EXPECT_EQ(renderer_.FrameCount(), 1);

    step.Step(780, 1688);
    EXPECT_EQ(platform::Screen::width(), 780);
    EXPECT_EQ(renderer_.FrameCount(), 2);

    // Minimised: the game goes on at the last size, nothing is drawn.
    step.Step(0, 0);
    EXPECT_EQ(platform::Screen::width(), 780);
    EXPECT_EQ(platform::Screen::height(), 1688);
    EXPECT_EQ(renderer_.FrameCount(), 2);
    // Three steps but two drawn frames: the 0 by 0 step still counts as a frame of the game.
    EXPECT_EQ(step.frames(), 3);
}
