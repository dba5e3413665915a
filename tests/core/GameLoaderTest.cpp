/*
 * Checks that GameLoader turns ids and fixed keys into new scene objects, and trail ids into a
 * shared picture. A load by id goes from the id to a row of a data table, from the row to a
 * content key, and from the key to a template that is copied into the scene. Tests use the shipped
 * content unless they make a TempContentDir, which then supplies the tables and templates written
 * into it. Game components have to be registered before the first template is loaded, which the
 * fixture sees to.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/GameComponents.h"
#include "core/GameLoader.h"
#include "data/FruitDataMgr.h"
#include "data/LevelDataMgr.h"
#include "data/ResManager.h"
#include "data/TrailDataMgr.h"
#include "data/WeaponDataMgr.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentStore.h"
#include "support/EngineFixture.h"
#include "support/TempContentDir.h"

using namespace platform;

namespace {

// The game's templates name game components, which the game registers at start-up.
class GameLoaderTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameComponents(ComponentRegistry::Instance());
    }
};

// A template's name as its instance carries it.
std::string CloneOf(const std::string& key) { return key.substr(key.rfind('/') + 1) + "(Clone)"; }

}  // namespace

// Ids with no row fall back to row 1; the copy is a fresh scene root with the template's pose.
TEST_F(GameLoaderTest, SwordsFruitAndLevelsWithoutARowFallBackToRowOne) {
    // One kind of loadable thing: how to load it by id, and how to find the content key its row
    // gives, so that a single loop can check all three kinds.
    struct Case {
        const char* what;
        std::function<GameObject*(int32_t)> load;
        std::function<std::string(int32_t)> keyOf;
    };
    // Sword and fruit rows give their key as Path(), level rows as Name().
    const Case cases[] = {
        {"sword", [](int32_t id) { return GameLoader::Instance().LoadWeapon(id); },
         [](int32_t id) { return WeaponDataMgr::instance().GetDataById(id)->Path(); }},
        {"fruit", [](int32_t id) { return GameLoader::Instance().LoadFruit(id); },
         [](int32_t id) { return FruitDataMgr::instance().GetDataById(id)->Path(); }},
        {"level", [](int32_t id) { return GameLoader::Instance().LoadLevel(id); },
         [](int32_t id) { return LevelDataMgr::instance().GetDataById(id)->Name(); }},
    };
    for (const Case& c : cases) {
        // Two ids below the first row and one far past the last.
        for (int32_t id : {0, -3, 999}) {
            GameObject* go = c.load(id);
            ASSERT_NE(go, nullptr) << c.what << " " << id;
            // The name shows which template was copied: a key ending in "/gone" would give
            // "gone(Clone)". A key without a slash is used whole, because npos + 1 wraps round to
            // 0.
            EXPECT_EQ(go->name(), CloneOf(c.keyOf(1))) << c.what << " " << id;
            EXPECT_TRUE(go->isInScene());
            EXPECT_EQ(go->transform().parent(), nullptr);
            EXPECT_NE(go, ContentStore::Current().LoadTemplate(c.keyOf(1))) << "an instance, not the template";
        }
        // Rules out a loader that answers every id with row 1.
        EXPECT_EQ(c.load(2)->name(), CloneOf(c.keyOf(2))) << c.what << ": an id with a row loads its own template";
    }
}

TEST_F(GameLoaderTest, EachPlayerIsANewInstanceWithASwordPivot) {
    GameObject* a = GameLoader::Instance().LoadPlayer();
    GameObject* b = GameLoader::Instance().LoadPlayer();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "player(Clone)");
    for (GameObject* p : {a, b}) {
        Transform* pivot = p->transform().Find("swordPlace");
        ASSERT_NE(pivot, nullptr);
        EXPECT_EQ(pivot->parent(), &p->transform()) << "a direct child";
    }
    // The copies must not share a child, or a change to one player's pivot would move the other's
    // too.
    EXPECT_NE(a->transform().Find("swordPlace"), b->transform().Find("swordPlace"));
}

TEST_F(GameLoaderTest, TrailIconIsThePictureAsLoadedAndMakesNoObject) {
    // Uses the table once before counting, so that anything its first use creates is already in
    // the number below.
    TrailDataMgr::instance();
    const size_t objects = engine().objectCount();
    Picture* icon = GameLoader::Instance().LoadTrailIcon(3);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon, ContentStore::Current().LoadPicture(TrailDataMgr::instance().GetDataById(3)->IconPath()));
    EXPECT_GT(icon->width, 0);
    // Asking again gives the same pointer: callers share the stored picture and do not get a copy
    // of their own.
    EXPECT_EQ(GameLoader::Instance().LoadTrailIcon(3), icon);
    EXPECT_EQ(engine().objectCount(), objects);
}

TEST_F(GameLoaderTest, TrailIconHasNoFallback) {
    // Unlike swords, fruit and levels, an unknown trail id is an error, and the message has to
    // name the row that was asked for.
    for (int32_t id : {0, 7, -1}) {
        try {
            GameLoader::Instance().LoadTrailIcon(id);
            ADD_FAILURE() << "trail " << id << " loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("row " + std::to_string(id)), std::string::npos) << e.what();
        }
    }
}

TEST_F(GameLoaderTest, LevelSeedLoadsFromItsFixedKey) {
    TempContentDir content;
    EXPECT_THROW(GameLoader::Instance().LoadLevelSeed(), ContentError) << "no seed template yet";
    // The failed load above must not be remembered: once the file exists, the same call succeeds.
    content.Write("assets/prefabs/levelseed.json", R"({"name": "levelseed", "active": false, "children": [{"name": "piece"}]})");
    GameObject* seed = GameLoader::Instance().LoadLevelSeed();
    EXPECT_EQ(seed->name(), "levelseed(Clone)");
    EXPECT_FALSE(seed->activeSelf()) << "the start-up switches it on";
    EXPECT_NE(seed->transform().Find("piece"), nullptr);
}

TEST_F(GameLoaderTest, MissingAssetsAndMissingRowsNameWhatIsMissing) {
    TempContentDir content;
    // The sole sword row is 2, so id 5 misses and the fallback to row 1 misses as well; the
    // message has to name both.
    content.Write("resources/WeaponData.txt", "1\t1\nint\tstring\nid\tpath\n2\tprefabs/weapon/gone\n");
    // Here the row exists but its template does not, so the failure comes one step later, as a
    // ContentError that names the file.
    content.Write("resources/FruitData.txt", "1\t1\nint\tstring\nid\tpath\n1\tprefabs/fruit/gone\n");
    try {
        GameLoader::Instance().LoadWeapon(5);
        ADD_FAILURE() << "a sword without row 5 or row 1 loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no row 5 and no row 1"), std::string::npos) << e.what();
    }
    try {
        GameLoader::Instance().LoadFruit(1);
        ADD_FAILURE() << "a fruit without a template loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find(content.File("assets/prefabs/fruit/gone.json")), std::string::npos)
            << e.what();
    }
    // With this load type the load yields nothing, so LoadPlayer has to throw and name the key
    // rather than copy a null template.
    ResManager::Instance().SetLoadTypeForTests(LoadType::Database);
    try {
        GameLoader::Instance().LoadPlayer();
        ADD_FAILURE() << "a load that yielded nothing was instantiated";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"prefabs/player\""), std::string::npos) << e.what();
    }
}

// The shipped templates keep the contract the game relies on.
TEST_F(GameLoaderTest, ShippedSwordsAndFruitCarryTheirTagsAndChildren) {
    const TrailDataMgr& trails = TrailDataMgr::instance();
    // Ids are taken to run from 1 to the number of rows without gaps, here and in the loops below.
    for (int32_t id = 1; id <= static_cast<int32_t>(WeaponDataMgr::instance().idDataDic.size()); ++id) {
        GameObject* sword = GameLoader::Instance().LoadWeapon(id);
        EXPECT_EQ(sword->tag(), "sword") << id;
        // The count and the search by name work together: each trail has its variant under the
        // sword, and an extra child would break the count.
        ASSERT_EQ(sword->transform().childCount(), static_cast<int>(trails.idDataDic.size())) << id;
        for (int32_t t = 1; t <= static_cast<int32_t>(trails.idDataDic.size()); ++t) {
            Transform* variant = sword->transform().Find(trails.GetDataById(t)->Name());
            ASSERT_NE(variant, nullptr) << "sword " << id << " lacks " << trails.GetDataById(t)->Name();
            EXPECT_EQ(variant->parent(), &sword->transform());
        }
    }
    for (int32_t id = 1; id <= static_cast<int32_t>(FruitDataMgr::instance().idDataDic.size()); ++id) {
        GameObject* fruit = GameLoader::Instance().LoadFruit(id);
        EXPECT_EQ(fruit->tag(), "fruit") << id;
        EXPECT_NE(fruit->transform().Find("cutEffect"), nullptr) << id;
    }
    for (int32_t id = 1; id <= static_cast<int32_t>(LevelDataMgr::instance().idDataDic.size()); ++id)
        EXPECT_NE(GameLoader::Instance().LoadLevel(id), nullptr) << id;
}

// Loading every fruit ahead leaves each row's template loaded, and a fruit whose file is missing
// is skipped quietly and still fails when a thrower asks for it.
TEST_F(GameLoaderTest, AllFruitLoadsAheadAndAMissingOneStillFailsWhenAskedFor) {
    const size_t objects = engine().objectCount();
    GameLoader::Instance().LoadAllFruit();
    const FruitDataMgr& fruit = FruitDataMgr::instance();
    // With a single row, loading all fruit could not be told from loading one.
    ASSERT_GT(fruit.idDataDic.size(), 1u);
    for (int32_t id = 1; id <= static_cast<int32_t>(fruit.idDataDic.size()); ++id)
        EXPECT_TRUE(ContentStore::Current().IsLoaded<GameObject>(fruit.GetDataById(id)->Path())) << id;
    // The objects that loading ahead created for the templates. LoadFruit then has to raise the
    // count further, since it adds a copy and does not hand out the template.
    const size_t templates = engine().objectCount() - objects;
    GameLoader::Instance().LoadFruit(1);
    EXPECT_GT(engine().objectCount(), objects + templates) << "only the copy is new";
    EXPECT_EQ(ContentStore::Current().IsLoaded<GameObject>(fruit.GetDataById(1)->Path()), true);
}

TEST_F(GameLoaderTest, AFruitThatDoesNotLoadAheadStillFailsWhenAskedFor) {
    TempContentDir content;
    content.Write("resources/FruitData.txt", "1\t1\nint\tstring\nid\tpath\n1\tprefabs/fruit/gone\n");
    // The skipped fruit must not leave an empty entry behind that LoadFruit would take for a
    // loaded template.
    EXPECT_NO_THROW(GameLoader::Instance().LoadAllFruit());
    EXPECT_THROW(GameLoader::Instance().LoadFruit(1), ContentError);
}
