/*
 * Exercises the bridge's recording, sharing, ad and delayed calls. The first case expects no
 * callback, no scene object and no log line beyond those of the settings; the others check where
 * the ad unit ids come from, and that a delayed call waits for simulated time and turns an
 * exception into a logged error.
 */
#include "services/Vornix.h"

#include <gtest/gtest.h>

#include "platform/app/Settings.h"
#include "support/EngineFixture.h"

namespace {

// Reaches the bridge's delayed-call routine.
class DelayingVornix : public Vornix {
public:
    using Vornix::DelayCallback;
    using Vornix::DoShare;
};

using VornixTest = EngineFixture;

}  // namespace

TEST_F(VornixTest, RunWinAndShareChangeNothingAndRaiseNoFailure) {
    Vornix& bridge = Vornix::Instance();
    int actions = 0;
    bridge.Init();
    bridge.StartRecord();
    engine().RunFor(1.0f);
    bridge.EndRecord();
    bridge.Share([&] { ++actions; });
    bridge.ShowInterAd(true);
    bridge.ShowVideoAd([&] { ++actions; });
    engine().RunFor(1.0f);
    EXPECT_EQ(actions, 0);
    // The bridge logs nothing of its own (reading the settings may note what it does not mask).
    for (const std::string& line : platform::Debug::CapturedTexts())
        EXPECT_EQ(line.rfind("settings: ", 0), 0u) << line;
    EXPECT_EQ(engine().objectCount(), 0u);
}

TEST_F(VornixTest, AdUnitIdsComeFromTheSettings) {
    EXPECT_EQ(Vornix::Instance().interAdId, platform::Settings::bridgeInterstitialUnit());
    EXPECT_EQ(Vornix::Instance().videoAdId, platform::Settings::bridgeRewardUnit());
    EXPECT_EQ(Vornix::Instance().interAdId.size(), 18u);
    EXPECT_NE(Vornix::Instance().interAdId, Vornix::Instance().videoAdId);
}

TEST_F(VornixTest, DelayedCallRunsATenthOfASecondLaterAndAFailureIsLogged) {
    engine().SetSimulatedStep(0.02f);
    DelayingVornix bridge;
    int runs = 0;
    // Both calls raise the same counter, so a count of exactly 1 on the fifth frame shows that
    // DoShare did not run its action.
    bridge.DoShare([&] { ++runs; });
    bridge.DelayCallback([&] { ++runs; });
    engine().RunFrames(4);  // 0.08 s
    EXPECT_EQ(runs, 0);
    engine().RunFrames(1);  // 0.10 s
    EXPECT_EQ(runs, 1);

    bridge.DelayCallback([] { throw std::runtime_error("share failed"); });
    // Six frames of 0.02 s make 0.12 s, past the 0.1 s delay.
    engine().RunFrames(6);
    EXPECT_EQ(platform::Debug::ErrorCount(), 1);
    EXPECT_NE(platform::Debug::CapturedTexts().back().find("share failed"), std::string::npos);
}
