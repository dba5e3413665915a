/*
 * Turns the progress record into JSON text and back, and repairs values that do not fit the game.
 * FromJson checks type and numeric width only and reports every bad field as
 * std::invalid_argument, which GameData::LoadGameData takes as a damaged file. Game limits are
 * applied afterwards by BringIntoRange, which changes the record in place and returns one warning
 * per changed field. It runs first with empty id lists after a load, then from GM::Init with the
 * ids of the sword and trail tables; an empty list means there is no table to check against.
 */
#include "core/GameDataStruct.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include <nlohmann/json.hpp>

namespace {

// The shortest decimal text that reads back as exactly `v`. Whole values are written without a
// fraction or exponent ("300", not "3e+02"), as the save file has always held them.
std::string FormatFloat(float v) {
    // JSON has no NaN or infinity; writing either would make the next load refuse the file.
    if (!std::isfinite(v)) return "0";
    char buf[64];
    if (v == std::trunc(v) && std::fabs(v) < 1e15f) {
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
        return buf;
    }
    // Nine significant digits tell any two floats apart, so the loop ends on an exact text. 0.1f
    // already stops at precision 1 with "0.1", and 1e20f, too large for the branch above, gives
    // "1e+20".
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    // Printing and reading back used the same locale; JSON always wants a point.
    for (char* c = buf; *c; ++c)
        if (*c == ',') *c = '.';
    return buf;
}

void AppendList(std::string& out, const std::vector<int32_t>& list) {
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(list[i]);
    }
    out += ']';
}

[[noreturn]] void Damaged(const std::string& key, const char* what) {
    throw std::invalid_argument("\"" + key + "\" " + what);
}

// The parser stores non-negative integers as unsigned, so that case is tested first: read as
// int64_t, 18446744073709551615 would turn into -1 and pass the range check. A number written with
// a fraction, even 3.0, is refused.
int32_t ReadInt(const nlohmann::json& value, const std::string& key) {
    if (value.is_number_unsigned()) {
        const uint64_t n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) Damaged(key, "is out of the 32-bit range");
        return static_cast<int32_t>(n);
    }
    if (value.is_number_integer()) {
        const int64_t n = value.get<int64_t>();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            Damaged(key, "is out of the 32-bit range");
        return static_cast<int32_t>(n);
    }
    Damaged(key, "is not an integer");
}

float ReadFloat(const nlohmann::json& value, const std::string& key) {
    if (!value.is_number()) Damaged(key, "is not a number");
    const double d = value.get<double>();
    // Checked before the cast, since converting a double beyond the float range is undefined; 1e39
    // is refused here.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) Damaged(key, "is out of the float range");
    return static_cast<float>(d);
}

std::vector<int32_t> ReadList(const nlohmann::json& value, const std::string& key) {
    if (!value.is_array()) Damaged(key, "is not an array");
    std::vector<int32_t> list;
    list.reserve(value.size());
    // One bad element rejects the whole record, and the message names the list, not the position.
    for (const nlohmann::json& element : value) list.push_back(ReadInt(element, key));
    return list;
}

// A missing key leaves the default in `field`, so a save without it still loads; a key that is
// present but null is damage.
void ReadField(const nlohmann::json& object, const char* key, int32_t& field) {
    auto it = object.find(key);
    if (it != object.end()) field = ReadInt(*it, key);
}

std::string ListText(const std::vector<int32_t>& list) {
    // Long lists are shown by their head and their length; a warning stays one short line.
    constexpr size_t kShown = 16;
    std::string out;
    AppendList(out, std::vector<int32_t>(list.begin(), list.begin() + static_cast<long>(std::min(list.size(), kShown))));
    // Inserted before the closing bracket: 20 ids show the first 16, then ",… 20 ids in all]".
    if (list.size() > kShown) out.insert(out.size() - 1, ",… " + std::to_string(list.size()) + " ids in all");
    return out;
}

bool Contains(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void Clamp(const char* field, int32_t& value, int32_t low, int32_t high, std::vector<std::string>& warnings) {
    const int32_t used = std::clamp(value, low, high);
    if (used == value) return;
    warnings.push_back(std::string("save field ") + field + ": " + std::to_string(value) + " is out of range; using " +
                       std::to_string(used));
    value = used;
}

// An equipped id without a row becomes the first unlocked id that has one, else the smallest id.
void KeepKnownEquipped(const char* field, int32_t& equipped, const std::vector<int32_t>& unlocked,
                       const std::vector<int32_t>& known, std::vector<std::string>& warnings) {
    // Without table ids nothing can be judged, and min_element below needs a non-empty list.
    if (known.empty() || Contains(known, equipped)) return;
    int32_t used = *std::min_element(known.begin(), known.end());
    // `unlocked` has not been cleaned yet, so its ids are checked too: with rows 1, 2, 3, equipped
    // 9 and unlocked 7, 3, 1, the 7 is skipped and 3 is used.
    for (int32_t id : unlocked) {
        if (Contains(known, id)) {
            used = id;
            break;
        }
    }
    warnings.push_back(std::string("save field ") + field + ": " + std::to_string(equipped) +
                       " has no table row; using " + std::to_string(used));
    equipped = used;
}

// Keeps the first occurrence of each id that has a row, in the saved order, and adds the equipped
// id at the end if absent. Rows 1, 2, 3, unlocked 2, 2, 9 and equipped 3 give 2, 3. With no rows,
// repeats are still dropped and the equipped id still added.
void KeepKnownUnlocks(const char* field, std::vector<int32_t>& unlocked, int32_t equipped,
                      const std::vector<int32_t>& known, std::vector<std::string>& warnings) {
    // A save file may hold a very long list; a set keeps the pass linear.
    const std::unordered_set<int32_t> rows(known.begin(), known.end());
    std::unordered_set<int32_t> seen;
    std::vector<int32_t> kept;
    for (int32_t id : unlocked)
        if ((rows.empty() || rows.count(id)) && seen.insert(id).second) kept.push_back(id);
    // `seen` holds just the kept ids, because the row test comes before the insert.
    if (!seen.count(equipped)) kept.push_back(equipped);
    if (kept == unlocked) return;
    warnings.push_back(std::string("save field ") + field + ": " + ListText(unlocked) +
                       " holds unknown, repeated or missing ids; using " + ListText(kept));
    unlocked = std::move(kept);
}

}  // namespace

void GameDataStruct::AddMoney(int64_t coins) {
    // Summed in 64 bits so that two 32-bit amounts cannot overflow before the clamp. Negative
    // coins take money away, down to 0: 50 with -80 gives 0.
    _money = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(_money) + coins, 0, kMaxMoney));
}

void GameDataStruct::NextLevel() {
    // At kMaxLevel the number stays, so a win there builds the same level again.
    if (_level < kMaxLevel) ++_level;
}

std::vector<std::string> GameDataStruct::BringIntoRange(const std::vector<int32_t>& swordIds,
                                                        const std::vector<int32_t>& trailIds) {
    std::vector<std::string> warnings;
    Clamp("_level", _level, 1, kMaxLevel, warnings);
    Clamp("_money", _money, 0, kMaxMoney, warnings);
    // Equipped ids are settled before the unlock lists, since KeepKnownUnlocks adds the equipped
    // id without checking it for a row.
    KeepKnownEquipped("_swordId", _swordId, weaponUnLockId, swordIds, warnings);
    KeepKnownEquipped("_trailId", _trailId, trailUnLockId, trailIds, warnings);
    KeepKnownUnlocks("trailUnLockId", trailUnLockId, _trailId, trailIds, warnings);
    KeepKnownUnlocks("weaponUnLockId", weaponUnLockId, _swordId, swordIds, warnings);
    return warnings;
}

// The keys must match the strings FromJson looks up; a key spelled differently would be skipped on
// load and its field fall back to the default.
std::string GameDataStruct::ToJson() const {
    std::string out;
    out.reserve(160);
    out += "{\"_level\":";
    out += std::to_string(_level);
    out += ",\"_swordId\":";
    out += std::to_string(_swordId);
    out += ",\"_particleId\":";
    out += std::to_string(_particleId);
    out += ",\"_trailId\":";
    out += std::to_string(_trailId);
    out += ",\"_money\":";
    out += std::to_string(_money);
    out += ",\"energy\":";
    out += FormatFloat(energy);
    out += ",\"trailUnLockId\":";
    AppendList(out, trailUnLockId);
    out += ",\"weaponUnLockId\":";
    AppendList(out, weaponUnLockId);
    out += '}';
    return out;
}

GameDataStruct GameDataStruct::FromJson(const std::string& text) {
    nlohmann::json object;
    try {
        // Stream input reads one value and stops, so text after the object is ignored.
        std::istringstream in(text);
        in >> object;
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("not valid JSON: ") + e.what());
    }
    // Valid JSON of another kind, such as an array or a bare number, parses without error and has
    // to be refused here.
    if (!object.is_object()) throw std::invalid_argument(std::string("not a JSON object but ") + object.type_name());

    // Starts from the defaults, which stand for every key the text lacks.
    GameDataStruct record;
    ReadField(object, "_level", record._level);
    ReadField(object, "_swordId", record._swordId);
    ReadField(object, "_particleId", record._particleId);
    ReadField(object, "_trailId", record._trailId);
    ReadField(object, "_money", record._money);
    if (auto it = object.find("energy"); it != object.end()) record.energy = ReadFloat(*it, "energy");
    if (auto it = object.find("trailUnLockId"); it != object.end()) record.trailUnLockId = ReadList(*it, "trailUnLockId");
    if (auto it = object.find("weaponUnLockId"); it != object.end()) record.weaponUnLockId = ReadList(*it, "weaponUnLockId");
    return record;
}
