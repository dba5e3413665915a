/*
 * Exercises the main window's two jobs: turning a held drag into the start of a run, and keeping
 * the HUD's coins, level and combo caption in step with the event bus. Pointer tests press, move
 * and release with frames in between, since the window follows the pointer frame by frame. Coin
 * and combo tests broadcast events and then read the texts, some at once and some after running
 * the clock. The gate `canStart` and the game state together decide whether a drag may start a
 * run.
 */
#include "ui/Main_Window.h"

#include <gtest/gtest.h>

#include "gameplay/SlowTime.h"

#include <cstdlib>
#include <string>

#include "core/EventCenter.h"
#include "platform/time/Time.h"
#include "platform/ui/UiSystem.h"
#include "platform/tween/TweenAnimation.h"
#include "support/GameFixture.h"

using platform::Vector2;

namespace {

// A point in the middle of the screen, away from every control of the HUD.
const Vector2 kOpenSpace{540, 900};

class Main_WindowTest : public GameFixture {
protected:
    // Looks the window up afresh on each call and dereferences it, so the main page must exist.
    Main_Window& window() { return *Page(PageType::main)->GetComponent<Main_Window>(); }
    bool BottomShown() { return At(PageType::main, "Bottom").activeSelf(); }
    bool ShopButtonShown() { return At(PageType::main, "RightAre/SwordBtn").activeSelf(); }
    std::string Coins() { return TextAt(PageType::main, "TopAre/CoinBtn/Text"); }
    platform::GameObject& Combo() { return At(PageType::main, "comb"); }

    // Coins earned in play: the award goes to the save record first, then the event.
    void Earn(int coins) {
        // The event carries no amount, so listeners can learn the award only from the balance
        // stored here.
        save()._money += coins;
        EventCenter::Broadcast(EventType::add_money_after_slice);
    }
};

}  // namespace

TEST_F(Main_WindowTest, ShowsTheSavedBalanceAndLevelWhenItOpens) {
    EXPECT_EQ(Coins(), "0");
    EXPECT_EQ(TextAt(PageType::main, "TopAre/Title"), "Level 1");
    EXPECT_FALSE(Combo().activeSelf());
    EXPECT_TRUE(BottomShown());
}

TEST_F(Main_WindowTest, AHeldPressMovingMoreThanTenPixelsStartsTheRun) {
    engine().virtualPointer().Press(kOpenSpace);
    engine().RunFrames(1);
    // The move (6, 8) is sqrt(36 + 64) = 10 pixels long, right on the limit.
    engine().virtualPointer().MoveTo(kOpenSpace + Vector2{6, 8});
    engine().RunFrames(1);
    EXPECT_EQ(gm().gameState, GameState::ready) << "exactly 10 pixels is not enough";
    // The distance counts from the press, not from the last position: (11, 0) is 11 pixels from
    // the press but only about 9.4 from (6, 8).
    engine().virtualPointer().MoveTo(kOpenSpace + Vector2{11, 0});
    engine().RunFrames(1);
    EXPECT_EQ(gm().gameState, GameState::running);
    EXPECT_FALSE(BottomShown());
    EXPECT_FALSE(ShopButtonShown());
    EXPECT_EQ(window().lian, 0);
    engine().virtualPointer().Release();
}

TEST_F(Main_WindowTest, NoRunStartsWhileTheShopIsOpenOrTheGameRuns) {
    Click(PageType::main, "RightAre/SwordBtn");
    WaitForPage(PageType::shop);
    EXPECT_FALSE(refs().canStart);
    Drag(kOpenSpace, {0, 80});
    EXPECT_EQ(gm().gameState, GameState::ready) << "shop open";

    Click(PageType::shop, "close_btn");
    EXPECT_TRUE(refs().canStart);
    // Sets the state without going through the start, so the bottom controls are still shown. If
    // the drag ran the start again, they would be hidden.
    gm().gameState = GameState::running;
    Drag(kOpenSpace, {0, 80});
    EXPECT_TRUE(BottomShown()) << "already running: the start does not run again";
}

// A press that goes down on a control belongs to it, however far it drifts: released on the
// button it is the button's click, released elsewhere nothing; never a run.
TEST_F(Main_WindowTest, APressThatDriftsFromTheShopButtonNeverStartsTheRun) {
    const Vector2 shop = platform::UiSystem::Get().ScreenPointOf(At(PageType::main, "RightAre/SwordBtn"));
    const struct {
        const char* what;
        Vector2 drift;
        bool opensShop;
    } cases[] = {
        {"drifts but stays on the button", {24, 0}, true},
        {"drifts off the button", {-400, -300}, false},
    };
    for (const auto& c : cases) {
        engine().virtualPointer().Press(shop);
        engine().RunFrames(1);
        // Moves in quarters, as a finger would. The first drift ends 24 pixels away and the second
        // 500, both far beyond the 10 that start a run in open space.
        for (int step = 1; step <= 4; ++step) {
            engine().virtualPointer().MoveTo(shop + c.drift * (step / 4.0f));
            engine().RunFrames(1);
        }
        EXPECT_EQ(gm().gameState, GameState::ready) << c.what;
        engine().virtualPointer().Release();
        engine().RunFrames(2);
        EXPECT_EQ(gm().gameState, GameState::ready) << c.what;
        // The page may turn up some frames after the click, so a closed gate counts as an opening
        // shop too.
        EXPECT_EQ(Page(PageType::shop) != nullptr || !refs().canStart, c.opensShop) << c.what;
        if (Page(PageType::shop) || !refs().canStart) {
            WaitForPage(PageType::shop);
            // Closing opens the gate again, which the next case and the final drag depend on.
            Click(PageType::shop, "close_btn");
        }
    }
    // Shows that the gate was open after all, so the runs refused above were refused because of
    // where the press began.
    Drag(kOpenSpace, {0, 80});
    EXPECT_EQ(gm().gameState, GameState::running) << "a press in open space still starts it";
}

// The press position is recorded only while a run may start; a finger already down when the
// gate opens is measured against the last recorded press, (0, 0) at first.
TEST_F(Main_WindowTest, APressHeldWhenTheGateOpensIsMeasuredFromTheLastRecordedPress) {
    refs().canStart = false;
    engine().virtualPointer().Press(kOpenSpace);
    engine().RunFrames(1);
    // The gate was closed when the finger went down, so the press left no trace.
    EXPECT_EQ(window().pos, platform::Vector3::Zero());
    refs().canStart = true;
    // The finger has not moved, but (540, 900) lies about 1050 pixels from the recorded (0, 0),
    // far over the limit.
    engine().RunFrames(1);
    EXPECT_EQ(gm().gameState, GameState::running);
    engine().virtualPointer().Release();
}

TEST_F(Main_WindowTest, ThirtyCoinsCountUpOneByOneOverAboutSixTenthsOfASecond) {
    Earn(30);
    EXPECT_EQ(refs().levelCoin, 30);
    // The level's coins are credited at once, while the displayed number only starts to climb with
    // the next frames.
    EXPECT_EQ(Coins(), "0");
    engine().RunFor(0.3f);
    // Half of the 0.6 s should show half of the 30 coins; one coin either way allows for frame
    // steps.
    EXPECT_LE(std::abs(std::stoi(Coins()) - 15), 1) << Coins();
    engine().RunFor(0.3f);
    // One more frame absorbs rounding in the summed frame times.
    engine().RunFrames(1);
    EXPECT_EQ(Coins(), "30");
    EXPECT_EQ(window().nowMoney, 30);
}

TEST_F(Main_WindowTest, OverlappingAwardsEachAddTheirOwnCoins) {
    Earn(30);
    engine().RunFor(0.1f);
    // The first award is still counting here, with about 5 of its 30 coins shown. The second must
    // neither cut it short nor replace it.
    Earn(20);
    EXPECT_EQ(refs().levelCoin, 50);
    engine().RunFor(1.0f);
    EXPECT_EQ(Coins(), "50");
}

TEST_F(Main_WindowTest, RefreshShowsTheBalanceAndLaterEarningsCountFromIt) {
    save()._money = 5000;
    EventCenter::Broadcast(EventType::refresh_main_coin);
    // A refresh sets the text immediately, without a count-up or a frame in between.
    EXPECT_EQ(Coins(), "5000");
    Earn(30);
    EXPECT_EQ(refs().levelCoin, 30) << "coins granted outside play never enter levelCoin";
    engine().RunFor(1.0f);
    EXPECT_EQ(Coins(), "5030");
}

TEST_F(Main_WindowTest, TheComboCaptionShowsFromTheThirdHitAndGoesAfterASecondOfGameTime) {
    // The caption lasts one second of scaled time, so at scale 0.1 it stays for 10 real seconds.
    // Each pair of times brackets that end: 0.9 and 1.1, or 9 and 11.
    const struct {
        float timeScale;
        float stillShowing;  // real seconds after the third hit
        float gone;
    } cases[] = {{1.0f, 0.9f, 1.1f}, {0.1f, 9.0f, 11.0f}};
    // The player's slow-motion zone would put the time scale back to 1 every frame.
    for (SlowTime* zone : platform::GameObject::FindObjectsOfType<SlowTime>()) zone->SetEnabled(false);
    for (const auto& c : cases) {
        platform::Time::SetTimeScale(c.timeScale);
        EventCenter::Broadcast(EventType::on_slice_big);
        EventCenter::Broadcast(EventType::on_slice_big);
        EXPECT_FALSE(Combo().activeSelf()) << "two hits show nothing";
        // The text already follows the count while the caption is hidden.
        EXPECT_EQ(TextAt(PageType::main, "comb"), "Combo X 2");
        EventCenter::Broadcast(EventType::on_slice_big);
        EXPECT_TRUE(Combo().activeSelf());
        EXPECT_TRUE(window().isComb);
        EXPECT_EQ(TextAt(PageType::main, "comb"), "Combo X 3");
        EXPECT_TRUE(Get<platform::TweenAnimation>(PageType::main, "comb").isPlaying());

        engine().RunFor(c.stillShowing);
        EXPECT_TRUE(Combo().activeSelf()) << "time scale " << c.timeScale;
        engine().RunFor(c.gone - c.stillShowing);
        EXPECT_FALSE(Combo().activeSelf()) << "time scale " << c.timeScale;
        // The count ends with the caption, which is why the next case can again expect two hits to
        // show nothing.
        EXPECT_EQ(window().lian, 0);
        EXPECT_FALSE(window().isComb);
    }
    // The time scale is global, so it is put back for whatever runs next.
    platform::Time::SetTimeScale(1.0f);
}

TEST_F(Main_WindowTest, LevelChangedShowsTheNewLevelAndTheStartControls) {
    save()._level = 3;
    Drag(kOpenSpace, {0, 80});
    ASSERT_EQ(gm().gameState, GameState::running);
    ASSERT_FALSE(BottomShown());
    EventCenter::Broadcast(EventType::win);
    WaitForPage(PageType::win);
    Click(PageType::win, "bg/next_btn");
    // Level 3 was saved, and the win moves it on by one.
    EXPECT_EQ(TextAt(PageType::main, "TopAre/Title"), "Level 4");
    EXPECT_TRUE(BottomShown());
    EXPECT_TRUE(ShopButtonShown());
    EXPECT_EQ(gm().gameState, GameState::ready);
}

TEST_F(Main_WindowTest, ADestroyedWindowNoLongerHearsTheEventBus) {
    // `true` destroys the page, which must take its listeners off the bus.
    pages().closePage(PageType::main, true);
    EXPECT_EQ(EventCenter::ListenerCount(EventType::add_money_after_slice), 0u);
    EXPECT_EQ(EventCenter::ListenerCount(EventType::on_slice_big), 0u);
    // With a listener left behind, this award would still be added to levelCoin, or the call would
    // reach a destroyed window.
    Earn(30);
    EventCenter::Broadcast(EventType::on_slice_big);
    EventCenter::Broadcast(EventType::refresh_main_coin);
    EXPECT_EQ(refs().levelCoin, 0);
}

// Hits before the run do not carry into it: the count starts again when the run starts.
TEST_F(Main_WindowTest, StartingTheRunStartsTheComboCountAgain) {
    EventCenter::Broadcast(EventType::on_slice_big);
    EventCenter::Broadcast(EventType::on_slice_big);
    Drag(kOpenSpace, {0, 40});
    ASSERT_EQ(gm().gameState, GameState::running);
    EventCenter::Broadcast(EventType::on_slice_big);
    // Without the reset this would be the third hit and would read "Combo X 3", with the caption
    // showing.
    EXPECT_EQ(TextAt(PageType::main, "comb"), "Combo X 1");
    EXPECT_FALSE(Combo().activeSelf());
}

// The caption pops in from 0.4 of its size on every hit from the third, not only when it appears.
TEST_F(Main_WindowTest, EachComboHitReplaysTheCaptionsPopFromItsStart) {
    for (int i = 0; i < 3; ++i) EventCenter::Broadcast(EventType::on_slice_big);
    auto& pop = Get<platform::TweenAnimation>(PageType::main, "comb");
    const struct {
        const char* what;
        float after;  // seconds since the previous hit
    } hits[] = {{"after the pop ended", 0.5f}, {"during the pop", 0.1f}};
    for (const auto& h : hits) {
        engine().RunFor(h.after);
        // The scale must first have grown away from 0.4; otherwise the check after the hit would
        // pass even if nothing had restarted.
        EXPECT_GT(Combo().transform().localScale().x, 0.45f) << h.what;
        EventCenter::Broadcast(EventType::on_slice_big);
        EXPECT_TRUE(pop.isPlaying()) << h.what;
        // Read straight after the event with no frame in between, so the replay has to put the
        // start size in place at once.
        EXPECT_NEAR(Combo().transform().localScale().x, 0.4f, 1e-4f) << h.what;
    }
}
