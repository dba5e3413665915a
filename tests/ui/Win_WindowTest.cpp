/*
 * Follows the win page from the win event to the next level. Showing the page adds energy towards
 * a trail at once, while the slider and coin text count up over time. From there the next button
 * moves on, the video button asks for a reward that arrives only with the ended event, and an
 * interstitial may hold the count-ups. The tests fire the advert events by hand, so they decide
 * when an advert ends in relation to the player's presses.
 */
#include "ui/Win_Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventCenter.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "support/GameFixture.h"

using platform::AdEvent;
using platform::AdEventArgs;

namespace {

class Win_WindowTest : public GameFixture {
protected:
    // Wins the current level as the game does: GM raises the level and opens the page.
    platform::GameObject& Win() {
        EventCenter::Broadcast(EventType::win);
        return WaitForPage(PageType::win);
    }
    platform::Slider& TrailSlider() { return Get<platform::Slider>(PageType::win, "bg/Slider"); }
    std::string CoinText() { return TextAt(PageType::win, "bg/coin_bg/coin_text"); }

    // Stands in for the ad SDK reporting the end of a video. The scene is the same name the more
    // button passes when it asks for one.
    void EndVideo() {
        AdEventArgs args;
        args.scene = "SampleScene";
        ads().Fire(AdEvent::RewardedVideoEnded, args);
    }
};

}  // namespace

// Trail 3 needs 300 energy, trail 2 needs 200 (content/resources/TrailData.txt).
TEST_F(Win_WindowTest, EachShowingAddsEnergyTowardsTheNextLockedTrail) {
    const struct {
        const char* what;
        float energyBefore;
        std::vector<int32_t> unlocked;
        const char* icon;
        float energyAfter;
        float slider;
        std::vector<int32_t> unlockedAfter;
        int32_t trailId;
    } cases[] = {
        {"a third of the way", 0, {1, 2}, "icons/trail3", 100, 1.0f / 3.0f, {1, 2}, 1},
        {"enough to unlock", 200, {1, 2}, "icons/trail3", 0, 1.0f, {1, 2, 3}, 3},
        {"more than enough", 150, {1}, "icons/trail2", 0, 1.0f, {1, 2}, 2},
    };
    // Each showing adds 100. From 0 that is 100 of 300, a third of the slider. From 200 it reaches
    // 300 exactly, so trail 3 is unlocked and selected and the energy returns to 0. From 150 it
    // makes 250 against 200, and the surplus 50 is not carried over.
    for (const auto& c : cases) {
        save().energy = c.energyBefore;
        save().trailUnLockId = c.unlocked;
        save()._trailId = 1;
        Win();
        EXPECT_TRUE(At(PageType::win, "bg/Slider").activeSelf()) << c.what;
        const auto& icon = Get<platform::Image>(PageType::win, "bg/Slider/trail_img");
        ASSERT_NE(icon.sprite(), nullptr);
        EXPECT_EQ(icon.sprite()->key, c.icon) << c.what;
        EXPECT_EQ(icon.transform().localScale(), platform::Vector3(0.5f, 0.5f, 0.0f));
        EXPECT_FLOAT_EQ(save().energy, c.energyAfter) << c.what;
        EXPECT_EQ(save().trailUnLockId, c.unlockedAfter) << c.what;
        EXPECT_EQ(save()._trailId, c.trailId) << c.what;
        engine().RunFor(0.75f);
        EXPECT_GT(TrailSlider().value(), 0.0f);
        EXPECT_LT(TrailSlider().value(), c.slider) << "the slider fills over 1.5 s";
        // Brings the total to 1.55 s, just past the end of the fill. In the unlocking cases the
        // slider ends full although the saved energy is already back at 0.
        engine().RunFor(0.8f);
        EXPECT_NEAR(TrailSlider().value(), c.slider, 1e-5f) << c.what;
        pages().closePage(PageType::win, false);
        gm().Restart();  // the next case is another run
    }
}

TEST_F(Win_WindowTest, WithEveryTrailUnlockedTheSliderIsHiddenAndEnergyStillRises) {
    save().trailUnLockId = {1, 2, 3, 4, 5, 6};
    Win();
    EXPECT_FALSE(At(PageType::win, "bg/Slider").activeSelf());
    EXPECT_FLOAT_EQ(save().energy, 100.0f);
    // The page is still showing, so this only brings it to the front. A second award would make
    // the energy 200.
    pages().openPage(PageType::win);
    EXPECT_FLOAT_EQ(save().energy, 100.0f) << "opening the page while it shows awards nothing";
}

TEST_F(Win_WindowTest, TheCoinTextCountsUpToTheLevelsCoins) {
    refs().levelCoin = 25;
    Win();
    engine().RunFor(0.5f);
    // Skips the leading X to read the number.
    const int midway = std::stoi(CoinText().substr(1));
    EXPECT_EQ(CoinText()[0], 'X');
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 25);
    engine().RunFor(1.1f);
    EXPECT_EQ(CoinText(), "X25");

    pages().closePage(PageType::win, false);
    gm().Restart();
    refs().levelCoin = 0;
    Win();
    // Samples at 0.4, 0.8, 1.2 and 1.6 s, so a zero total is watched during the whole count and
    // after its end.
    for (int i = 0; i < 4; ++i) {
        engine().RunFor(0.4f);
        EXPECT_EQ(CoinText(), "X0");
    }
}

TEST_F(Win_WindowTest, NextHidesThePageAndBuildsTheNextLevel) {
    platform::Ref<platform::GameObject> oldLevel(gm().levelRoot());
    platform::GameObject& page = Win();
    // The win itself has already raised the level. The button builds level 2 and must not raise it
    // again.
    EXPECT_EQ(save()._level, 2);
    Click(PageType::win, "bg/next_btn");
    EXPECT_FALSE(page.activeSelf());
    EXPECT_FALSE(oldLevel.alive());
    EXPECT_NE(gm().levelRoot(), nullptr);
    EXPECT_EQ(gm().gameState, GameState::ready);
    EXPECT_EQ(TextAt(PageType::main, "TopAre/Title"), "Level 2");
}

TEST_F(Win_WindowTest, TheVideoRewardTriplesTheLevelsCoinsAndGoesOn) {
    // The balance starts with the level's 40 coins already in it. Tripling therefore adds twice
    // 40, and 40 + 80 gives the 120 expected below.
    save()._money = 40;
    refs().levelCoin = 40;
    platform::Ref<platform::GameObject> oldLevel(gm().levelRoot());
    platform::GameObject& page = Win();
    ads().rewardedReady = true;
    Click(PageType::win, "bg/more_btn");
    EXPECT_EQ(ads().rewardedScenes, std::vector<std::string>{"SampleScene"});
    EXPECT_EQ(EventsSent("three_gold"), 1);
    EXPECT_TRUE(page.activeSelf()) << "nothing happens before the video ends";

    EndVideo();
    EXPECT_EQ(save()._money, 120);
    EXPECT_FALSE(page.activeSelf());
    EXPECT_FALSE(oldLevel.alive()) << "the next level is built";
    EXPECT_EQ(refs().levelCoin, 0);
    EXPECT_EQ(TextAt(PageType::main, "TopAre/CoinBtn/Text"), "120");
}

// The event counts presses of the button, not videos shown, so it is sent even when no video is
// requested.
TEST_F(Win_WindowTest, WithoutAReadyVideoMoreOnlySendsTheEvent) {
    refs().levelCoin = 40;
    platform::GameObject& page = Win();
    Click(PageType::win, "bg/more_btn");
    EXPECT_TRUE(ads().rewardedScenes.empty());
    EXPECT_EQ(EventsSent("three_gold"), 1);
    EXPECT_TRUE(page.activeSelf());
    EXPECT_EQ(save()._money, 0);
}

// A video that ends after the player already went on must not skip a level, and still pays the
// coins of the level that was won.
TEST_F(Win_WindowTest, AVideoEndingAfterThePlayerWentOnPaysAndSkipsNoLevel) {
    save()._money = 40;
    refs().levelCoin = 40;
    Win();
    ads().rewardedReady = true;
    Click(PageType::win, "bg/more_btn");
    Click(PageType::win, "bg/next_btn");
    // Taken after the next button, so it follows the level now being played and not the one that
    // was won.
    platform::Ref<platform::GameObject> level(gm().levelRoot());
    ASSERT_EQ(save()._level, 2);

    EndVideo();
    // Still 40 + 2 * 40, although the reward arrives while another level is running.
    EXPECT_EQ(save()._money, 120);
    EXPECT_EQ(save()._level, 2);
    EXPECT_TRUE(level.alive()) << "the level being played is not torn down";
    EXPECT_EQ(TextAt(PageType::main, "TopAre/CoinBtn/Text"), "120");
}

// The bridge shares nothing outside its platform; the press is still seen to be taken.
TEST_F(Win_WindowTest, ShareReachesTheBridgeAndItsTipSaysShared) {
    platform::GameObject& page = Win();
    platform::Debug::ClearCapture();
    platform::GameObject& tip = At(PageType::win, "bg/shareBtn/tip");
    EXPECT_FALSE(tip.activeSelf());
    Click(PageType::win, "bg/shareBtn");
    EXPECT_TRUE(page.activeSelf());
    EXPECT_TRUE(tip.activeSelf());
    EXPECT_EQ(TextAt(PageType::win, "bg/shareBtn/tip/label"), "Shared!");
    // Waits out the notice, which must vanish by itself while the page stays open.
    engine().RunFor(1.6f);
    EXPECT_FALSE(tip.activeSelf());
    EXPECT_EQ(platform::Debug::ErrorCount(), 0);
}

// An interstitial shown as the window opens covers it: the slider and the coins wait at their
// start until the advert closes, then fill over the usual 1.5 s. The award is made at once.
TEST_F(Win_WindowTest, AnInterstitialOverTheWindowHoldsItsCountUpsUntilItCloses) {
    refs().levelCoin = 25;
    save().energy = 0;
    save().trailUnLockId = {1, 2};
    // Must be set before the win, because the page asks for its interstitial as it opens.
    ads().interstitialReady = true;
    Win();
    ASSERT_EQ(ads().interstitialScenes, std::vector<std::string>{"Your Video SceneName"});
    EXPECT_FLOAT_EQ(save().energy, 100.0f);
    // Twice the length of the count-ups, so a count that had started under the advert would be
    // finished by now.
    engine().RunFor(3.0f);
    EXPECT_EQ(CoinText(), "X0");
    EXPECT_EQ(TrailSlider().value(), 0.0f);

    AdEventArgs args;
    args.scene = "Your Video SceneName";
    ads().Fire(AdEvent::InterstitialClosed, args);
    engine().RunFor(0.75f);
    EXPECT_GT(std::stoi(CoinText().substr(1)), 0);
    EXPECT_LT(std::stoi(CoinText().substr(1)), 25);
    // 1.65 s after the advert closed, so the count-ups ran their full length from the closing and
    // not from the opening.
    engine().RunFor(0.9f);
    EXPECT_EQ(CoinText(), "X25");
    EXPECT_NEAR(TrailSlider().value(), 1.0f / 3.0f, 1e-5f);

    // A network that fails to show it does not hold them either.
    pages().closePage(PageType::win, false);
    gm().Restart();
    refs().levelCoin = 10;
    Win();
    // The failure event is fired without a scene name and must release the count-ups just as
    // closing does.
    ads().Fire(AdEvent::InterstitialShowFailed);
    engine().RunFor(1.6f);
    EXPECT_EQ(CoinText(), "X10");
}

// Every showing of the page offers one interstitial, which plays when the ad SDK has one ready,
// and sizes the trail icon to its picture whatever the size it had.
TEST_F(Win_WindowTest, EveryShowingOffersOneInterstitialAndSizesTheTrailIconToItsPicture) {
    for (bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "interstitial ready" : "none ready");
        ads().interstitialReady = ready;
        ads().interstitialScenes.clear();
        for (int showing = 1; showing <= 2; ++showing) {
            // The page does not exist before the very first win, hence the null check. Afterwards
            // the icon is given a wrong size, so that a later showing has to set it again.
            if (platform::GameObject* page = Page(PageType::win))
                page->transform().Find("bg/Slider/trail_img")->gameObject().GetComponent<platform::RectTransform>()->SetSizeDelta({20, 30});
            Win();
            // The list is cleared once per readiness value and not per showing, so it holds 1 and
            // then 2 entries when an advert is ready, and stays empty otherwise.
            EXPECT_EQ(ads().interstitialScenes.size(), ready ? static_cast<size_t>(showing) : 0u) << "showing " << showing;
            const auto& icon = Get<platform::Image>(PageType::win, "bg/Slider/trail_img");
            ASSERT_NE(icon.sprite(), nullptr);
            const platform::Vector2 native{static_cast<float>(icon.sprite()->width), static_cast<float>(icon.sprite()->height)};
            EXPECT_EQ(Get<platform::RectTransform>(PageType::win, "bg/Slider/trail_img").sizeDelta(), native);
            // Hides the page and builds the next level, so the following win is a true new
            // showing.
            Click(PageType::win, "bg/next_btn");
        }
    }
}
