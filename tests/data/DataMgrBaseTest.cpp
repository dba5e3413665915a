/*
 * Covers the life of a table manager: it is made and loaded on the first instance() call, kept for
 * later calls, found again if it already sits in the scene, and rebuilt after a reset or a
 * destruction. Each test writes its own small table into a private content folder before asking
 * for the manager, since that first request is what reads the file. Several tests then rewrite the
 * file to tell a kept table from one read again. The failure tests show that a broken load throws
 * once and leaves the manager in place.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data/DataTableError.h"
#include "data/FruitDataMgr.h"
#include "data/UserInfoMgr.h"
#include "platform/app/Application.h"
#include "platform/log/Debug.h"
#include "platform/scene/Engine.h"

using ExcelParser::DataTableError;
using platform::Application;

namespace {

// A content folder of its own, with fresh table managers on both sides of each test.
class DataMgrBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldContent_ = Application::contentPath();
        // Process id and test name together keep parallel runs and neighbouring tests out of each
        // other's folders.
        root_ = std::filesystem::path(::testing::TempDir()) /
                ("orchard-tables-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left behind.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "resources");
        Application::SetContentPath(root_.string());
        engine_ = std::make_unique<platform::Engine>();
        FruitDataMgr::ResetForTests();
        UserInfoMgr::ResetForTests();
        platform::Debug::ClearCapture();
    }
    // The managers live on scene objects, so they are reset before the engine goes. The folder is
    // deleted last, once the content path no longer points to it.
    void TearDown() override {
        FruitDataMgr::ResetForTests();
        UserInfoMgr::ResetForTests();
        engine_.reset();
        Application::SetContentPath(oldContent_);
        std::filesystem::remove_all(root_);
    }
    // Writes the three header lines (flags, types, names) and then the given rows, replacing the
    // earlier file. The temporary stream closes at the end of the statement, so the text is on
    // disk before the next request. Binary mode keeps the line feeds as written.
    void WriteFruit(const std::string& rows) {
        std::ofstream(root_ / "resources" / "FruitData.txt", std::ios::binary) << "1\t1\nint\tstring\nid\tpath\n" << rows;
    }

    std::string oldContent_;
    std::filesystem::path root_;
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace

TEST_F(DataMgrBaseTest, InstanceIsMadeAndLoadedOnceFromTheResource) {
    WriteFruit("1\tprefabs/fruit/apple\n2\tprefabs/fruit/pear\n");
    FruitDataMgr& first = FruitDataMgr::instance();
    EXPECT_TRUE(first.isInit);
    ASSERT_EQ(first.idDataDic.size(), 2u);
    EXPECT_EQ(first.GetDataById(2)->Path(), "prefabs/fruit/pear");

    WriteFruit("1\tprefabs/fruit/changed\n");
    FruitDataMgr& second = FruitDataMgr::instance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.idDataDic.size(), 2u) << "the text is read once";
    // The file now says "changed", so a second read would show up in the path of row 1.
    second.InitData();
    EXPECT_EQ(second.GetDataById(1)->Path(), "prefabs/fruit/apple") << "InitData after a load does nothing";
}

TEST_F(DataMgrBaseTest, MissingResourceFailsTheFirstRequestOnly) {
    try {
        FruitDataMgr::instance();
        // Reached only if nothing was thrown; without it a silent load would pass the test.
        ADD_FAILURE() << "loaded a table that does not exist";
    } catch (const DataTableError& e) {
        EXPECT_NE(std::string(e.what()).find("\"FruitData\""), std::string::npos) << e.what();
    }
    // The manager outlives its failed load. Later calls return it without throwing, so callers
    // must look at isInit or expect null rows.
    FruitDataMgr& later = FruitDataMgr::instance();
    EXPECT_FALSE(later.isInit);
    EXPECT_TRUE(later.idDataDic.empty());
    EXPECT_EQ(later.GetDataById(1), nullptr);
}

TEST_F(DataMgrBaseTest, FailedLoadKeepsTheRowsBeforeTheFaultForLaterRequests) {
    // The third row repeats key 2 and stops the load: apple and pear stay, the repeat does not
    // replace pear, and lemon is not reached.
    WriteFruit("1\tprefabs/fruit/apple\n2\tprefabs/fruit/pear\n2\tprefabs/fruit/again\n3\tprefabs/fruit/lemon\n");
    EXPECT_THROW(FruitDataMgr::instance(), DataTableError);
    FruitDataMgr& later = FruitDataMgr::instance();
    EXPECT_FALSE(later.isInit);
    EXPECT_EQ(later.idDataDic.size(), 2u);
    ASSERT_NE(later.GetDataById(2), nullptr);
    EXPECT_EQ(later.GetDataById(2)->Path(), "prefabs/fruit/pear");
    EXPECT_EQ(later.GetDataById(3), nullptr);
}

TEST_F(DataMgrBaseTest, ResetGivesAFreshManagerThatLoadsAgain) {
    WriteFruit("1\tprefabs/fruit/apple\n");
    EXPECT_EQ(FruitDataMgr::instance().idDataDic.size(), 1u);
    WriteFruit("1\tprefabs/fruit/apple\n2\tprefabs/fruit/pear\n");
    // The file alone changes nothing; it is the reset that makes the next request read two rows
    // instead of one.
    FruitDataMgr::ResetForTests();
    EXPECT_EQ(FruitDataMgr::instance().idDataDic.size(), 2u);
}

TEST_F(DataMgrBaseTest, UserInfoTestWritesItsLine) {
    // The type line is left blank here, and the table still loads.
    std::ofstream(root_ / "resources" / "UserInfo.txt") << "1\t1\t1\n\nid\tname\tsex\n1\tPlayer\t0\n";
    const UserInfoMgr& users = UserInfoMgr::instance();
    EXPECT_EQ(users.GetDataById(1)->Name(), "Player");
    users.Test();
    ASSERT_FALSE(platform::Debug::CapturedTexts().empty());
    // Only the last captured line is compared, so lines logged earlier do not matter.
    EXPECT_EQ(platform::Debug::CapturedTexts().back(), "111");
}

TEST_F(DataMgrBaseTest, ManagerLivesOnASceneObjectNamedLikeItsClassThatSurvivesSceneLoads) {
    WriteFruit("1\tprefabs/fruit/apple\n");
    FruitDataMgr& mgr = FruitDataMgr::instance();
    EXPECT_EQ(mgr.gameObject().name(), "FruitDataMgr");
    EXPECT_TRUE(mgr.gameObject().isInScene());
    // Without this mark a scene load would take the manager and its rows away.
    EXPECT_TRUE(mgr.gameObject().dontDestroyOnLoad());
    EXPECT_EQ(platform::GameObject::FindObjectsOfType<FruitDataMgr>().size(), 1u);
}

TEST_F(DataMgrBaseTest, AManagerAlreadyInTheSceneIsTakenAndLoaded) {
    WriteFruit("1\tprefabs/fruit/apple\n");
    platform::GameObject* placed = platform::GameObject::Create("tables");
    // Adding the component by hand loads the table at once, before instance() has been called. The
    // later request must find this component and not make a second one.
    FruitDataMgr* own = placed->AddComponent<FruitDataMgr>();
    ASSERT_TRUE(own->isInit) << "its creation hook loads the table";
    EXPECT_EQ(&FruitDataMgr::instance(), own);
    EXPECT_EQ(platform::GameObject::FindObjectsOfType<FruitDataMgr>().size(), 1u);
}

TEST_F(DataMgrBaseTest, DestroyedManagerIsMadeAgainOnTheNextRequest) {
    WriteFruit("1\tprefabs/fruit/apple\n");
    // Held as a Ref because the manager is about to be destroyed: alive() can still be asked
    // afterwards, while a plain reference would dangle.
    platform::Ref<FruitDataMgr> first(&FruitDataMgr::instance());
    // Destroys the object that carries the manager, without ResetForTests, so the next request has
    // to notice by itself that its instance is gone.
    platform::Object::DestroyImmediate(&first->gameObject());
    WriteFruit("1\tprefabs/fruit/apple\n2\tprefabs/fruit/pear\n");
    FruitDataMgr& second = FruitDataMgr::instance();
    EXPECT_FALSE(first.alive());
    EXPECT_EQ(second.idDataDic.size(), 2u);
}

// The creation hook's failure goes to the caller as it was met, not to the log, and the table is
// not read a second time (a second read would trip over the rows the first left behind).
TEST_F(DataMgrBaseTest, FailureInTheCreationHookReachesTheCallerUnchanged) {
    WriteFruit("1\tprefabs/fruit/apple\n2\tprefabs/fruit/pear\n2\tprefabs/fruit/again\n");
    try {
        FruitDataMgr::instance();
        ADD_FAILURE() << "loaded a table with a repeated key";
    } catch (const DataTableError& e) {
        EXPECT_NE(std::string(e.what()).find("duplicate key 2"), std::string::npos) << e.what();
    }
    EXPECT_EQ(platform::Debug::ErrorCount(), 0);
    // The second request does not throw, and it sees the two rows read before the repeated key.
    EXPECT_EQ(FruitDataMgr::instance().idDataDic.size(), 2u);
}
