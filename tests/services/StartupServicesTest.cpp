/*
 * Runs the start-up services inside the engine and checks what they leave behind: SDK state,
 * captured log lines and records in the analytics file. The fixture resets the singletons before
 * each case, so a replacement SDK has to be handed over before the service is started.
 * ManualSocial serves the case where the moment of initialisation matters, and RunStartupAndPlay
 * produces the mix of ads, recording and events that the last case searches for setting values.
 * Some results arrive frames later, so the engine is run before they are checked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/app/Settings.h"
#include "platform/sdk/LocalAdMediation.h"
#include "platform/sdk/LocalAnalyticsSdk.h"
#include "platform/sdk/LocalSocialSdk.h"
#include "services/AnalyticsEvents.h"
#include "services/AppsFlyerManager.h"
#include "services/FlurryStart.h"
#include "services/OMSDK.h"
#include "services/SocialStart.h"
#include "services/Vornix.h"
#include "support/AnalyticsLines.h"
#include "support/EngineFixture.h"

namespace {

// A social SDK that is already initialised, or initialises only when the test says so.
class ManualSocial : public platform::SocialSdk {
public:
    bool IsInitialized() const override { return initialized; }
    // Stores the callback instead of running it, so the test decides when initialisation finishes.
    void Init(std::function<void()> cb) override { pending.push_back(std::move(cb)); }
    void ActivateApp() override { ++activations; }
    bool initialized = false;
    std::vector<std::function<void()>> pending;
    int activations = 0;
};

// The first three start-up steps, as the launcher runs them, then a little play.
void RunStartupAndPlay(platform::Engine& engine) {
    OMSDK::Instance().initSDK();
    FlurryStart::Instance().initFlurry();
    SocialStart::Instance().StartSocial();
    engine.RunFor(1.0f);
    // The reward callback captures this local by reference, so the video has to finish within the
    // frames run below, before the function returns.
    int rewards = 0;
    OMSDK::Instance().ShowVideoAd([&] { ++rewards; });
    OMSDK::Instance().showInterAd();
    engine.RunFor(5.0f);
    OMSDK::Instance().showInterAd();
    engine.RunFor(3.0f);
    Vornix::Instance().StartRecord();
    Vornix::Instance().EndRecord();
    AnalyticsEvents::SendLevelComplete(2);
    AppsFlyerManager::Instance().sendEventString("three_gold", std::nullopt);
    AnalyticsEvents::SendPlayTime();
    EXPECT_EQ(rewards, 1);
}

using StartupServicesTest = EngineFixture;

}  // namespace

TEST_F(StartupServicesTest, AnalyticsStartsWithItsFixedOptionsAndTheKey) {
    FlurryStart::Instance().initFlurry();
    auto& sdk = static_cast<platform::LocalAnalyticsSdk&>(FlurryStart::Instance().sdk());
    ASSERT_TRUE(sdk.started());
    EXPECT_TRUE(sdk.options().crashReporting);
    EXPECT_TRUE(sdk.options().logEnabled);
    EXPECT_EQ(sdk.options().logLevel, platform::AnalyticsLogLevel::Verbose);
    EXPECT_TRUE(sdk.options().messaging);
    auto r = AnalyticsFileRecords();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["params"]["apiKey"], "given");
}

TEST_F(StartupServicesTest, SocialStartActivatesAtOnceWhenInitialisedElseAfterInitialising) {
    auto sdk = std::make_unique<ManualSocial>();
    // Taken before the move: SocialStart then owns the object, and the reference is usable as long
    // as it keeps that SDK.
    ManualSocial& social = *sdk;
    SocialStart::Instance().UseSdk(std::move(sdk));
    SocialStart::Instance().StartSocial();
    EXPECT_EQ(social.activations, 0);
    ASSERT_EQ(social.pending.size(), 1u);
    social.initialized = true;
    // Finishes the first start by hand; until this call the service had asked for initialisation
    // but activated nothing.
    social.pending[0]();
    EXPECT_EQ(social.activations, 1);
    SocialStart::Instance().StartSocial();
    EXPECT_EQ(social.activations, 2);
    // Still one request: the second start found the SDK initialised and activated it without
    // calling Init again.
    EXPECT_EQ(social.pending.size(), 1u);
}

TEST_F(StartupServicesTest, LocalSocialNetworkRecordsInitAndActivation) {
    SocialStart::Instance().StartSocial();
    engine().RunFrames(2);
    auto& sdk = static_cast<platform::LocalSocialSdk&>(SocialStart::Instance().sdk());
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(sdk.activations(), 1);
}

TEST_F(StartupServicesTest, NoSettingValueAppearsInTheLogOrTheAnalyticsFile) {
    struct Override {
        const char* env;
        const char* value;
    };
    const Override overrides[] = {
        {"ORCHARD_AD_APP_KEY", "OvnGkwEqfTciQncMneOpdKvjCqgLmq85"},
        {"ORCHARD_AD_BANNER_ID", "64208"},
        {"ORCHARD_ANALYTICS_KEY", "OVRANALYTICSKEY00020"},
        {"ORCHARD_BRIDGE_INTERSTITIAL_UNIT", "ovrinterstitial018"},
        {"ORCHARD_BRIDGE_REWARD_UNIT", "ovrrewardunit00018"},
    };
    for (bool withEnvironment : {false, true}) {
        SCOPED_TRACE(withEnvironment ? "environment" : "file");
        // Both passes share one engine, so singletons, settings, log and file are cleared here.
        // Without that the second pass could reuse settings read by the first, and its records
        // would add to the six counted below.
        ResetAllSingletonsForTests();
        platform::Settings::ResetForTests();
        if (withEnvironment)
            for (const Override& o : overrides) setenv(o.env, o.value, 1);
        platform::Settings::SetAdsMode(platform::AdsMode::Ready);
        platform::Debug::ClearCapture();
        std::filesystem::remove(platform::JsonLinesRecorder::FilePath());

        RunStartupAndPlay(engine());
        const std::vector<std::string> values = {
            platform::Settings::adAppKey(), platform::Settings::adBannerId(), platform::Settings::analyticsKey(),
            platform::Settings::bridgeInterstitialUnit(), platform::Settings::bridgeRewardUnit()};
        if (withEnvironment) {
            // The values were copied above while the overrides were in force. Clearing them before
            // the first ASSERT keeps an early return from leaving them set for later cases.
            for (const Override& o : overrides) unsetenv(o.env);
            EXPECT_EQ(values[0], overrides[0].value);
        }
        auto& ads = static_cast<platform::LocalAdMediation&>(OMSDK::Instance().mediation());
        EXPECT_TRUE(ads.banner().visible);  // the banner id did reach the SDK
        const auto log = platform::Debug::CapturedTexts();
        // Guards against an empty pass: searching a log without lines would succeed and prove
        // nothing.
        ASSERT_GT(log.size(), 10u);
        const auto file = AnalyticsFileLines();
        ASSERT_EQ(file.size(), 6u);  // start, social init, activation, three events
        for (const std::string& v : values) {
            ASSERT_FALSE(v.empty());
            for (const std::string& line : log) EXPECT_EQ(line.find(v), std::string::npos) << line;
            for (const std::string& line : file) EXPECT_EQ(line.find(v), std::string::npos) << line;
        }
        EXPECT_EQ(platform::Debug::ErrorCount(), 0);
    }
}
