/*
 * Checks what the analytics events carry and how they are written out. There are two ways to look:
 * a test that calls Record() swaps in an SDK that keeps the calls in memory, and a test that does
 * not reads back the JSON lines from the analytics file. The level and the play time travel as
 * text, so the float formatting has a table test of its own.
 */
#include "services/AnalyticsEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/time/Time.h"
#include "services/AppsFlyerManager.h"
#include "support/AnalyticsLines.h"
#include "support/EngineFixture.h"

namespace {

// An attribution SDK that keeps every call.
class RecordingAttribution : public platform::AttributionSdk {
public:
    struct Call {
        std::string name;
        platform::EventParams params;
    };
    void SendEvent(const std::string& name, const platform::EventParams& params) override {
        calls.push_back({name, params});
    }
    std::vector<Call> calls;
};

class AnalyticsEventsTest : public EngineFixture {
protected:
    // Hands a new recorder to the manager, which then owns it. The reference is taken before the
    // move, as `sdk` is null afterwards, and it is good only while the manager keeps that SDK.
    // Call this before sending, or the events go elsewhere.
    RecordingAttribution& Record() {
        auto sdk = std::make_unique<RecordingAttribution>();
        RecordingAttribution& ref = *sdk;
        AppsFlyerManager::Instance().UseSdk(std::move(sdk));
        return ref;
    }
};

}  // namespace

TEST(FloatTextTest, WritesAFloatsDefaultTextWithUpToSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // At most seven significant digits are kept: 1234567.8 becomes 1234568. Plain notation ends
    // where the whole part needs an eighth digit, so 9999999 stays plain and 10000000 turns into
    // 1E+07. At the small end 0.0001 is plain and 0.00001 is 1E-05. Negative zero loses its sign.
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {3.0f, "3"},
        {12.5f, "12.5"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.3333333"},
        {2.0f / 3.0f, "0.6666667"},
        {16.66667f, "16.66667"},
        {123.456f, "123.456"},
        {1234567.8f, "1234568"},
        {9999999.0f, "9999999"},
        {10000000.0f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        {3.4028235e38f, "3.402823E+38"},
        {0.0001f, "0.0001"},
        {0.00012345678f, "0.0001234568"},
        {0.00001f, "1E-05"},
        {1.5e-10f, "1.5E-10"},
        {-2.25f, "-2.25"},
        {-12345678.0f, "-1.234568E+07"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(AnalyticsEvents::FloatText(c.value), c.text) << c.text;
}

TEST_F(AnalyticsEventsTest, LevelCompleteAfterWinningLevelFourCarriesLevelFive) {
    RecordingAttribution& sdk = Record();
    int level = 4;
    ++level;  // a win raises the level before the event goes out
    AnalyticsEvents::SendLevelComplete(level);
    // An ASSERT, because it ends the test before calls[0] is read from an empty list.
    ASSERT_EQ(sdk.calls.size(), 1u);
    EXPECT_EQ(sdk.calls[0].name, "level_complete");
    EXPECT_EQ(sdk.calls[0].params, (platform::EventParams{{"levelid", "5"}}));
}

TEST_F(AnalyticsEventsTest, LevelCompleteReachesTheAnalyticsFile) {
    AnalyticsEvents::SendLevelComplete(5);
    auto r = AnalyticsFileRecords();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["sdk"], "attribution");
    EXPECT_EQ(r[0]["event"], "level_complete");
    // A list of pairs that start with a string becomes a JSON object here, not an array. The level
    // is compared as the text "5", not as a number.
    EXPECT_EQ(r[0]["params"], nlohmann::json({{"levelid", "5"}}));
}

TEST_F(AnalyticsEventsTest, PlayTimeIsTheScaledGameTimeUnderTheLevelIdKey) {
    RecordingAttribution& sdk = Record();
    // Six frames of 0.25 s give 1.5 s at normal speed. The eight slowed ones are 2 s times 0.1, or
    // 0.2 s, which makes 1.7 in all.
    for (int i = 0; i < 6; ++i) engine().Frame(0.25f);
    platform::Time::SetTimeScale(0.1f);  // slow motion: two real seconds are 0.2 game seconds
    for (int i = 0; i < 8; ++i) engine().Frame(0.25f);
    AnalyticsEvents::SendPlayTime();
    ASSERT_EQ(sdk.calls.size(), 1u);
    EXPECT_EQ(sdk.calls[0].name, "time");
    EXPECT_EQ(sdk.calls[0].params, (platform::EventParams{{"levelid", "1.7"}}));
}

TEST_F(AnalyticsEventsTest, StringEventsUseTheirNameAsTheOnlyKeyAndMayCarryNull) {
    RecordingAttribution& sdk = Record();
    for (const char* name : {"buy_weapon", "buy_trail", "buy_gold", "three_gold"})
        AppsFlyerManager::Instance().sendEventString(name, std::nullopt);
    AppsFlyerManager::Instance().sendEventString("custom", std::string("v"));
    ASSERT_EQ(sdk.calls.size(), 5u);
    EXPECT_EQ(sdk.calls[2].name, "buy_gold");
    // The key must be present with a null value; a map without the entry would not be equal.
    EXPECT_EQ(sdk.calls[2].params, (platform::EventParams{{"buy_gold", std::nullopt}}));
    EXPECT_EQ(sdk.calls[4].params, (platform::EventParams{{"custom", "v"}}));
}

TEST_F(AnalyticsEventsTest, AnalyticsFileHoldsOneValidJsonObjectPerLine) {
    for (const char* name : {"buy_weapon", "buy_trail", "buy_gold", "three_gold"})
        AppsFlyerManager::Instance().sendEventString(name, std::nullopt);
    AnalyticsEvents::SendLevelComplete(2);
    AnalyticsEvents::SendPlayTime(12.5f);
    // The quote, the backslash and the newline have to be escaped. A raw newline would split this
    // record in two, and the count below would be 8 instead of 7.
    AppsFlyerManager::Instance().sendEvent("quote\"and\nnewline", {{"a", "b\\c"}});
    std::vector<std::string> lines = AnalyticsFileLines();
    ASSERT_EQ(lines.size(), 7u);
    for (const std::string& line : lines) {
        nlohmann::json j;
        ASSERT_NO_THROW(j = nlohmann::json::parse(line)) << line;
        EXPECT_TRUE(j.is_object());
        for (const char* key : {"time", "sdk", "call", "event", "params"}) EXPECT_TRUE(j.contains(key)) << key;
    }
    // Records keep the sending order: 0 to 3 are the string events, 4 is the level, 5 the play
    // time and 6 the escaped one.
    auto r = AnalyticsFileRecords();
    EXPECT_TRUE(r[0]["params"]["buy_weapon"].is_null());
    EXPECT_EQ(r[5]["params"]["levelid"], "12.5");
    EXPECT_EQ(r[6]["event"], "quote\"and\nnewline");
}
