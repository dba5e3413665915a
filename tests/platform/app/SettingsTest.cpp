/*
 * Checks how settings are found, validated and logged. Values come from settings.json in the
 * content folder, and non-empty environment variables replace them; the ads mode can also be set
 * by a flag and falls back on whether the application is headless. Loaded values persist between
 * calls, so a test that changes the file or the environment after a load calls ResetForTests
 * before it loads again. Log checks read the lines Debug has captured, and several of them make
 * sure that no key appears in a log line or an error message.
 */
#include "platform/app/Settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "support/EngineFixture.h"
#include "support/ScopedEnv.h"

using namespace platform;

namespace {

// Settings read from a content folder of the test's own.
class SettingsTest : public EngineFixture {
protected:
    // Points the content path at a folder inside the test's data directory, so the shipped
    // settings file is not touched. It does not load anything: the caller resets if settings were
    // loaded before, then calls Load or a getter.
    void WriteSettings(const std::string& text) {
        const auto dir = dataDir() / "content";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "settings.json") << text;
        Application::SetContentPath(dir.string());
    }
    template <typename Pred>
    static bool AllOf(const std::string& s, Pred ok) {
        // The character is taken as unsigned char because the cctype functions are undefined for
        // negative values other than EOF, which a plain char can hold.
        for (unsigned char c : s)
            if (!ok(c)) return false;
        return true;
    }
};

// Searches the captured log lines for a part of a text, so a test need not know the full wording
// or the position of the line.
bool HasLineContaining(const std::string& text) {
    for (const std::string& l : Debug::CapturedTexts())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(SettingsTest, ShippedSettingsHoldValuesOfTheRightShape) {
    ASSERT_NO_THROW(Settings::Load());
    EXPECT_TRUE(Settings::loaded());
    EXPECT_EQ(Settings::adAppKey().size(), 32u);
    EXPECT_TRUE(AllOf(Settings::adAppKey(), [](int c) { return std::isalnum(c); }));
    EXPECT_EQ(Settings::adBannerId().size(), 5u);
    EXPECT_TRUE(AllOf(Settings::adBannerId(), [](int c) { return std::isdigit(c); }));
    EXPECT_EQ(Settings::analyticsKey().size(), 20u);
    EXPECT_TRUE(AllOf(Settings::analyticsKey(), [](int c) { return std::isupper(c) || std::isdigit(c); }));
    for (const std::string& id : {Settings::bridgeInterstitialUnit(), Settings::bridgeRewardUnit()}) {
        EXPECT_EQ(id.size(), 18u);
        EXPECT_TRUE(AllOf(id, [](int c) { return std::islower(c) || std::isdigit(c); }));
    }
    // No shape warnings; the one line says the five-digit banner id is not masked.
    ASSERT_EQ(Debug::Captured().size(), 1u);
    EXPECT_EQ(Debug::Captured()[0].level, Debug::Level::Info);
    EXPECT_NE(Debug::Captured()[0].text.find("adBannerId is too short to be a key"), std::string::npos);
}

TEST_F(SettingsTest, EnvironmentVariablesOverrideTheFile) {
    struct Case {
        const char* env;
        const char* value;
        std::string (*get)();
    };
    const Case cases[] = {
        {"ORCHARD_AD_APP_KEY", "Enr7JvzAevJka4VhtLytWex2PphGoy87", &Settings::adAppKey},
        {"ORCHARD_AD_BANNER_ID", "97531", &Settings::adBannerId},
        {"ORCHARD_ANALYTICS_KEY", "ENVANALYTICSKEY00001", &Settings::analyticsKey},
        {"ORCHARD_BRIDGE_INTERSTITIAL_UNIT", "envinterstitial001", &Settings::bridgeInterstitialUnit},
        {"ORCHARD_BRIDGE_REWARD_UNIT", "envrewardunit00001", &Settings::bridgeRewardUnit},
    };
    // Three loads per variable: without the override, with it, and with it empty. The first gives
    // the value that the last must return to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        Settings::ResetForTests();
        Settings::Load();
        const std::string fromFile = c.get();
        ScopedEnv env(c.env, c.value);
        Settings::ResetForTests();
        Settings::Load();
        EXPECT_EQ(c.get(), c.value);
        // Guards the case itself: if the file already held the test value, the check above would
        // pass without any override.
        EXPECT_NE(fromFile, c.value);
        // This object is destroyed before env, in reverse order of construction, so the two
        // changes to the same variable are undone from the inside out.
        ScopedEnv empty(c.env, "");  // an empty variable does not override
        Settings::ResetForTests();
        Settings::Load();
        EXPECT_EQ(c.get(), fromFile);
    }
}

// Rows that differ in one source show the order. With "fail" in the file the result is Fail;
// adding "none" in the environment makes it None; and a Fail flag beats both a "none" file and a
// "ready" environment. Without a decision from these, or with "auto" in the file, a headless run
// gets None and another gets Ready.
TEST_F(SettingsTest, AdsModeComesFromTheFlagThenTheEnvironmentThenTheFileThenTheBuild) {
    struct Case {
        bool headless;
        const char* file;  // value of "ads", or null for absent
        const char* env;   // ORCHARD_ADS, or null
        std::optional<AdsMode> flag;
        AdsMode expected;
    };
    const Case cases[] = {
        {true, nullptr, nullptr, std::nullopt, AdsMode::None},
        {false, nullptr, nullptr, std::nullopt, AdsMode::Ready},
        {false, "auto", nullptr, std::nullopt, AdsMode::Ready},
        {true, "auto", nullptr, std::nullopt, AdsMode::None},
        {true, "ready", nullptr, std::nullopt, AdsMode::Ready},
        {false, "fail", nullptr, std::nullopt, AdsMode::Fail},
        {false, "fail", "none", std::nullopt, AdsMode::None},
        {true, nullptr, "ready", std::nullopt, AdsMode::Ready},
        {true, "none", "ready", AdsMode::Fail, AdsMode::Fail},
        {false, nullptr, nullptr, AdsMode::None, AdsMode::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.headless << " " << (c.file ? c.file : "-") << " " << (c.env ? c.env : "-"));
        WriteSettings(c.file ? std::string("{\"ads\": \"") + c.file + "\"}" : "{}");
        // Held in an optional so that the variable is set only for rows that name one, and stays
        // set until the end of the iteration.
        std::optional<ScopedEnv> env;
        if (c.env) env.emplace("ORCHARD_ADS", c.env);
        Settings::ResetForTests();
        // Headless state and flag are set after the reset and before adsMode() is asked, since
        // that call decides the mode.
        Application::SetHeadless(c.headless);
        if (c.flag) Settings::SetAdsMode(*c.flag);
        EXPECT_EQ(Settings::adsMode(), c.expected);
    }
}

TEST_F(SettingsTest, UnknownAdsModeInTheEnvironmentIsIgnoredWithAWarning) {
    ScopedEnv env("ORCHARD_ADS", "sometimes");
    Application::SetHeadless(false);
    // The bad value does not stop anything: the mode is decided as if the variable were absent.
    EXPECT_EQ(Settings::adsMode(), AdsMode::Ready);
    EXPECT_TRUE(HasLineContaining("ORCHARD_ADS must be ready, none or fail"));
    AdsMode m;
    // Parsing is case-sensitive, and the loop below checks that the name of a mode parses back to
    // the same mode.
    EXPECT_FALSE(Settings::ParseAdsMode("READY", m));
    for (AdsMode each : {AdsMode::Ready, AdsMode::None, AdsMode::Fail}) {
        ASSERT_TRUE(Settings::ParseAdsMode(Settings::AdsModeName(each), m));
        EXPECT_EQ(m, each);
    }
}

TEST_F(SettingsTest, BrokenFilesAreRefusedNamingTheFileAndNeverQuotingAValue) {
    const std::string secretLooking = "LeakyKeyLeakyKeyLeakyKeyLeaky123";
    const std::string texts[] = {
        "{\"adAppKey\": \"" + secretLooking + "\" \"adBannerId\": 1}",  // not JSON
        "{\"adAppKey\": \"" + secretLooking + "\", \"adBannerId\": 12345}",  // wrong kind
        "[\"" + secretLooking + "\"]",
        "{\"ads\": \"maybe\"}",
    };
    // Load must fail for a syntax error, a number where a string is expected, a top-level array
    // and an unknown ads mode. The message has to name the file so that it can be found, yet leave
    // out the key-like text, because error messages end up in logs.
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        WriteSettings(text);
        Settings::ResetForTests();
        try {
            Settings::Load();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(Settings::FilePath()), std::string::npos) << what;
            EXPECT_EQ(what.find(secretLooking), std::string::npos) << what;
        }
        // A failed load must not leave the settings marked as loaded.
        EXPECT_FALSE(Settings::loaded());
    }
    // With the file gone an explicit Load throws too, unlike a getter's first use, which logs an
    // error and goes on.
    std::filesystem::remove(Settings::FilePath());
    Settings::ResetForTests();
    EXPECT_THROW(Settings::Load(), std::runtime_error);
}

// A getter loads the settings on first use without throwing. The banner id still comes from the
// environment, while the app key, which has no source left, is empty.
TEST_F(SettingsTest, FirstUseWithoutAFileLogsOneErrorAndStillTakesTheEnvironment) {
    Application::SetContentPath((dataDir() / "no-content").string());
    ScopedEnv env("ORCHARD_AD_BANNER_ID", "86420");
    EXPECT_EQ(Settings::adBannerId(), "86420");
    EXPECT_EQ(Settings::adAppKey(), "");
    // Still one error after two getters: the missing file is not reported again, and the other
    // lines expected below do not count as errors.
    EXPECT_EQ(Debug::ErrorCount(), 1);
    EXPECT_TRUE(HasLineContaining("settings: cannot read"));
    EXPECT_TRUE(HasLineContaining("adAppKey is not set (ORCHARD_AD_APP_KEY)"));
    // Five digits are too short to be a key: they would mask every such number in the log.
    EXPECT_TRUE(HasLineContaining("adBannerId is too short to be a key"));
    Debug::Log("banner 86420 shown");
    EXPECT_EQ(Debug::CapturedTexts().back(), "banner 86420 shown");
}

TEST_F(SettingsTest, ValuesOfTheWrongShapeAreUsedWithAWarningThatDoesNotQuoteThem) {
    // The values break the expected shapes in different ways: "short-key" is too short and has a
    // hyphen, "12a45" has a letter among the digits, "abc" is too short, and the other two have
    // the right length (20 and 18) but the wrong letter case.
    WriteSettings(R"({"adAppKey": "short-key", "adBannerId": "12a45", "analyticsKey": "lowercase0000000000x",
                     "bridgeInterstitialUnit": "UPPERCASEUNIT00001", "bridgeRewardUnit": "abc"})");
    Settings::Load();
    EXPECT_EQ(Settings::adAppKey(), "short-key");
    for (const char* key : {"adAppKey", "adBannerId", "analyticsKey", "bridgeInterstitialUnit", "bridgeRewardUnit"})
        EXPECT_TRUE(HasLineContaining(std::string("settings: ") + key + " should be")) << key;
    // The warnings name the setting and must leave out its value, since a misshapen key may still
    // be a real one.
    EXPECT_FALSE(HasLineContaining("short-key"));
    EXPECT_FALSE(HasLineContaining("UPPERCASEUNIT"));
}

TEST_F(SettingsTest, EverySettingValueLongEnoughToBeAKeyIsMaskedInTheLog) {
    Settings::Load();
    for (const std::string& v : {Settings::adAppKey(), Settings::adBannerId(), Settings::analyticsKey(),
                                 Settings::bridgeInterstitialUnit(), Settings::bridgeRewardUnit()}) {
        Debug::Log("value <" + v + ">");
        // Values shorter than kMinSecretLength, such as the five-digit banner id, stay readable;
        // longer ones must be replaced whole by three asterisks.
        EXPECT_EQ(Debug::CapturedTexts().back(), v.size() < Debug::kMinSecretLength ? "value <" + v + ">" : "value <***>");
    }
}

// The eight letters of the shorter value sit inside the twelve of the longer one. Masking the
// shorter first would turn the longer into "xx***yy" and show its ends. The one-letter value must
// not be masked at all, or each "e" in the log would be replaced.
TEST_F(SettingsTest, ALongerSecretIsMaskedWholeEvenWhenAShorterOneIsPartOfIt) {
    ScopedEnv shorter("ORCHARD_BRIDGE_REWARD_UNIT", "abcdefgh");
    ScopedEnv longer("ORCHARD_BRIDGE_INTERSTITIAL_UNIT", "xxabcdefghyy");
    ScopedEnv tiny("ORCHARD_ANALYTICS_KEY", "e");
    Settings::Load();
    Debug::Log("units xxabcdefghyy and abcdefgh, every e kept");
    EXPECT_EQ(Debug::CapturedTexts().back(), "units *** and ***, every e kept");
}

TEST_F(SettingsTest, ErrorsNeverQuoteASettingValue) {
    const std::string key = "A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6";
    // Two ways for a key to reach an error text: as the rejected ads mode itself, and elsewhere in
    // a document that fails on 1e400, a number beyond the range of a double.
    for (const std::string& text : {R"({"ads": ")" + key + R"("})", R"({"adAppKey": 1e400, "x": ")" + key + R"("})"}) {
        WriteSettings(text);
        Settings::ResetForTests();
        try {
            Settings::Load();
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(Settings::FilePath()), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
    }
}

TEST_F(SettingsTest, InterstitialPacingComesFromTheFileWithDefaultsOfSixtySecondsAndThreeLevels) {
    ASSERT_NO_THROW(Settings::Load());
    EXPECT_FLOAT_EQ(Settings::interstitialIntervalSeconds(), 60.0f);
    EXPECT_EQ(Settings::interstitialLevelsBeforeFirst(), 3);

    // Both values differ from the defaults, and 0 levels must be kept as a real setting rather
    // than read as absent.
    WriteSettings("{\"interstitialIntervalSeconds\": 12.5, \"interstitialLevelsBeforeFirst\": 0}");
    Settings::ResetForTests();
    ASSERT_NO_THROW(Settings::Load());
    EXPECT_FLOAT_EQ(Settings::interstitialIntervalSeconds(), 12.5f);
    EXPECT_EQ(Settings::interstitialLevelsBeforeFirst(), 0);

    // An empty object has neither field, so 60 and 3 must come from the defaults here and not from
    // the shipped file.
    WriteSettings("{}");
    Settings::ResetForTests();
    ASSERT_NO_THROW(Settings::Load());
    EXPECT_FLOAT_EQ(Settings::interstitialIntervalSeconds(), 60.0f);
    EXPECT_EQ(Settings::interstitialLevelsBeforeFirst(), 3);

    // A negative interval, a number written as a string and a fractional level count stop the
    // load, whereas key strings of the wrong shape are used with a warning.
    for (const char* text : {"{\"interstitialIntervalSeconds\": -1}", "{\"interstitialIntervalSeconds\": \"60\"}",
                             "{\"interstitialLevelsBeforeFirst\": 2.5}"}) {
        WriteSettings(text);
        Settings::ResetForTests();
        EXPECT_THROW(Settings::Load(), std::runtime_error) << text;
    }
}
