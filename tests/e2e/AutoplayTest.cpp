#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/AutoPlayer.h"
#include "app/GameBoot.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "core/RefHolder.h"
#include "platform/content/ContentStore.h"
#include "platform/app/Settings.h"
#include "platform/log/Debug.h"
#include "platform/time/Time.h"
#include "platform/slicing/SliceWorkers.h"
#include "support/EngineFixture.h"
#include "ui/Lose_Window.h"

using namespace platform;

namespace {

// Plays real levels headless with the bot, the way `orchard --headless --autoplay` does.
class AutoplayTest : public EngineFixture {
protected:
    AutoPlayer& StartBot(bool miss, int levels) {
        ContentStore::Current().SetWorkerThreads(false);
        SliceWorkers::Current().SetWorkerThreads(false);
        GameBoot::BuildStartScene();
        GameObject* go = GameObject::Create("AutoPlayer");
        AutoPlayer* bot = go->AddComponent<AutoPlayer>();
        bot->miss = miss;
        bot->levels = levels;
        return *bot;
    }
    // Steps frames until the bot has finished `levels` levels (about two minutes of game time each
    // at most).
    void PlayUntil(AutoPlayer& bot, int levels) {
        for (int i = 0; i < levels * 60 * 120 && bot.played() < levels; ++i) engine().Frame();
    }
    std::string SaveText() const {
        std::stringstream s;
        s << std::ifstream((dataDir() / "data.byte").string()).rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_F(AutoplayTest, WinningRaisesTheLevelAddsCoinsAndTheSaveHoldsThemAfterQuit) {
    AutoPlayer& bot = StartBot(false, 2);
    PlayUntil(bot, 2);
    ASSERT_EQ(bot.won(), 2);
    const GameDataStruct& data = GameData::Instance()._gameData;
    EXPECT_EQ(data._level, 3);
    EXPECT_GT(data._money, 0);
    // Two wins gave 200 energy: the next trail (it needs 200) is unlocked and equipped.
    EXPECT_EQ(data.trailUnLockId, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(data._trailId, 2);
    int money = data._money;
    engine().Quit();
    std::string save = SaveText();
    EXPECT_NE(save.find("\"_level\":3"), std::string::npos) << save;
    EXPECT_NE(save.find("\"_money\":" + std::to_string(money)), std::string::npos) << save;
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_F(AutoplayTest, ABotThatNeverCutsLosesAndRestartsTheSameLevel) {
    AutoPlayer& bot = StartBot(true, 0);
    bool sawLoseWindow = false;
    for (int i = 0; i < 60 * 120 && bot.lost() == 0; ++i) engine().Frame();
    ASSERT_EQ(bot.lost(), 1);
    for (int i = 0; i < 120 && !sawLoseWindow; ++i) {
        sawLoseWindow = GameObject::FindObjectOfType<Lose_Window>() != nullptr;
        engine().Frame();
    }
    EXPECT_TRUE(sawLoseWindow);
    // The bot presses "back": the same level is built again.
    Ref<GameObject> lostCourse(GM::Instance().levelRoot());
    for (int i = 0; i < 600 && lostCourse.alive(); ++i) engine().Frame();
    EXPECT_FALSE(lostCourse.alive());
    EXPECT_NE(GM::Instance().levelRoot(), nullptr);
    EXPECT_EQ(GameData::Instance()._gameData._level, 1);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

// With adverts always ready, as `--ads ready` runs: a new player wins three levels without an
// interstitial, and after that they come no closer together than the settings' 60 s.
TEST_F(AutoplayTest, InterstitialsWaitThreeLevelsAndThenKeepTheirInterval) {
    Settings::SetAdsMode(AdsMode::Ready);
    AutoPlayer& bot = StartBot(false, 8);
    const std::string opened = "plume-script: I got InterstitialAdOpenedEvent: Your Video SceneName";
    std::vector<int> winsAtAdvert;
    std::vector<double> advertAt;
    size_t seen = 0;
    for (int i = 0; i < 8 * 60 * 120 && bot.played() < 8; ++i) {
        engine().Frame();
        const std::vector<std::string> lines = Debug::CapturedTexts();
        for (; seen < lines.size(); ++seen) {
            if (lines[seen] != opened) continue;
            winsAtAdvert.push_back(bot.won());
            advertAt.push_back(Time::realtimeSinceStartupAsDouble());
        }
    }
    ASSERT_EQ(bot.won(), 8);
    ASSERT_GE(advertAt.size(), 2u) << "eight levels take long enough for two";
    EXPECT_EQ(winsAtAdvert.front(), 4) << "the first comes with the fourth win";
    for (size_t i = 1; i < advertAt.size(); ++i) EXPECT_GE(advertAt[i] - advertAt[i - 1], 60.0) << i;
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

// Hostile saves do not stop the game: whatever the file held, the bot plays the level to its
// end, earns coins, and the record written at quit is in range.
class HostileSaveTest : public AutoplayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileSaveTest, TheBotStillPlaysALevelAndQuitsWithARecordInRange) {
    std::ofstream((dataDir() / "data.byte").string(), std::ios::binary) << GetParam();
    AutoPlayer& bot = StartBot(false, 1);
    PlayUntil(bot, 1);
    ASSERT_EQ(bot.played(), 1);
    EXPECT_EQ(bot.won(), 1);
    engine().Quit();
    const GameDataStruct written = GameDataStruct::FromJson(SaveText());
    // Coins are earned, unless the balance was already at its cap.
    if (written._money < GameDataStruct::kMaxMoney) {
        EXPECT_GT(RefHolder::Instance().levelCoin, 0);
    }
    GameDataStruct checked = written;
    const std::vector<int32_t> ids = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(checked.BringIntoRange(ids, ids).empty()) << SaveText();
    EXPECT_GE(written._level, 2);
    EXPECT_GT(written._money, 0);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, HostileSaveTest,
                         ::testing::Values("{\"_level\":0}", "{\"_level\":-40,\"_money\":-3}",
                                           "{\"_level\":2147483647,\"_money\":2147483647}", "{\"_trailId\":99}",
                                           "{\"_swordId\":99,\"weaponUnLockId\":[99,99]}",
                                           "{\"trailUnLockId\":[7,7,7],\"weaponUnLockId\":[]}", "\xEF\xBB\xBF",
                                           "{\"_level\":"));
