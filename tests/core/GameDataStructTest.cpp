/*
 * Checks the save record in two stages. FromJson turns text into a record and throws
 * std::invalid_argument for text it cannot accept; BringIntoRange then corrects values that parse
 * but lie outside the limits or the id tables, and returns one warning for each field it changed.
 * ToJson is used throughout to compare whole records as text. AddMoney and NextLevel hold a record
 * to the same upper limits afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameDataStruct.h"

namespace {

std::string EnergyText(float energy) {
    GameDataStruct record;
    record.energy = energy;
    const std::string json = record.ToJson();
    // The quoted key with its colon is 9 characters long, so this lands on the first character of
    // the number. The number ends at the next comma, which is there because trailUnLockId follows
    // energy.
    const size_t from = json.find("\"energy\":") + 9;
    return json.substr(from, json.find(',', from) - from);
}

}  // namespace

TEST(GameDataStruct, NewRecordIsWrittenInFieldOrderWithoutSpaces) {
    EXPECT_EQ(GameDataStruct().ToJson(),
              "{\"_level\":1,\"_swordId\":1,\"_particleId\":1,\"_trailId\":1,\"_money\":0,\"energy\":0,"
              "\"trailUnLockId\":[1],\"weaponUnLockId\":[1]}");
    GameDataStruct r;
    r._level = 12;
    r._swordId = 3;
    r._particleId = -1;
    r._trailId = 4;
    // The largest 32-bit value goes through writing and reading unchanged: neither step applies
    // the money limit, which is left to BringIntoRange.
    r._money = 2147483647;
    r.energy = 12.5f;
    r.trailUnLockId = {1, 4, 2};
    r.weaponUnLockId = {};
    EXPECT_EQ(r.ToJson(),
              "{\"_level\":12,\"_swordId\":3,\"_particleId\":-1,\"_trailId\":4,\"_money\":2147483647,\"energy\":12.5,"
              "\"trailUnLockId\":[1,4,2],\"weaponUnLockId\":[]}");
    EXPECT_EQ(GameDataStruct::FromJson(r.ToJson()), r);
}

TEST(GameDataStruct, EnergyIsTheShortestNumberThatReadsBackTheSame) {
    // The text has just enough digits to give the same float again: 0.1f is written as 0.1, while
    // 100/3 needs 33.333332.
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "0"},        {300.0f, "300"}, {12.5f, "12.5"},     {0.1f, "0.1"},       {100.0f / 3.0f, "33.333332"},
        {-2.25f, "-2.25"},  {1e-5f, "1e-05"}, {3e20f, "3e+20"},   {16777216.0f, "16777216"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(EnergyText(value), text) << value;
        GameDataStruct record;
        record.energy = value;
        // Compared exactly on purpose, since a save that drifted a little on each round trip would
        // not be the same record.
        EXPECT_EQ(GameDataStruct::FromJson(record.ToJson()).energy, value) << text;
    }
    EXPECT_EQ(EnergyText(std::numeric_limits<float>::quiet_NaN()), "0") << "JSON has no NaN";
    EXPECT_EQ(EnergyText(std::numeric_limits<float>::infinity()), "0");
}

TEST(GameDataStruct, ParsingKeepsConstructionValuesForMissingKeysAndSkipsUnknownOnes) {
    // The _level inside the unknown nested object must not be taken for the record's own, so the
    // level stays at 1. The whole number 300 is accepted for the float field.
    const GameDataStruct r = GameDataStruct::FromJson(
        "{\"_money\":42,\"energy\":300,\"color\":\"red\",\"nested\":{\"_level\":9},\"trailUnLockId\":[1,3]}");
    GameDataStruct expected;
    expected._money = 42;
    expected.energy = 300.0f;
    expected.trailUnLockId = {1, 3};
    EXPECT_EQ(r, expected);
    EXPECT_EQ(GameDataStruct::FromJson("{}"), GameDataStruct());
}

TEST(GameDataStruct, TextAfterTheObjectIsIgnored) {
    GameDataStruct expected;
    expected._level = 5;
    // Reading stops at the brace that closes the first object. A second object after it, with
    // level 6, does not override the 5.
    for (const std::string tail : {"", "\n", "   garbage", "{\"_level\":6}", "}}]]"})
        EXPECT_EQ(GameDataStruct::FromJson("  {\"_level\":5}" + tail), expected) << tail;
}

TEST(GameDataStruct, DamagedTextIsRefusedWithAReason) {
    // Values are neither converted nor cut to fit: 1.5 is no level, 2147483648 is one more than a
    // 32-bit number can hold, and 1e300 is too large for a float. One bad element is enough to
    // refuse a whole list.
    for (const std::string text :
         {"", "   ", "{", "{\"_level\":}", "[1,2]", "42", "\"text\"", "null", "{\"_level\":\"one\"}", "{\"_level\":1.5}",
          "{\"_money\":2147483648}", "{\"_money\":-2147483649}", "{\"energy\":\"full\"}", "{\"energy\":null}",
          "{\"energy\":1e300}", "{\"trailUnLockId\":1}", "{\"trailUnLockId\":[1,\"2\"]}", "{\"weaponUnLockId\":[1,2.5]}"}) {
        EXPECT_THROW(GameDataStruct::FromJson(text), std::invalid_argument) << text;
    }
    // The lowest 32-bit number itself still parses; only the one below it is refused.
    EXPECT_EQ(GameDataStruct::FromJson("{\"_money\":-2147483648}")._money, std::numeric_limits<int32_t>::min());
}

namespace {

// Hostile but parseable save texts: the record each turns into against tables holding swords
// and trails 1..6, and the warning lines that say so.
struct RangeCase {
    const char* text;
    const char* record;
    std::vector<std::string> warnings;
};

const std::vector<int32_t> kIds = {1, 2, 3, 4, 5, 6};

// In the fifth case the unknown 99 and the second 3 leave the list as [3,1], and the equipped
// sword falls back to 3, the first id left. In the sixth no weapon id survives, so sword and list
// both fall back to 1, while trail 4 is valid and gets added to its empty list. Warnings follow
// the order of the record's fields. The last case is in range already and must come back
// unchanged.
const RangeCase kRangeCases[] = {
    {"{\"_level\":0}",
     "{\"_level\":1,\"_swordId\":1,\"_particleId\":1,\"_trailId\":1,\"_money\":0,\"energy\":0,\"trailUnLockId\":[1],\"weaponUnLockId\":[1]}",
     {"save field _level: 0 is out of range; using 1"}},
    {"{\"_level\":-2147483648,\"_money\":-7}",
     "{\"_level\":1,\"_swordId\":1,\"_particleId\":1,\"_trailId\":1,\"_money\":0,\"energy\":0,\"trailUnLockId\":[1],\"weaponUnLockId\":[1]}",
     {"save field _level: -2147483648 is out of range; using 1", "save field _money: -7 is out of range; using 0"}},
    {"{\"_level\":2147483647,\"_money\":2147483647}",
     "{\"_level\":1000000,\"_swordId\":1,\"_particleId\":1,\"_trailId\":1,\"_money\":1000000000,\"energy\":0,\"trailUnLockId\":[1],\"weaponUnLockId\":[1]}",
     {"save field _level: 2147483647 is out of range; using 1000000",
      "save field _money: 2147483647 is out of range; using 1000000000"}},
    {"{\"_trailId\":99}",
     "{\"_level\":1,\"_swordId\":1,\"_particleId\":1,\"_trailId\":1,\"_money\":0,\"energy\":0,\"trailUnLockId\":[1],\"weaponUnLockId\":[1]}",
     {"save field _trailId: 99 has no table row; using 1"}},
    {"{\"_swordId\":99,\"weaponUnLockId\":[99,3,3,1]}",
     "{\"_level\":1,\"_swordId\":3,\"_particleId\":1,\"_trailId\":1,\"_money\":0,\"energy\":0,\"trailUnLockId\":[1],\"weaponUnLockId\":[3,1]}",
     {"save field _swordId: 99 has no table row; using 3",
      "save field weaponUnLockId: [99,3,3,1] holds unknown, repeated or missing ids; using [3,1]"}},
    {"{\"_swordId\":0,\"weaponUnLockId\":[0,-1],\"_trailId\":4,\"trailUnLockId\":[]}",
     "{\"_level\":1,\"_swordId\":1,\"_particleId\":1,\"_trailId\":4,\"_money\":0,\"energy\":0,\"trailUnLockId\":[4],\"weaponUnLockId\":[1]}",
     {"save field _swordId: 0 has no table row; using 1",
      "save field trailUnLockId: [] holds unknown, repeated or missing ids; using [4]",
      "save field weaponUnLockId: [0,-1] holds unknown, repeated or missing ids; using [1]"}},
    {"{\"_level\":9,\"_swordId\":4,\"_particleId\":1,\"_trailId\":3,\"_money\":12345,\"energy\":12.5,"
     "\"trailUnLockId\":[1,3,2],\"weaponUnLockId\":[1,4]}",
     "{\"_level\":9,\"_swordId\":4,\"_particleId\":1,\"_trailId\":3,\"_money\":12345,\"energy\":12.5,"
     "\"trailUnLockId\":[1,3,2],\"weaponUnLockId\":[1,4]}",
     {}},
};

}  // namespace

TEST(GameDataStruct, HostileValuesAreBroughtIntoRangeWithOneWarningPerField) {
    for (const RangeCase& c : kRangeCases) {
        GameDataStruct record = GameDataStruct::FromJson(c.text);
        EXPECT_EQ(record.BringIntoRange(kIds, kIds), c.warnings) << c.text;
        EXPECT_EQ(record.ToJson(), c.record) << c.text;
        EXPECT_TRUE(record.BringIntoRange(kIds, kIds).empty()) << "a second pass changes nothing: " << c.text;
    }
}

TEST(GameDataStruct, WithoutTablesIdsAreOnlyMadeUniqueAndTheEquippedOnesKept) {
    // With empty tables no id can be called unknown, so sword 99 stays. The repeated 7 is dropped
    // and the equipped 99 is appended, giving [7,1,99]; both changes to the list share one
    // warning.
    GameDataStruct record = GameDataStruct::FromJson("{\"_swordId\":99,\"weaponUnLockId\":[7,7,1]}");
    EXPECT_EQ(record.BringIntoRange({}, {}).size(), 1u);
    EXPECT_EQ(record._swordId, 99);
    EXPECT_EQ(record.weaponUnLockId, (std::vector<int32_t>{7, 1, 99}));
}

TEST(GameDataStruct, LongListsAreShownByTheirHeadAndLength) {
    GameDataStruct record;
    record.trailUnLockId.assign(200000, 1);
    const std::vector<std::string> warnings = record.BringIntoRange(kIds, kIds);
    ASSERT_EQ(warnings.size(), 1u);
    // The warning must stay short however long the damaged list is, so it gives the total in place
    // of all 200000 ids.
    EXPECT_LT(warnings[0].size(), 200u) << warnings[0];
    EXPECT_NE(warnings[0].find("200000 ids in all"), std::string::npos) << warnings[0];
    EXPECT_EQ(record.trailUnLockId, std::vector<int32_t>{1});
}

TEST(GameDataStruct, CoinsAndLevelsSaturateInsteadOfOverflowing) {
    GameDataStruct record;
    record._money = GameDataStruct::kMaxMoney - 5;
    record.AddMoney(10);
    EXPECT_EQ(record._money, GameDataStruct::kMaxMoney);
    // The cast comes before the multiplication, so the product is worked out in 64 bits; twice the
    // 32-bit maximum would overflow an int. AddMoney has to take the 64-bit amount and clamp the
    // sum.
    record.AddMoney(2 * static_cast<int64_t>(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(record._money, GameDataStruct::kMaxMoney);
    // Takes away one more than the record holds, which would give -1; the balance stops at 0.
    record.AddMoney(-static_cast<int64_t>(GameDataStruct::kMaxMoney) - 1);
    EXPECT_EQ(record._money, 0);
    record._level = GameDataStruct::kMaxLevel - 1;
    record.NextLevel();
    EXPECT_EQ(record._level, GameDataStruct::kMaxLevel);
    // At the last level a further step changes nothing.
    record.NextLevel();
    EXPECT_EQ(record._level, GameDataStruct::kMaxLevel);
    // The level's seed, level × 100, stays a 32-bit number at the last level.
    EXPECT_LE(static_cast<int64_t>(GameDataStruct::kMaxLevel) * 100, std::numeric_limits<int32_t>::max());
}
