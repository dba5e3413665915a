/*
 * Runs the window host for ten frames on a real display and checks that it calls the boot
 * function, returns 0, counts its frames and leaves the engine quit; without a display the test is
 * skipped.
 */
#include <gtest/gtest.h>

#include "support/DemoScene.h"
#include "app/WindowHost.h"
#include "platform/render/gl/WindowContext.h"
#include "platform/scene/Screen.h"
#include "support/EngineFixture.h"

using namespace platform;

TEST_F(EngineFixture, WindowHostRunsTheSceneForTheGivenFramesAndQuits) {
    if (!WindowContext::DisplayAvailable()) GTEST_SKIP() << "no display here";
    bool booted = false;
    WindowHost host(engine(), [&] {
        booted = true;
        DemoScene::Build();
    });
    WindowHost::Options options;
    options.frames = 10;
    options.vsync = false;
    EXPECT_EQ(host.Run(options), 0);
    EXPECT_TRUE(booted);
    EXPECT_EQ(host.framesRun(), 10);
    EXPECT_TRUE(engine().hasQuit());
    EXPECT_GT(Screen::width(), 0);
    EXPECT_GT(Screen::height(), Screen::width()) << "portrait";
}
