#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/GameBoot.h"
#include "core/CallBack.h"
#include "core/EventCenter.h"
#include "core/GameData.h"
#include "core/GameLoader.h"
#include "gameplay/Fruit.h"
#include "gameplay/PlayRecord.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/ContentStore.h"
#include "platform/log/Debug.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Camera.h"
#include "platform/slicing/SliceWorkers.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// Real levels played headless by the bot, with every report of the fruit components kept.
class FairPlayTest : public EngineFixture {
protected:
    AutoPlayer& StartBot(int level, bool miss) {
        ContentStore::Current().SetWorkerThreads(false);
        SliceWorkers::Current().SetWorkerThreads(false);
        std::ofstream(dataDir() / "data.byte") << "{\"_level\":" << level << "}";
        GameBoot::BuildStartScene();
        engine().GetSystem<PlayRecord>().listener = [this](const PlayEvent& e) { reports.push_back(e); };
        EventCenter::AddListener(EventType::on_slice_big, CallBack<>([this] { ++giftHits; }));
        CountSliceSounds();
        AutoPlayer* bot = GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
        bot->miss = miss;
        return *bot;
    }
    // Steps frames until the bot has finished `levels` levels (two minutes of game time each at most).
    void PlayUntil(const AutoPlayer& bot, int levels) {
        for (int i = 0; i < levels * 60 * 120 && bot.played() < levels; ++i) engine().Frame();
    }
    std::vector<PlayEvent> Reports(PlayEvent::Kind kind) const {
        std::vector<PlayEvent> out;
        for (const PlayEvent& e : reports)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    // Counts plays of the slice sound and its variants; the win, the loss and the windows have
    // sounds of their own.
    void CountSliceSounds() {
        engine().GetSystem<AudioSystem>().SetPlayListener([this](const AudioClip& clip) {
            if (clip.name().rfind("sound.", 0) == 0 || clip.name().rfind("sfx_cut_", 0) == 0) ++sliceSounds;
        });
    }

    std::vector<PlayEvent> reports;
    int giftHits = 0;
    int sliceSounds = 0;
};

class NeverCuttingTest : public FairPlayTest, public ::testing::WithParamInterface<int> {};

}  // namespace

// A player who never cuts loses every level to the first fruit that reaches them, and that fruit
// was on screen long enough to be seen and cut.
TEST_P(NeverCuttingTest, LosesAtTheFirstFruitThatReachesThePlayerAfterSeeingIt) {
    AutoPlayer& bot = StartBot(GetParam(), true);
    PlayUntil(bot, 1);
    ASSERT_EQ(bot.lost(), 1) << "level " << GetParam();
    EXPECT_EQ(bot.won(), 0);
    // Two fruit thrown together may reach the player in the same step: one loss, both seen.
    std::vector<PlayEvent> breaches = Reports(PlayEvent::Kind::breach);
    ASSERT_GE(breaches.size(), 1u);
    EXPECT_LE(breaches.size(), 2u);
    for (const PlayEvent& b : breaches) EXPECT_GE(b.seenSeconds, 0.6f);
    EXPECT_TRUE(Reports(PlayEvent::Kind::cut).empty());
}

INSTANTIATE_TEST_SUITE_P(Levels, NeverCuttingTest, ::testing::Range(1, 41));

// A player who cuts wins the first twenty levels in a row; every cut of a whole fruit gives two
// pieces, and every paid cut or gift hit plays the slice sound once.
TEST_F(FairPlayTest, ACuttingPlayerWinsTheFirstTwentyLevelsAndEveryCutGivesTwoPieces) {
    AutoPlayer& bot = StartBot(1, false);
    PlayUntil(bot, 20);
    EXPECT_EQ(bot.won(), 20);
    EXPECT_EQ(bot.lost(), 0);
    std::vector<PlayEvent> cuts = Reports(PlayEvent::Kind::cut);
    int whole = 0;
    for (const PlayEvent& c : cuts) {
        EXPECT_EQ(c.paid, 30);
        if (!c.whole) continue;
        ++whole;
        EXPECT_EQ(c.pieces, 2);
    }
    EXPECT_GT(whole, 60) << "fruit came along all twenty courses";
    EXPECT_EQ(sliceSounds, static_cast<int>(cuts.size()) + giftHits);
    EXPECT_TRUE(Reports(PlayEvent::Kind::breach).empty());
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

// Later courses are busier: levels 5, 10 and 20 each throw more fruit per minute of play than
// level 1 (counted from the course's start to its win, as the bot's level line does).
TEST_F(FairPlayTest, LaterLevelsThrowMoreFruitPerMinuteThanTheFirst) {
    AutoPlayer& bot = StartBot(1, false);
    std::vector<double> perMinute;
    double started = Time::timeAsDouble();
    size_t thrownBefore = 0;
    auto thrown = [this] { return Reports(PlayEvent::Kind::thrown).size(); };
    EventCenter::AddListener(EventType::level_changed, CallBack<>([&] {
                                 started = Time::timeAsDouble();
                                 thrownBefore = thrown();
                             }));
    EventCenter::AddListener(EventType::win, CallBack<>([&] {
                                 perMinute.push_back(60.0 * static_cast<double>(thrown() - thrownBefore) /
                                                     (Time::timeAsDouble() - started));
                             }));
    PlayUntil(bot, 20);
    ASSERT_EQ(perMinute.size(), 20u);
    for (int level : {5, 10, 20}) EXPECT_GT(perMinute[level - 1], perMinute[0]) << "level " << level;
}

// A stroke that crosses a flying fruit, leaves it and crosses it again in the next frames, before
// the real slicer has answered, pays and sounds once and gives two pieces.
TEST_F(FairPlayTest, AStrokeCrossingAFruitTwiceInConsecutiveFramesPaysOnce) {
    SliceWorkers::Current().SetWorkerThreads(false);
    ContentStore::Current().SetWorkerThreads(false);
    GameBoot::BuildStartScene();
    engine().GetSystem<PlayRecord>().listener = [this](const PlayEvent& e) { reports.push_back(e); };
    CountSliceSounds();
    GameObject* fruit = GameLoader::Instance().LoadFruit(2);
    fruit->transform().SetPosition({0, 20, 10});
    fruit->GetComponent<Rigidbody>()->useGravity = false;
    fruit->AddComponent<Fruit>();
    engine().Frame();
    engine().RunFor(0.35f);
    GameObject* sword = GameObject::Create("sword");
    sword->SetTag("sword");
    auto* blade = sword->AddComponent<BoxCollider>();
    blade->size = {0.6f, 0.5f, 0.1f};
    blade->isTrigger = true;
    int money = GameData::Instance()._gameData._money;
    const int sounds = sliceSounds;
    // The fruit hangs still; once cut it may be gone, so the strokes aim at where it was.
    const Vector3 at = fruit->transform().position();
    for (float x : {0.0f, 2.0f, 0.1f, 2.0f}) {
        sword->transform().SetPosition(at + Vector3{x, 0, 0});
        engine().Frame(Time::fixedDeltaTime());
    }
    for (int i = 0; i < 200 && Reports(PlayEvent::Kind::cut).empty(); ++i) engine().Frame();
    EXPECT_EQ(GameData::Instance()._gameData._money, money + 30);
    EXPECT_EQ(sliceSounds, sounds + 1);
    std::vector<PlayEvent> cuts = Reports(PlayEvent::Kind::cut);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].pieces, 2);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}
