/*
 * Turns table ids and fixed keys into instantiated templates or loaded pictures. Every template
 * loader ends in InstantiateKey, which asks ResManager for the asset and instantiates it; the
 * sword, fruit and level loaders first go through RowOrFirst for the row whose path or name serves
 * as the key. A missing row or asset throws std::runtime_error, except in LoadAllFruit, which
 * swallows it for each id and goes on.
 */
#include "core/GameLoader.h"

#include <stdexcept>

#include "data/FruitDataMgr.h"
#include "data/LevelDataMgr.h"
#include "data/ResManager.h"
#include "data/TrailDataMgr.h"
#include "data/WeaponDataMgr.h"

namespace {

// The row of `id`, else row 1; throws naming the table when neither exists.
template <typename Mgr>
auto RowOrFirst(int32_t id, const char* table) {
    const Mgr& mgr = Mgr::instance();
    auto row = mgr.GetDataById(id);
    if (!row) row = mgr.GetDataById(1);
    if (!row)
        throw std::runtime_error(std::string("GameLoader: the ") + table + " table has no row " + std::to_string(id) +
                                 " and no row 1 to fall back to");
    return row;
}

}  // namespace

platform::GameObject* GameLoader::InstantiateKey(const std::string& key) {
    platform::GameObject* asset = ResManager::Instance().LoadAsset<platform::GameObject>(key);
    if (!asset) throw std::runtime_error("GameLoader: no template was loaded for key \"" + key + "\"");
    return platform::Instantiate(*asset);
}

platform::GameObject* GameLoader::LoadPlayer() { return InstantiateKey(kPlayerKey); }

platform::GameObject* GameLoader::LoadLevelSeed() { return InstantiateKey(kLevelSeedKey); }

platform::GameObject* GameLoader::LoadWeapon(int32_t id) {
    return InstantiateKey(RowOrFirst<WeaponDataMgr>(id, "sword")->Path());
}

platform::GameObject* GameLoader::LoadFruit(int32_t id) {
    return InstantiateKey(RowOrFirst<FruitDataMgr>(id, "fruit")->Path());
}

void GameLoader::LoadAllFruit() {
    // Fetched outside the try, so a failure to get the table itself reaches the caller.
    const FruitDataMgr& fruit = FruitDataMgr::instance();
    // The row count stands in for the highest id, which needs ids numbered from 1 without gaps.
    // With rows 1, 2 and 5 the loop asks for 1, 2 and 3: id 3 falls back to row 1, and row 5 is
    // not preloaded.
    const int32_t rows = static_cast<int32_t>(fruit.idDataDic.size());
    for (int32_t id = 1; id <= rows; ++id) {
        try {
            ResManager::Instance().LoadAsset<platform::GameObject>(RowOrFirst<FruitDataMgr>(id, "fruit")->Path());
        } catch (const std::exception&) {
            // Reported by LoadFruit when a thrower asks for it.
        }
    }
}

platform::GameObject* GameLoader::LoadLevel(int32_t index) {
    return InstantiateKey(RowOrFirst<LevelDataMgr>(index, "level")->Name());
}

platform::Picture* GameLoader::LoadTrailIcon(int32_t id) {
    const TrailDataBean* row = TrailDataMgr::instance().GetDataById(id);
    if (!row) throw std::runtime_error("GameLoader: the trail table has no row " + std::to_string(id));
    platform::Picture* icon = ResManager::Instance().LoadAsset<platform::Picture>(row->IconPath());
    if (!icon) throw std::runtime_error("GameLoader: no picture was loaded for key \"" + row->IconPath() + "\"");
    return icon;
}
