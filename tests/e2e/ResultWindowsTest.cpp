#include <gtest/gtest.h>

#include "app/AutoPlayer.h"
#include "core/EventCenter.h"
#include "gameplay/GiftFruit.h"
#include "platform/scene/GameObject.h"
#include "platform/slicing/SliceWorkers.h"
#include "support/GameFixture.h"
#include "ui/Shop_Window.h"

using platform::AdEvent;
using platform::AdEventArgs;
using platform::GameObject;

namespace {

// The real game headless, as a player meets it around a run: the HUD's shop button, the result
// windows and the ad SDK (a fake the test answers for).
class ResultWindowsTest : public GameFixture {
protected:
    bool Shown(PageType type) {
        GameObject* page = Page(type);
        return page && page->activeSelf();
    }
    // Lets the page manager finish any load, then tells whether the page shows.
    bool ShownAfterLoads(PageType type) {
        engine().RunFor(0.5f);
        return Shown(type);
    }
    void EndVideo() {
        AdEventArgs args;
        args.scene = "SampleScene";
        ads().Fire(AdEvent::RewardedVideoEnded, args);
    }
    // The bot plays the level until `until` holds (or two minutes of frames pass), then leaves
    // the player's hands to the test.
    template <typename Pred>
    void PlayUntil(Pred until) {
        platform::SliceWorkers::Current().SetWorkerThreads(false);
        GameObject* bot = GameObject::Create("AutoPlayer");
        bot->AddComponent<AutoPlayer>();
        for (int i = 0; i < 60 * 120 && !until(); ++i) engine().Frame();
        platform::Object::DestroyImmediate(bot);
    }
};

}  // namespace

TEST_F(ResultWindowsTest, QuickTapsAndADriftingPressOnShopOpenOneShopAndStartNoRun) {
    const platform::Vector2 shop = platform::UiSystem::Get().ScreenPointOf(At(PageType::main, "RightAre/SwordBtn"));
    engine().virtualPointer().Click(shop);
    engine().RunFrames(1);
    engine().virtualPointer().Click(shop);
    engine().RunFrames(3);
    WaitForPage(PageType::shop);
    engine().RunFor(0.5f);
    EXPECT_EQ(GameObject::FindObjectsOfType<Shop_Window>().size(), 1u);
    EXPECT_EQ(gm().gameState, GameState::ready);
    Click(PageType::shop, "close_btn");
    ASSERT_EQ(Page(PageType::shop), nullptr);

    engine().virtualPointer().Press(shop);
    engine().RunFrames(1);
    for (float dx : {8.0f, 16.0f, 24.0f}) {
        engine().virtualPointer().MoveTo(shop + platform::Vector2{dx, 6.0f});
        engine().RunFrames(1);
    }
    engine().virtualPointer().Release();
    WaitForPage(PageType::shop);
    engine().RunFor(0.5f);
    EXPECT_EQ(GameObject::FindObjectsOfType<Shop_Window>().size(), 1u);
    EXPECT_EQ(gm().gameState, GameState::ready) << "the drift was the button's, not a start";
}

TEST_F(ResultWindowsTest, ANetworkReportingTheEndTwicePaysTheVideoOnce) {
    Open(PageType::shop);
    ads().rewardedReady = true;
    Click(PageType::shop, "grid_bg_sword/add_money_btn");
    ASSERT_EQ(ads().rewardedScenes.size(), 1u);
    EndVideo();
    EndVideo();
    EXPECT_EQ(save()._money, 5000);
    EXPECT_EQ(TextAt(PageType::shop, "coin/Text"), "5000");
    EXPECT_EQ(TextAt(PageType::main, "TopAre/CoinBtn/Text"), "5000");
}

// A fruit still flying when the gift bursts reaches a breaker after the win: one window.
TEST_F(ResultWindowsTest, ALossAfterTheWinShowsOnlyTheWinWindow) {
    PlayUntil([&] { return Shown(PageType::win); });
    ASSERT_TRUE(Shown(PageType::win));
    ASSERT_EQ(save()._level, 2);
    EventCenter::Broadcast(EventType::lose);
    EXPECT_FALSE(ShownAfterLoads(PageType::lose));
    EXPECT_TRUE(Shown(PageType::win));
    EXPECT_EQ(save()._level, 2);
}

// A loss while the gift's window is open: the lose window stands alone while the gift bursts
// behind it; a revive takes the win the run had reached.
TEST_F(ResultWindowsTest, ALossInTheGiftWindowHoldsTheWinUntilTheRevive) {
    auto giftOpen = [] {
        for (GiftFruit* gift : GameObject::FindObjectsOfType<GiftFruit>())
            if (gift->windowOpen()) return true;
        return false;
    };
    PlayUntil(giftOpen);
    ASSERT_TRUE(giftOpen());
    EventCenter::Broadcast(EventType::lose);
    engine().RunFor(6.0f);  // the gift bursts
    EXPECT_TRUE(Shown(PageType::lose));
    EXPECT_FALSE(Shown(PageType::win));
    EXPECT_EQ(save()._level, 1);

    ads().rewardedReady = true;
    Click(PageType::lose, "bg/revive_btn");
    EndVideo();
    EXPECT_FALSE(Shown(PageType::lose));
    EXPECT_TRUE(ShownAfterLoads(PageType::win));
    EXPECT_EQ(save()._level, 2);
    EXPECT_EQ(platform::Debug::ErrorCount(), 0);
}
