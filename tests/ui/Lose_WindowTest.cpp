/*
 * Checks the page shown after a lost run: reviving through a rewarded video, going back to the
 * start of the level, and the trail energy bar. A loss is raised as an event, and the tests wait
 * for the page that the game opens in answer. The advert side is driven by hand: a test marks a
 * video as ready, clicks, and fires the ended event itself. Movement is judged by the player's
 * playing tweens together with its position.
 */
#include "ui/Lose_Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventCenter.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Slider.h"
#include "support/GameFixture.h"

using platform::AdEvent;
using platform::AdEventArgs;
using platform::Tweens;
using platform::Vector3;

namespace {

class Lose_WindowTest : public GameFixture {
protected:
    // Starts the run with a drag and lets the player travel a little.
    void StartRun() {
        // 80 pixels is well past the 10 that a drag must exceed to start a run.
        Drag({540, 900}, {0, 80});
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(gm().gameState, GameState::running);
        engine().RunFor(0.5f);
    }
    platform::GameObject& Lose() {
        EventCenter::Broadcast(EventType::lose);
        return WaitForPage(PageType::lose);
    }
    platform::Transform& PlayerTransform() { return gm().player->transform(); }
};

}  // namespace

TEST_F(Lose_WindowTest, ReviveLetsThePlayerGoOnFromWhereItStoppedAfterTheVideo) {
    StartRun();
    ASSERT_GT(Tweens::CountPlaying(PlayerTransform()), 0) << "the player travels by tweens";
    refs().levelCoin = 60;
    // The Ref is taken before the loss, so that afterwards it tells whether this very level object
    // survived.
    platform::Ref<platform::GameObject> level(gm().levelRoot());
    platform::GameObject& page = Lose();
    EXPECT_EQ(Tweens::CountPlaying(PlayerTransform()), 0) << "GM halts the player";
    const Vector3 stoppedAt = PlayerTransform().position();
    engine().RunFor(0.5f);
    EXPECT_EQ(PlayerTransform().position(), stoppedAt);

    // Must be set before the click, since without a ready video the button asks for none.
    ads().rewardedReady = true;
    Click(PageType::lose, "bg/revive_btn");
    EXPECT_EQ(ads().rewardedScenes, std::vector<std::string>{"SampleScene"});
    EXPECT_TRUE(page.activeSelf()) << "nothing happens before the video ends";
    AdEventArgs args;
    // Names the same scene that the click requested.
    args.scene = "SampleScene";
    ads().Fire(AdEvent::RewardedVideoEnded, args);

    EXPECT_FALSE(page.activeSelf());
    EXPECT_GT(Tweens::CountPlaying(PlayerTransform()), 0);
    // No frame has run since the event, so the player must still stand exactly where it stopped.
    EXPECT_EQ(PlayerTransform().position(), stoppedAt);
    engine().RunFor(0.3f);
    EXPECT_NE(PlayerTransform().position(), stoppedAt) << "the run goes on";
    EXPECT_TRUE(level.alive()) << "the level is not rebuilt";
    EXPECT_EQ(gm().gameState, GameState::running);
    EXPECT_EQ(refs().levelCoin, 60);
}

TEST_F(Lose_WindowTest, WithoutAReadyVideoReviveLeavesThePageOpen) {
    StartRun();
    platform::GameObject& page = Lose();
    Click(PageType::lose, "bg/revive_btn");
    EXPECT_TRUE(ads().rewardedScenes.empty());
    EXPECT_TRUE(page.activeSelf());
    EXPECT_EQ(Tweens::CountPlaying(PlayerTransform()), 0);
}

TEST_F(Lose_WindowTest, BackRestartsTheSameLevel) {
    save()._level = 5;
    // The level number is only written to the save above; the restart builds the run from it, and
    // the Ref below must point at that new course.
    gm().Restart();
    StartRun();
    refs().levelCoin = 60;
    platform::Ref<platform::GameObject> level(gm().levelRoot());
    platform::GameObject& page = Lose();
    Click(PageType::lose, "bg/back_btn");
    EXPECT_FALSE(page.activeSelf());
    EXPECT_FALSE(level.alive()) << "the course is built anew";
    EXPECT_EQ(save()._level, 5);
    EXPECT_EQ(refs().levelCoin, 0);
    EXPECT_EQ(gm().gameState, GameState::ready);
    EXPECT_EQ(TextAt(PageType::main, "TopAre/Title"), "Level 5");
    EXPECT_TRUE(At(PageType::main, "Bottom").activeSelf());
    EXPECT_TRUE(At(PageType::main, "RightAre/SwordBtn").activeSelf());
}

// Trail 3 needs 300 energy; a loss awards none and never spends any.
TEST_F(Lose_WindowTest, ALossShowsTheEnergyOfTheLastWinAndNeverChangesIt) {
    // Energy 100 of 300 fills a third of the bar. 300 fills it, unlocks trail 3 and equips it.
    // With all six trails owned the bar is hidden, and the equipped trail stays 1 despite the same
    // 300.
    const struct {
        const char* what;
        float energy;
        std::vector<int32_t> unlocked;
        bool sliderShown;
        float slider;
        std::vector<int32_t> unlockedAfter;
        int32_t trailId;
    } cases[] = {
        {"a third of the way", 100, {1, 2}, true, 1.0f / 3.0f, {1, 2}, 1},
        {"already enough", 300, {1, 2}, true, 1.0f, {1, 2, 3}, 3},
        {"every trail unlocked", 300, {1, 2, 3, 4, 5, 6}, false, 0.0f, {1, 2, 3, 4, 5, 6}, 1},
    };
    for (const auto& c : cases) {
        save().energy = c.energy;
        save().trailUnLockId = c.unlocked;
        save()._trailId = 1;
        refs().levelCoin = 12;
        Lose();
        EXPECT_EQ(At(PageType::lose, "bg/Slider").activeSelf(), c.sliderShown) << c.what;
        EXPECT_FLOAT_EQ(save().energy, c.energy) << c.what;
        // Checked before the clock is run on, so the unlock has to come with the page's opening
        // and not with the end of the bar's movement.
        EXPECT_EQ(save().trailUnLockId, c.unlockedAfter) << c.what;
        EXPECT_EQ(save()._trailId, c.trailId) << c.what;
        // After 1.6 s both the bar and the coin text must show their final values.
        engine().RunFor(1.6f);
        if (c.sliderShown) {
            EXPECT_NEAR(Get<platform::Slider>(PageType::lose, "bg/Slider").value(), c.slider, 1e-5f) << c.what;
        }
        EXPECT_EQ(TextAt(PageType::lose, "bg/coin_bg/coin_text"), "X12") << c.what;
        pages().closePage(PageType::lose, false);
        gm().Restart();  // the next case is another run
    }
}
