/*
 * Checks start-up as a whole: the start scene is built, ten frames run, and the tests then look at
 * what came up, in which order, and what is sent when the game quits, a run starts or a run is
 * won. The order of the services is read from the records in the analytics file. Fakes and changed
 * content have to be in place before Boot, because start-up already uses them.
 */
#include "core/Launcher.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameBoot.h"
#include "core/GM.h"
#include "core/RefHolder.h"
#include "platform/content/ContentStore.h"
#include "platform/sdk/ShortVideoBridge.h"
#include "platform/time/Time.h"
#include "services/OMSDK.h"
#include "services/Vornix.h"
#include "support/AnalyticsLines.h"
#include "support/EngineFixture.h"
#include "support/FakeAdMediation.h"
#include "support/TempContentDir.h"
#include "ui/UIPageManager.h"

using namespace platform;

namespace {

// An ad SDK that notes what the rest of start-up had done when it was started.
class StartOrderAds : public FakeAdMediation {
public:
    // Takes its notes inside the call, because by the end of Boot the analytics lines and the seed
    // both exist and no longer show the order.
    void Init(const std::string& key) override {
        FakeAdMediation::Init(key);
        analyticsLinesAtInit = AnalyticsFileLines().size();
        seedLoadedAtInit = RefHolder::Instance().levelSeedRoot.alive();
    }
    // Both start values are ones the test rejects, so it cannot pass if Init was never called.
    size_t analyticsLinesAtInit = 99;
    bool seedLoadedAtInit = true;
};

// A short-video bridge that counts the recording calls.
class CountingBridge : public ShortVideoBridge {
public:
    void Init() override {}
    void ShowInterstitial(bool) override {}
    void ShowRewardedVideo(std::function<void()>) override {}
    void StartRecord() override { ++starts; }
    void EndRecord() override { ++ends; }
    void Share(std::function<void()>) override {}
    int starts = 0;
    int ends = 0;
};

class LauncherTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().SetScreenSize(1080, 1920);
        // Keeps content loading off other threads, so that what ten frames achieve does not depend
        // on timing.
        ContentStore::Current().SetWorkerThreads(false);
    }

    void Boot() {
        GameBoot::BuildStartScene();
        // Start-up is spread over frames; the tests take it as finished after ten.
        for (int i = 0; i < 10; ++i) engine().Frame();
    }

    static bool MainPageShown() {
        GameObject* page = UIPageManager::instance().pageObject(PageType::main);
        // The page is null until it has been made, and a page whose parent is switched off does
        // not count as shown.
        return page && page->activeInHierarchy();
    }

    // The shipped content copied into a folder of the test's own, with one template changed.
    std::unique_ptr<TempContentDir> ContentWith(const std::string& templateFile,
                                                const std::function<void(nlohmann::json&)>& change) {
        // The caller has to hold on to the result while the game uses the changed content.
        auto dir = std::make_unique<TempContentDir>();
        std::filesystem::copy(ORCHARD_TEST_CONTENT_DIR, dir->root(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        const std::string path = dir->File(templateFile);
        // The reading stream is a temporary and is closed at the end of this statement, before the
        // same file is opened again for writing.
        nlohmann::json j = nlohmann::json::parse(std::ifstream(path));
        change(j);
        std::ofstream(path) << j.dump(1);
        return dir;
    }
};

}  // namespace

TEST_F(LauncherTest, AdsStartFirstThenAnalyticsThenTheSocialNetworkThenTheGame) {
    auto ads = std::make_unique<StartOrderAds>();
    // Taken before the move: OMSDK owns the fake from then on, and the test just looks at it.
    StartOrderAds& fake = *ads;
    OMSDK::Instance().UseMediation(std::move(ads));
    Boot();
    ASSERT_EQ(fake.initKeys.size(), 1u);
    EXPECT_EQ(fake.analyticsLinesAtInit, 0u) << "nothing was recorded before the ad SDK started";
    EXPECT_FALSE(fake.seedLoadedAtInit);
    std::vector<std::string> sdks;
    for (const nlohmann::json& r : AnalyticsFileRecords()) sdks.push_back(r["sdk"].get<std::string>() + " " + r["call"].get<std::string>());
    // Stops the test before the indexing below if records are missing. Later records from the game
    // itself are allowed.
    ASSERT_GE(sdks.size(), 2u);
    EXPECT_EQ(sdks[0], "analytics start");
    EXPECT_EQ(sdks[1], "social init");
    EXPECT_TRUE(RefHolder::Instance().levelSeedRoot.alive());
    EXPECT_TRUE(MainPageShown());
}

// The main page is asked for before the course is built, so a course that cannot be built still
// leaves the player a main page (the failure is in the log).
TEST_F(LauncherTest, TheMainPageOpensEvenWhenTheCourseCannotBeBuilt) {
    auto content = ContentWith("assets/prefabs/levelseed.json", [](nlohmann::json& seed) {
        auto& children = seed["children"];
        for (auto it = children.begin(); it != children.end(); ++it) {
            if ((*it)["name"] == "endNode") {
                // Erasing invalidates the iterator, so the loop has to end here.
                children.erase(it);
                break;
            }
        }
    });
    Boot();
    // Proves that building the course did fail; otherwise the check on the main page would show
    // nothing.
    EXPECT_GT(Debug::ErrorCount(), 0);
    EXPECT_TRUE(MainPageShown());
}

TEST_F(LauncherTest, ThePlayerIsBuiltAtUnitScaleWhateverTheTemplateSays) {
    // A scale of 2 in the template makes sure that the unit scale comes from start-up and not from
    // the file.
    auto content = ContentWith("assets/prefabs/player.json",
                               [](nlohmann::json& player) { player["transform"]["scale"] = {2, 2, 2}; });
    Boot();
    ASSERT_TRUE(GM::Instance().player.alive());
    EXPECT_EQ(GM::Instance().player->transform().localScale(), Vector3::One());
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_F(LauncherTest, QuittingSendsOneTimeEventWithTheGameTime) {
    Boot();
    engine().RunFor(1.5f);
    char expected[32];
    // Formatted before Quit, from the time of the last frame, with up to seven significant digits,
    // so 1.5 becomes "1.5".
    std::snprintf(expected, sizeof expected, "%.7g", static_cast<double>(Time::time()));
    engine().Quit();
    std::vector<nlohmann::json> times;
    for (const nlohmann::json& r : AnalyticsFileRecords())
        if (r["event"] == "time") times.push_back(r);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0]["sdk"], "attribution");
    EXPECT_EQ(times[0]["params"], nlohmann::json({{"levelid", expected}}));
    // Shows that the clock ran; without this, an event sent at time 0 would match as well.
    EXPECT_GT(Time::time(), 1.4f);
}

TEST_F(LauncherTest, TheRunStartsTheRecordingAndTheWinEndsIt) {
    auto bridge = std::make_unique<CountingBridge>();
    CountingBridge& counts = *bridge;
    Vornix::Instance().UseBridge(std::move(bridge));
    Boot();
    EXPECT_EQ(counts.starts, 0);
    GM::Instance().Run();
    EXPECT_EQ(counts.starts, 1);
    EXPECT_EQ(counts.ends, 0);
    // The win is broadcast directly, so no course has to be played to its end.
    EventCenter::Broadcast(EventType::win);
    EXPECT_EQ(counts.starts, 1);
    EXPECT_EQ(counts.ends, 1);
}
