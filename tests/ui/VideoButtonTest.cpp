/*
 * Runs the lose, win and shop windows through the same steps: no video ready, a press that brings
 * up the notice, the notice running out, then a video becoming ready and a press that asks for it.
 * Each pass restarts the run and clears the recorded requests, so the counts belong to one window.
 */
#include "ui/VideoButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/EventCenter.h"
#include "platform/ui/Graphic.h"
#include "support/GameFixture.h"

namespace {

class VideoButtonTest : public GameFixture {};

}  // namespace

// Every button that offers a video shows whether one is ready: dimmed while none is, and a
// press then says so for a moment, while the window's own handler still runs (and asks).
TEST_F(VideoButtonTest, EachVideoButtonIsDimmedWithoutAVideoAndAPressSaysSo) {
    const struct {
        PageType page;
        const char* path;
        // Lose and win are reached through the game's events, while the shop is opened directly by
        // the page manager.
        std::function<void()> open;
    } cases[] = {
        {PageType::lose, "bg/revive_btn", [] { EventCenter::Broadcast(EventType::lose); }},
        {PageType::win, "bg/more_btn", [] { EventCenter::Broadcast(EventType::win); }},
        {PageType::shop, "grid_bg_sword/add_money_btn", [] { UIPageManager::instance().openPage(PageType::shop); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        gm().Restart();
        ads().rewardedReady = false;
        ads().rewardedScenes.clear();
        c.open();
        WaitForPage(c.page);
        engine().RunFrames(1);
        VideoButton* button = At(c.page, c.path).GetComponent<VideoButton>();
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->dimmed());
        // What the player sees is the product of the two alphas: a colour of 1 with a tint of 0.4
        // gives 0.4 and counts as dimmed.
        EXPECT_LT(Get<platform::Graphic>(c.page, std::string(c.path) + "/label").color().a *
                      Get<platform::Graphic>(c.page, std::string(c.path) + "/label").tint().a,
                  0.5f);
        platform::GameObject& tip = At(c.page, std::string(c.path) + "/tip");
        EXPECT_FALSE(tip.activeSelf());
        Click(c.page, c.path);
        EXPECT_TRUE(tip.activeSelf());
        EXPECT_EQ(TextAt(c.page, std::string(c.path) + "/tip/label"), "No video right now");
        EXPECT_TRUE(ads().rewardedScenes.empty());
        engine().RunFor(1.6f);
        EXPECT_FALSE(tip.activeSelf()) << "a short notice";

        ads().rewardedReady = true;
        // The button notices the changed readiness by itself within one frame, without the window
        // being reopened.
        engine().RunFrames(1);
        EXPECT_FALSE(button->dimmed());
        EXPECT_EQ(Get<platform::Graphic>(c.page, std::string(c.path) + "/label").tint().a, 1.0f);
        Click(c.page, c.path);
        EXPECT_EQ(ads().rewardedScenes.size(), 1u);
        EXPECT_FALSE(tip.activeSelf()) << "a press that shows a video needs no notice";

        if (c.page == PageType::shop) {
            Click(PageType::shop, "close_btn");
        } else {
            pages().closePage(c.page, false);
        }
    }
}
