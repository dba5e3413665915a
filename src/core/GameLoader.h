#pragma once

#include <cstdint>
#include <string>

#include "core/Singleton.h"
#include "platform/render/Picture.h"
#include "platform/scene/GameObject.h"

/// Turns a table id or a fixed role into a live object: looks the id up in its table, loads the
/// asset under the row's key through ResManager and, for templates, instantiates it (no parent,
/// the template's own pose). The only place the game instantiates templates by key.
///
/// Swords, fruit and levels fall back to row 1 when the id has no row; trail icons do not. A row
/// missing after that, a missing asset or a load that yields nothing throws, naming the id or key.
class GameLoader : public Singleton<GameLoader> {
public:
    /// Key of the player template.
    static constexpr const char* kPlayerKey = "prefabs/player";
    /// Key of the level seed template (the store of course pieces).
    static constexpr const char* kLevelSeedKey = "prefabs/levelseed";

    /// A new instance of the player template.
    platform::GameObject* LoadPlayer();
    /// A new instance of the level seed template.
    platform::GameObject* LoadLevelSeed();
    /// A new instance of the sword of row `id` of the sword table (row 1 when there is none).
    platform::GameObject* LoadWeapon(int32_t id);
    /// A new instance of the fruit of row `id` of the fruit table (row 1 when there is none).
    platform::GameObject* LoadFruit(int32_t id);
    /// A new instance of the level of row `index` of the level table (row 1 when there is none).
    platform::GameObject* LoadLevel(int32_t index);
    /// Loads the template of every row of the fruit table now, so a thrower's first fruit of a
    /// kind never waits for its file. A template that does not load is left for LoadFruit to
    /// report as before.
    void LoadAllFruit();
    /// The icon picture of trail `id` as loaded, not copied; throws when the trail has no row.
    platform::Picture* LoadTrailIcon(int32_t id);

private:
    static platform::GameObject* InstantiateKey(const std::string& key);
};
