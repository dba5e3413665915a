/*
 * Loads the shipped tables through their managers and checks the rows against the rules the game
 * relies on. The fixture points the content path at the real folder, starts an engine and resets
 * the managers, so that the first instance() call in a test reads the files afresh. One test
 * proves that ids run from 1 without gaps; the other walks the rows by id and checks paths, names,
 * colours and energy needs.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>

#include "data/FruitDataMgr.h"
#include "data/LevelDataMgr.h"
#include "data/TrailDataMgr.h"
#include "data/UserInfoMgr.h"
#include "data/WeaponDataMgr.h"
#include "platform/app/Application.h"
#include "platform/scene/Engine.h"

using platform::Application;

namespace {

// Loads the tables the game ships, from content/resources.
class ContentTablesTest : public ::testing::Test {
protected:
    // The content path is set before any manager is asked for, because the first request reads its
    // table from there. The old path is kept for TearDown.
    void SetUp() override {
        oldContent_ = Application::contentPath();
        Application::SetContentPath(ORCHARD_TEST_CONTENT_DIR);
        engine_ = std::make_unique<platform::Engine>();
        Reset();
    }
    // Managers are reset while the engine still exists, then the engine goes, and the old content
    // path returns for later tests.
    void TearDown() override {
        Reset();
        engine_.reset();
        Application::SetContentPath(oldContent_);
    }
    static void Reset() {
        FruitDataMgr::ResetForTests();
        LevelDataMgr::ResetForTests();
        TrailDataMgr::ResetForTests();
        UserInfoMgr::ResetForTests();
        WeaponDataMgr::ResetForTests();
    }

    std::string oldContent_;
    std::unique_ptr<platform::Engine> engine_;
};

// Every id 1..N has a row, where N is the row count: the game draws and walks ids that way.
template <typename Mgr>
void ExpectIdsWithoutGaps(const Mgr& mgr, const char* table) {
    // A failed ASSERT leaves only this helper, so the caller still goes on to the next table.
    ASSERT_TRUE(mgr.isInit) << table;
    // With N rows and each id from 1 to N found, no other id can be present. Rows 1, 2 and 4 give
    // N = 3 and fail at id 3.
    for (int id = 1; id <= static_cast<int>(mgr.idDataDic.size()); ++id) {
        const auto* row = mgr.GetDataById(id);
        ASSERT_NE(row, nullptr) << table << " has no row " << id;
        EXPECT_EQ(row->Id(), id) << table;
    }
}

bool IsHexColour(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    // The cast matters: std::isxdigit is undefined for negative values, which a plain char may
    // hold for non-ASCII bytes.
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// One colour or a gradient: "#RRGGBB" words separated by single spaces.
bool IsHexColourList(const std::string& s) {
    size_t start = 0;
    while (true) {
        const size_t end = s.find(' ', start);
        // For "#FF0000 #00FF00" the first space is at 7, so the words start at 0 and 8. On the
        // last word end is npos and substr cuts the huge length down to what is left. An empty
        // string, a doubled space or a trailing space gives an empty word and is refused.
        if (!IsHexColour(s.substr(start, end - start))) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// compare stops at the end of a shorter s, which then simply counts as different.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

TEST_F(ContentTablesTest, EveryTableLoadsWithIdsOneToN) {
    ExpectIdsWithoutGaps(FruitDataMgr::instance(), "FruitData");
    ExpectIdsWithoutGaps(LevelDataMgr::instance(), "LevelData");
    ExpectIdsWithoutGaps(TrailDataMgr::instance(), "TrailData");
    ExpectIdsWithoutGaps(UserInfoMgr::instance(), "UserInfo");
    ExpectIdsWithoutGaps(WeaponDataMgr::instance(), "WeaponData");
    EXPECT_GE(FruitDataMgr::instance().idDataDic.size(), 5u);
    EXPECT_EQ(WeaponDataMgr::instance().idDataDic.size(), 6u);
    EXPECT_EQ(TrailDataMgr::instance().idDataDic.size(), 6u);
    EXPECT_GE(LevelDataMgr::instance().idDataDic.size(), 1u);
}

TEST_F(ContentTablesTest, RowsHoldUsableKeysNamesAndColours) {
    const FruitDataMgr& fruit = FruitDataMgr::instance();
    std::set<std::string> fruitPaths;
    for (int id = 1; id <= static_cast<int>(fruit.idDataDic.size()); ++id) {
        const FruitDataBean* row = fruit.GetDataById(id);
        EXPECT_TRUE(StartsWith(row->Path(), "prefabs/fruit/")) << row->Path();
        // insert reports false in second when the path was there already, so two fruits cannot
        // share a prefab.
        EXPECT_TRUE(fruitPaths.insert(row->Path()).second) << "fruit " << id << " repeats " << row->Path();
        EXPECT_FALSE(row->DisplayName().empty());
        EXPECT_TRUE(IsHexColour(row->SkinColor())) << row->SkinColor();
        EXPECT_TRUE(IsHexColour(row->FleshColor())) << row->FleshColor();
    }

    const WeaponDataMgr& swords = WeaponDataMgr::instance();
    for (int id = 1; id <= 6; ++id) {
        EXPECT_EQ(swords.GetDataById(id)->Path(), "prefabs/weapon/sword" + std::to_string(id));
        EXPECT_FALSE(swords.GetDataById(id)->Icon_path().empty());
    }

    const TrailDataMgr& trails = TrailDataMgr::instance();
    std::set<std::string> trailNames;
    int previousNeed = 0;
    for (int id = 1; id <= static_cast<int>(trails.idDataDic.size()); ++id) {
        const TrailDataBean* row = trails.GetDataById(id);
        EXPECT_TRUE(StartsWith(row->Name(), "trail_")) << row->Name();
        EXPECT_EQ(row->Name().find('/'), std::string::npos) << "a child-object name, not a path";
        EXPECT_TRUE(trailNames.insert(row->Name()).second) << row->Name();
        // The icon number must equal the row id, so reordering trails means renaming icons too.
        EXPECT_EQ(row->IconPath(), "icons/trail" + std::to_string(id));
        // A win gives 100 energy: every trail needs a positive amount, and later ones need no less.
        EXPECT_GT(row->NeedEnergy(), 0) << "trail " << id;
        // Equal needs are allowed: 100, 100, 300 passes, while 100, 300, 200 fails at trail 3.
        EXPECT_GE(row->NeedEnergy(), previousNeed) << "trail " << id;
        previousNeed = row->NeedEnergy();
        EXPECT_TRUE(IsHexColourList(row->Color())) << row->Color();
    }

    const LevelDataMgr& levels = LevelDataMgr::instance();
    EXPECT_EQ(levels.GetDataById(1)->Name(), "prefabs/level/level1");
}
