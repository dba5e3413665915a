#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The player's whole progress: level, coins, equipped and unlocked swords and trails, trail
/// energy. Kept in memory by GameData and stored as one compact JSON object; the field order here
/// is the order of the keys in the save file.
class GameDataStruct {
public:
    /// Number of the level to play.
    int32_t _level = 1;
    /// Equipped sword, an id of the sword table.
    int32_t _swordId = 1;
    /// Stored and loaded with the rest; nothing reads or changes it.
    int32_t _particleId = 1;
    /// Equipped sword trail, an id of the trail table.
    int32_t _trailId = 1;
    /// Coin balance.
    int32_t _money = 0;
    /// Trail energy collected towards the next locked trail.
    float energy = 0.0f;
    /// Unlocked trail ids, in order of unlocking.
    std::vector<int32_t> trailUnLockId{1};
    /// Unlocked sword ids, in order of unlocking.
    std::vector<int32_t> weaponUnLockId{1};

    /// Largest level a record holds: the level's seed (level × 100) and the next level number
    /// stay inside 32 bits.
    static constexpr int32_t kMaxLevel = 1'000'000;
    /// Largest coin balance: any reward added to it stays inside 32 bits.
    static constexpr int32_t kMaxMoney = 1'000'000'000;

    /// Adds coins (takes them when `coins` is negative); the balance stays in 0..kMaxMoney.
    void AddMoney(int64_t coins);
    /// Moves on to the next level; the last level, kMaxLevel, is played again and again.
    void NextLevel();
    /// Brings every field into range and returns one warning line per field it changed, naming
    /// the field, the bad value and the value used: the level into 1..kMaxLevel, the coins into
    /// 0..kMaxMoney; an equipped sword or trail without a row in `swordIds` / `trailIds` becomes
    /// the first unlocked one that has a row (else the smallest id); unlock lists keep ids with a
    /// row, once each, in order, and always hold the equipped id. Empty id lists mean the
    /// tables are not known yet: ids are then only made unique and the equipped ones added. A
    /// record already in range is left exactly as it is.
    std::vector<std::string> BringIntoRange(const std::vector<int32_t>& swordIds, const std::vector<int32_t>& trailIds);

    /// The record as compact JSON, keys in field order; `energy` in the shortest form that reads
    /// back to the same float (0, 300, 12.5). A non-finite energy, which JSON cannot hold, is
    /// written as 0.
    std::string ToJson() const;

    /// A record read from JSON text: construction values, then every field whose key is present.
    /// Unknown keys are skipped and text after the top-level object is ignored. Throws
    /// std::invalid_argument when the text is not a JSON object or a field has the wrong type
    /// (an integer field must hold a 32-bit integer, `energy` a number within float range, the
    /// lists arrays of 32-bit integers).
    static GameDataStruct FromJson(const std::string& text);

    /// Field-by-field equality.
    bool operator==(const GameDataStruct& other) const = default;
};
