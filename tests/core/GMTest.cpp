/*
 * Boots the game without a window and follows runs through GM: building the saved level, starting,
 * winning or losing, the next level, restart, revive and writing the save. The tests send results
 * as EventCenter events and read the effects in GM, GameData, the scene and the pages. A test that
 * needs a certain save must write the file before Boot, which reads it. Pages and tweens advance
 * only with engine frames, so tests step the engine between an action and checks that depend on
 * them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameBoot.h"
#include "core/CallBack.h"
#include "core/EventCenter.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "core/GameLoader.h"
#include "core/RefHolder.h"
#include "gameplay/Fruit.h"
#include "level/LevelCreator.h"
#include "level/LevelPathAnimate.h"
#include "platform/content/ContentStore.h"
#include "platform/log/Debug.h"
#include "platform/scene/Camera.h"
#include "platform/tween/Tweens.h"
#include "support/EngineFixture.h"
#include "ui/UIPageManager.h"

using namespace platform;

namespace {

class GMTest : public EngineFixture {
public:
    // Builds the start scene and runs one frame, after which GM, the level and the player can be
    // used.
    void Boot() {
        // Loads finish in the next frame, as in headless runs.
        platform::ContentStore::Current().SetWorkerThreads(false);
        GameBoot::BuildStartScene();
        engine().Frame();
    }
    std::string SaveFile() const { return (dataDir() / "data.byte").string(); }

    // Records the level number each time `level_changed` is heard, and the root it saw.
    void OnLevelChanged() {
        // Level and root are read while the event is being raised, which lets a test tell whether
        // the new course already stood at that moment.
        changedLevels.push_back(GameData::Instance()._gameData._level);
        changedRoots.push_back(GameObject::Find("root"));
    }
    std::vector<int> changedLevels;
    std::vector<GameObject*> changedRoots;
};

}  // namespace

TEST_F(GMTest, StartUpBuildsTheSavedLevelReadyWithTheCameraOnThePlayer) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // Boot looks for it. Keys left out keep their default values.
    std::ofstream(SaveFile()) << R"({"_level":7,"_money":12})";
    Boot();
    GM& gm = GM::Instance();
    EXPECT_EQ(gm.gameState, GameState::ready);
    EXPECT_EQ(GameData::Instance()._gameData._level, 7);
    EXPECT_EQ(LevelCreator::Instance().maxNode, 4);
    GameObject* player = gm.player.get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(RefHolder::Instance().player.get(), player);
    EXPECT_EQ(player->transform().parent(), &gm.levelRoot()->transform());
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->transform().parent(), &player->transform());
    // No offset and no rotation of its own: the camera sees exactly from the player's place and
    // direction.
    EXPECT_EQ(cam->transform().localPosition(), Vector3::Zero());
    EXPECT_LT(Quaternion::Angle(cam->transform().localRotation(), Quaternion::Identity()), 1e-3f);
    // The start piece's path_start is the first point; the player stands 1.5 above it.
    Transform* first = LevelCreator::FindAllChild(*gm.levelRoot()->transform().GetChild(0), "path_start");
    Vector3 expected = first->position() + Vector3{0, 1.5f, 0};
    EXPECT_NEAR(Vector3::Distance(player->transform().position(), expected), 0.0f, 1e-4f);
    EXPECT_EQ(RefHolder::Instance().levelCoin, 0);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_F(GMTest, NoSaveFileStartsAtLevelOneAndWritesNothingUntilFocusIsLost) {
    Boot();
    EXPECT_EQ(GameData::Instance()._gameData._level, 1);
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    // Gaining focus must not save; only losing it does.
    engine().SetFocus(true);
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    engine().SetFocus(false);
    ASSERT_TRUE(std::filesystem::exists(SaveFile()));
    std::stringstream text;
    text << std::ifstream(SaveFile()).rdbuf();
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // test for a prefix.
    EXPECT_EQ(text.str().rfind("{\"_level\":1,", 0), 0u);
}

TEST_F(GMTest, WinThenNextLevelBuildsTheNextCourseAndAnnouncesItAfterTheBuild) {
    Boot();
    EventCenter::AddListener(EventType::level_changed, CallBack<>(this, &GMTest::OnLevelChanged));
    GM& gm = GM::Instance();
    gm.Run();
    EXPECT_EQ(gm.gameState, GameState::running);
    engine().RunFrames(10);
    // A Ref can be asked later whether its object is still alive, which a raw pointer cannot
    // answer once the build has destroyed the old course.
    Ref<GameObject> oldRoot(gm.levelRoot());
    Ref<GameObject> oldPlayer(gm.player);
    GameData::Instance()._gameData._level = 4;
    EventCenter::Broadcast(EventType::win);
    // The win raises the level at once, from 4 to 5, but the old course stays and the state
    // remains running until clickNextLevel triggers the build.
    EXPECT_EQ(GameData::Instance()._gameData._level, 5);
    EXPECT_EQ(gm.gameState, GameState::running);
    std::string analytics;
    {
        std::stringstream s;
        s << std::ifstream((dataDir() / "analytics.jsonl").string()).rdbuf();
        analytics = s.str();
    }
    EXPECT_NE(analytics.find("\"level_complete\""), std::string::npos);
    // The logged id is the level after the raise, 5 and not 4, and it is written as a string.
    EXPECT_NE(analytics.find("\"levelid\":\"5\""), std::string::npos);

    EventCenter::Broadcast(EventType::clickNextLevel);
    EXPECT_FALSE(oldRoot.alive());
    EXPECT_FALSE(oldPlayer.alive());
    EXPECT_TRUE(gm.player.alive());
    EXPECT_EQ(gm.gameState, GameState::ready);
    EXPECT_EQ(LevelCreator::Instance().maxNode, 4);  // level 5
    // Comparing the whole list also proves that the event came once only.
    ASSERT_EQ(changedLevels, std::vector<int>{5});
    EXPECT_EQ(changedRoots.front(), gm.levelRoot());  // raised after the new build
    EXPECT_EQ(Camera::main()->transform().parent(), &gm.player->transform());
}

TEST_F(GMTest, LossHaltsThePlayerAndRestartRebuildsTheSameLevel) {
    Boot();
    GM& gm = GM::Instance();
    gm.Run();
    engine().RunFor(1.0f);
    RefHolder::Instance().levelCoin = 90;
    EventCenter::Broadcast(EventType::lose);
    EXPECT_EQ(gm.gameState, GameState::running);
    Vector3 halted = gm.player->transform().position();
    engine().RunFor(1.0f);
    // Compared exactly, with no tolerance: a further second of frames must not move the player at
    // all.
    EXPECT_EQ(gm.player->transform().position(), halted);
    // The loss pauses the player's tweens but keeps them, so that a revive can carry on along the
    // path.
    EXPECT_GT(Tweens::Count(gm.player->transform()), 0);
    gm.Restart();
    EXPECT_EQ(GameData::Instance()._gameData._level, 1);
    EXPECT_EQ(RefHolder::Instance().levelCoin, 0);
    EXPECT_EQ(gm.gameState, GameState::ready);
}

TEST_F(GMTest, PlaySoundNeverFailsOutwards) {
    Boot();
    GM::Instance().PlaySound();
    EXPECT_EQ(Debug::ErrorCount(), 0);
    // With no audio source the call cannot play anything; the failure stays inside PlaySound and
    // leaves just the text "err" in the log.
    GM::Instance().audioSource = nullptr;
    GM::Instance().PlaySound();
    EXPECT_EQ(Debug::CapturedTexts().back(), "err");
}

TEST_F(GMTest, QuitWritesTheSave) {
    Boot();
    GameData::Instance()._gameData._money = 300;
    // Saving on quit needs no loss of focus beforehand.
    engine().Quit();
    std::stringstream text;
    text << std::ifstream(SaveFile()).rdbuf();
    EXPECT_NE(text.str().find("\"_money\":300"), std::string::npos);
}

// Only the first result of a run counts until the next build: a loss heard behind the win window
// (a fruit still flying when the gift burst) or a win behind the lose window opens nothing.
TEST_F(GMTest, TheFirstResultOfARunStandsUntilTheNextBuild) {
    Boot();
    GM& gm = GM::Instance();
    UIPageManager& pages = UIPageManager::instance();
    // Runs up to a second of frames so page loads finish, then tells whether the page shows.
    auto shown = [&](PageType type) {
        for (int i = 0; i < 60 && !pages.pageObject(type); ++i) engine().RunFrames(1);
        GameObject* page = pages.pageObject(type);
        return page && page->activeSelf();
    };
    gm.Run();
    // Only the first of the three events takes effect: the level goes from 1 to 2, and the second
    // win does not make it 3.
    EventCenter::Broadcast(EventType::win);
    EventCenter::Broadcast(EventType::lose);
    EventCenter::Broadcast(EventType::win);
    engine().RunFrames(5);
    EXPECT_EQ(GameData::Instance()._gameData._level, 2) << "one win";
    EXPECT_TRUE(shown(PageType::win));
    EXPECT_FALSE(shown(PageType::lose));

    pages.closePage(PageType::win, false);
    // The build clears the standing result, so in the next run the loss can be the first one.
    gm.Restart();
    gm.Run();
    EventCenter::Broadcast(EventType::lose);
    EventCenter::Broadcast(EventType::win);
    engine().RunFrames(5);
    EXPECT_EQ(GameData::Instance()._gameData._level, 2) << "the win behind the lose window is held";
    EXPECT_TRUE(shown(PageType::lose));
    EXPECT_FALSE(shown(PageType::win));

    // A revive lets the run go on; it had already reached its end, so the held win is taken.
    pages.closePage(PageType::lose, false);
    gm.ContinueRun();
    engine().RunFrames(5);
    EXPECT_EQ(GameData::Instance()._gameData._level, 3);
    EXPECT_TRUE(shown(PageType::win));
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_F(GMTest, AfterAReviveTheNextLossCountsAgain) {
    Boot();
    GM& gm = GM::Instance();
    gm.Run();
    engine().RunFor(0.5f);
    EventCenter::Broadcast(EventType::lose);
    for (int i = 0; i < 60 && !UIPageManager::instance().pageObject(PageType::lose); ++i) engine().RunFrames(1);
    UIPageManager::instance().closePage(PageType::lose, false);
    // The loss paused the tweens, and the test starts them again itself before the run goes on.
    Tweens::Play(gm.player->transform());
    gm.ContinueRun();
    engine().RunFor(0.3f);
    // Makes sure that something is moving; otherwise the count of 0 after the second loss would
    // prove nothing.
    EXPECT_GT(Tweens::CountPlaying(gm.player->transform()), 0);
    EventCenter::Broadcast(EventType::lose);
    EXPECT_EQ(Tweens::CountPlaying(gm.player->transform()), 0) << "the second loss halts the player again";
    engine().RunFrames(2);
    GameObject* page = UIPageManager::instance().pageObject(PageType::lose);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->activeSelf());
}

// Thrown fruit and cut pieces fly without a parent; a new build sweeps them away with the course,
// so a fruit left hovering cannot end the next run at the new player's breaker.
TEST_F(GMTest, ANewBuildSweepsAwayFruitFlyingOutsideTheCourse) {
    Boot();
    GM& gm = GM::Instance();
    GameObject* loose = GameLoader::Instance().LoadFruit(1);
    loose->AddComponent<Fruit>();
    // Placed near the player and given no parent, so destroying the level root alone would not
    // remove it.
    loose->transform().SetPosition(gm.player->transform().position() + Vector3{0, 0, 3});
    // Has no parent either, but no Fruit component, so its survival shows that the sweep does not
    // clear everything at the top of the scene.
    GameObject* bystander = GameObject::Create("bystander");
    Ref<GameObject> fruit(loose);
    gm.Restart();
    EXPECT_FALSE(fruit.alive());
    EXPECT_EQ(GameObject::Find("bystander"), bystander) << "other objects at the top stay";
}
