#include <gtest/gtest.h>

#include <string>

#include "app/AutoPlayer.h"
#include "app/GameBoot.h"
#include "app/ShotMoment.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "gameplay/FruitSliceable.h"
#include "platform/content/ContentStore.h"
#include "platform/slicing/SliceWorkers.h"
#include "support/EngineFixture.h"
#include "ui/Lose_Window.h"
#include "ui/Shop_Window.h"
#include "ui/Win_Window.h"

using namespace platform;

namespace {

// The game as `orchard --screenshot --at ...` runs it: loads and cuts inline, the moment
// watcher on its own object, the bot when asked.
class ShotMomentTest : public EngineFixture {
protected:
    ShotMoment& Start(ShotMoment::Spec spec, bool bot, bool miss = false) {
        ContentStore::Current().SetWorkerThreads(false);
        SliceWorkers::Current().SetWorkerThreads(false);
        GameBoot::BuildStartScene();
        ShotMoment* moment = GameObject::Create("ShotMoment")->AddComponent<ShotMoment>();
        moment->spec = spec;
        if (bot) GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>()->miss = miss;
        return *moment;
    }
    // Frames until the moment is due, at most two minutes of play; the count run.
    int RunUntilDue(const ShotMoment& moment) {
        int frames = 0;
        while (!moment.due() && frames < 60 * 120) {
            engine().Frame();
            ++frames;
        }
        return frames;
    }
};

bool PieceAlive() {
    for (FruitSliceable* fs : GameObject::FindObjectsOfType<FruitSliceable>())
        if (fs->fruitType == FruitType::huff) return true;
    return false;
}

}  // namespace

TEST(ShotMomentParse, ReadsANameAndTheFramesAfterIt) {
    struct Case {
        const char* text;
        bool ok;
        ShotMoment::Kind kind;
        int after;
    };
    const Case cases[] = {
        {"cut", true, ShotMoment::Kind::cut, 0},
        {"gift+12", true, ShotMoment::Kind::gift, 12},
        {"throw+0", true, ShotMoment::Kind::thrown, 0},
        {"shop+100000", true, ShotMoment::Kind::shop, 100000},
        {"trails+50", true, ShotMoment::Kind::trails, 50},
        {"next", true, ShotMoment::Kind::next, 0},
        {"", false, {}, 0},
        {"cuts", false, {}, 0},
        {"Cut", false, {}, 0},
        {"cut+", false, {}, 0},
        {"cut+-1", false, {}, 0},
        {"cut+1x", false, {}, 0},
        {"cut+100001", false, {}, 0},
        {"cut+99999999999999999999", false, {}, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<ShotMoment::Spec> spec = ShotMoment::Parse(c.text, error);
        ASSERT_EQ(spec.has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(spec->kind, c.kind) << c.text;
        EXPECT_EQ(spec->after, c.after) << c.text;
    }
}

// The picture of a cut is taken the given number of frames after the frame whose end first
// shows the pieces, whatever the course's timing.
TEST_F(ShotMomentTest, ACutIsDueTheGivenFramesAfterTheFirstPiecesShow) {
    ShotMoment& moment = Start({ShotMoment::Kind::cut, 3}, true);
    int firstPiece = -1;
    int due = -1;
    for (int frame = 1; frame <= 60 * 120 && due < 0; ++frame) {
        engine().Frame();
        if (firstPiece < 0 && PieceAlive()) firstPiece = frame;
        if (moment.due()) due = frame;
        if (firstPiece < 0) {
            EXPECT_FALSE(moment.seen()) << "frame " << frame;
        }
    }
    ASSERT_GT(firstPiece, 0) << "the bot cut a fruit";
    EXPECT_EQ(due, firstPiece + 3);
}

// From the moment on the bot is held, so the lose window stays on screen instead of being
// answered with "back".
TEST_F(ShotMomentTest, TheLoseWindowStaysShownOnceItsMomentIsSeen) {
    ShotMoment& moment = Start({ShotMoment::Kind::lose, 0}, true, true);
    RunUntilDue(moment);
    ASSERT_TRUE(moment.due());
    EXPECT_NE(GameObject::FindObjectOfType<Lose_Window>(), nullptr);
    engine().RunFrames(180);
    EXPECT_NE(GameObject::FindObjectOfType<Lose_Window>(), nullptr) << "nobody pressed back";
}

// The shop is reached with no bot at all: the watcher taps the shop button itself.
TEST_F(ShotMomentTest, TheShopMomentOpensTheShopWithATapOnItsButton) {
    ShotMoment& moment = Start({ShotMoment::Kind::shop, 10}, false);
    const int frames = RunUntilDue(moment);
    ASSERT_TRUE(moment.due());
    EXPECT_LT(frames, 300);
    EXPECT_NE(GameObject::FindObjectOfType<Shop_Window>(), nullptr);
}

// The trails tab is reached the same way, with a second tap, on the tab; the moment is the tab
// shown, not the shop opening.
TEST_F(ShotMomentTest, TheTrailsMomentOpensTheShopsTrailsTab) {
    ShotMoment& moment = Start({ShotMoment::Kind::trails, 0}, false);
    const int frames = RunUntilDue(moment);
    ASSERT_TRUE(moment.due());
    EXPECT_LT(frames, 300);
    const Shop_Window* shop = GameObject::FindObjectOfType<Shop_Window>();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->gridTrail->gameObject().activeInHierarchy());
    EXPECT_FALSE(shop->gridWeapon->gameObject().activeInHierarchy());
}

// The next course is seen once the bot has pressed "next" on the win window and the course after
// the won one waits for its run, not while the win window still shows.
TEST_F(ShotMomentTest, TheNextMomentIsTheCourseAfterTheWin) {
    ShotMoment& moment = Start({ShotMoment::Kind::next, 0}, true);
    const AutoPlayer* bot = GameObject::FindObjectOfType<AutoPlayer>();
    bool winShown = false;
    for (int frame = 0; frame < 60 * 120 && !moment.due(); ++frame) {
        engine().Frame();
        if (GameObject::FindObjectOfType<Win_Window>()) {
            winShown = true;
            EXPECT_FALSE(moment.seen()) << "frame " << frame;
        }
    }
    ASSERT_TRUE(moment.due());
    EXPECT_TRUE(winShown);
    EXPECT_EQ(bot->won(), 1);
    EXPECT_EQ(GameObject::FindObjectOfType<Win_Window>(), nullptr);
    EXPECT_EQ(GM::Instance().gameState, GameState::ready);
    EXPECT_EQ(GameData::Instance()._gameData._level, 2);
}

// The burst is seen in the frame the gift bursts and the level is won, not earlier (while the
// gift is still being struck) and not a frame later (when the win window covers it).
TEST_F(ShotMomentTest, TheBurstIsSeenInTheFrameTheLevelIsWon) {
    ShotMoment& moment = Start({ShotMoment::Kind::burst, 0}, true);
    const AutoPlayer* bot = GameObject::FindObjectOfType<AutoPlayer>();
    ASSERT_NE(bot, nullptr);
    for (int frame = 0; frame < 60 * 120 && !moment.due(); ++frame) {
        engine().Frame();
        if (!moment.due()) {
            ASSERT_EQ(bot->won(), 0) << "frame " << frame;
        }
    }
    ASSERT_TRUE(moment.due());
    EXPECT_EQ(bot->won(), 1);
}
