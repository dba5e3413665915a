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
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "0"},        {300.0f, "300"}, {12.5f, "12.5"},     {0.1f, "0.1"},       {100.0f / 3.0f, "33.333332"},
        {-2.25f, "-2.25"},  {1e-5f, "1e-05"}, {3e20f, "3e+20"},   {16777216.0f, "16777216"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(EnergyText(value), text) << value;
        GameDataStruct record;
        record.energy = value;
        EXPECT_EQ(GameDataStruct::FromJson(record.ToJson()).energy, value) << text;
    }
    EXPECT_EQ(EnergyText(std::numeric_limits<float>::quiet_NaN()), "0") << "JSON has no NaN";
    EXPECT_EQ(EnergyText(std::numeric_limits<float>::infinity()), "0");
}

TEST(GameDataStruct, ParsingKeepsConstructionValuesForMissingKeysAndSkipsUnknownOnes) {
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
    for (const std::string tail : {"", "\n", "   garbage", "{\"_level\":6}", "}}]]"})
        EXPECT_EQ(GameDataStruct::FromJson("  {\"_level\":5}" + tail), expected) << tail;
}

TEST(GameDataStruct, DamagedTextIsRefusedWithAReason) {
    for (const std::string text :
         {"", "   ", "{", "{\"_level\":}", "[1,2]", "42", "\"text\"", "null", "{\"_level\":\"one\"}", "{\"_level\":1.5}",
          "{\"_money\":2147483648}", "{\"_money\":-2147483649}", "{\"energy\":\"full\"}", "{\"energy\":null}",
          "{\"energy\":1e300}", "{\"trailUnLockId\":1}", "{\"trailUnLockId\":[1,\"2\"]}", "{\"weaponUnLockId\":[1,2.5]}"}) {
        EXPECT_THROW(GameDataStruct::FromJson(text), std::invalid_argument) << text;
    }
    EXPECT_EQ(GameDataStruct::FromJson("{\"_money\":-2147483648}")._money, std::numeric_limits<int32_t>::min());
}
