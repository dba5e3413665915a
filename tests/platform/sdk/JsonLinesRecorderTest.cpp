/*
 * Checks that recorded SDK calls end up as one JSON object per line in the analytics file and as
 * one readable line in the log. The local analytics, attribution and social SDKs are driven
 * through their own calls, and their records are read back from the same file. AnalyticsFileLines
 * gives the raw text and AnalyticsFileRecords the parsed objects. The exact counts need each test
 * to start with an empty file and log.
 */
#include "platform/sdk/JsonLinesRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/sdk/LocalAnalyticsSdk.h"
#include "platform/sdk/LocalAttributionSdk.h"
#include "platform/sdk/LocalSocialSdk.h"
#include "support/AnalyticsLines.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {
using JsonLinesRecorderTest = EngineFixture;
}  // namespace

TEST_F(JsonLinesRecorderTest, EachCallAppendsOneValidJsonObjectLineAndOneLogLine) {
    JsonLinesRecorder rec("attribution");
    rec.Record("send_event", std::string("level_complete"), {{"levelid", "5"}});
    rec.Record("send_event", std::string("buy_gold"), {{"buy_gold", std::nullopt}});
    rec.Record("init", std::nullopt, {});
    // Quotes, a tab and line breaks must be escaped, or the record would break or spread over
    // several lines. The byte FF is not valid UTF-8, and the space after it ends the hex escape,
    // which would otherwise swallow the b of "bad".
    rec.Record("send_event", std::string("odd \"name\"\n"), {{"k\t", "line\nbreak \xC3\xA9 \xFF bad byte"}});

    std::vector<std::string> lines = AnalyticsFileLines();
    ASSERT_EQ(lines.size(), 4u);
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const std::string& line : lines) {
        nlohmann::json j = nlohmann::json::parse(line);  // throws on a broken line
        ASSERT_TRUE(j.is_object()) << line;
        EXPECT_TRUE(std::regex_match(j.at("time").get<std::string>(), iso)) << line;
        EXPECT_EQ(j.at("sdk"), "attribution");
        EXPECT_TRUE(j.at("params").is_object());
    }
    std::vector<nlohmann::json> r = AnalyticsFileRecords();
    EXPECT_EQ(r[0]["call"], "send_event");
    EXPECT_EQ(r[0]["event"], "level_complete");
    EXPECT_EQ(r[0]["params"], nlohmann::json({{"levelid", "5"}}));
    // The contains check has to come first: operator[] on a non-const json object adds a missing
    // key as null, so the null check alone would pass without the parameter.
    EXPECT_TRUE(r[1]["params"].contains("buy_gold"));
    EXPECT_TRUE(r[1]["params"]["buy_gold"].is_null());
    EXPECT_TRUE(r[2]["event"].is_null());
    EXPECT_EQ(r[3]["event"], "odd \"name\"\n");
    // The valid pair C3 A9 is kept, while FF comes back as EF BF BD, the UTF-8 form of the
    // replacement character U+FFFD.
    EXPECT_EQ(r[3]["params"]["k\t"], "line\nbreak \xC3\xA9 \xEF\xBF\xBD bad byte");

    auto log = Debug::CapturedTexts();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "attribution: send_event level_complete {\"levelid\":\"5\"}");
    EXPECT_EQ(log[1], "attribution: send_event buy_gold {\"buy_gold\":null}");
    // With no event, the log line goes straight from the call to the parameters.
    EXPECT_EQ(log[2], "attribution: init {}");
}

TEST_F(JsonLinesRecorderTest, UnwritableFileIsAWarningAndTheCallerGoesOn) {
    std::filesystem::create_directories(JsonLinesRecorder::FilePath());  // a folder where the file should be
    JsonLinesRecorder rec("analytics");
    EXPECT_NO_THROW(rec.Record("start", std::nullopt, {}));
    auto captured = Debug::Captured();
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(captured[0].level, Debug::Level::Warning);
    EXPECT_NE(captured[0].text.find("analytics.jsonl"), std::string::npos);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_F(JsonLinesRecorderTest, LocalAnalyticsRecordsItsOptionsButNeverTheKey) {
    LocalAnalyticsSdk sdk;
    AnalyticsStartOptions o;
    o.WithCrashReporting(true).WithLogEnabled(true).WithLogLevel(AnalyticsLogLevel::Verbose).WithMessaging(true);
    sdk.Start(o, "ZZ9PLURALZALPHA00042");
    EXPECT_TRUE(sdk.started());
    auto r = AnalyticsFileRecords();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["sdk"], "analytics");
    EXPECT_EQ(r[0]["call"], "start");
    // Flags and the log level are stored as lower-case text, and the key is reduced to the word
    // "given".
    EXPECT_EQ(r[0]["params"], nlohmann::json({{"crashReporting", "true"},
                                              {"logEnabled", "true"},
                                              {"logLevel", "verbose"},
                                              {"messaging", "true"},
                                              {"apiKey", "given"}}));
    // Searching for just the start of the key also catches a shortened copy of it, here in the
    // file and below in the log.
    for (const std::string& line : AnalyticsFileLines()) EXPECT_EQ(line.find("ZZ9PLURAL"), std::string::npos);
    for (const std::string& line : Debug::CapturedTexts()) EXPECT_EQ(line.find("ZZ9PLURAL"), std::string::npos);
}

TEST_F(JsonLinesRecorderTest, LocalSocialNetworkFinishesInitialisingInTheNextFrame) {
    LocalSocialSdk sdk;
    int ready = 0;
    // The callback holds references to sdk and ready, so both must outlive the frames run below.
    // It also calls back into the SDK while initialisation is completing.
    sdk.Init([&] {
        ++ready;
        sdk.ActivateApp();
    });
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_EQ(ready, 0);
    // The second frame would reveal a callback that fires more than once.
    engine().RunFrames(2);
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(sdk.activations(), 1);
    auto r = AnalyticsFileRecords();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["sdk"], "social");
    EXPECT_EQ(r[0]["call"], "init");
    EXPECT_EQ(r[1]["call"], "activate_app");
}

TEST_F(JsonLinesRecorderTest, LocalAttributionWritesTheEventUnchanged) {
    LocalAttributionSdk sdk;
    sdk.SendEvent("time", {{"levelid", "12.5"}, {"extra", std::nullopt}});
    auto r = AnalyticsFileRecords();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["event"], "time");
    // The value "12.5" stays text rather than becoming a number, and a parameter without a value
    // is written as null instead of being dropped.
    EXPECT_EQ(r[0]["params"], nlohmann::json({{"levelid", "12.5"}, {"extra", nullptr}}));
}
