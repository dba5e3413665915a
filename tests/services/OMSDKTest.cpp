/*
 * Checks how OMSDK turns ad network events into log lines, banner calls and rewards. One fixture
 * puts a fake under it and fires events by hand, which allows orders a real network would not
 * produce; the other uses the local network, whose events arrive as engine time passes. In both,
 * the mediation is handed over before initSDK(), since that call registers the handlers on it. The
 * reward rule runs through many of the tests: one stored action, replaced by a newer request, paid
 * at the end report of a shown video. Results are read from the captured log and from counters.
 */
#include "services/OMSDK.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/app/Settings.h"
#include "platform/log/Debug.h"
#include "platform/sdk/LocalAdMediation.h"
#include "support/EngineFixture.h"
#include "support/FakeAdMediation.h"

using platform::AdEvent;
using platform::AdEventArgs;
using platform::AdsMode;
using platform::Debug;

namespace {

// Matches the whole text of an entry, not a part of it, so trailing spaces in the expected line
// matter. The local copy makes sure that begin and end belong to the same vector.
bool Logged(const std::string& line) {
    auto lines = Debug::CapturedTexts();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts since the capture was last cleared, so a test that clears it in between sees only the
// later lines.
int CountLogged(const std::string& line) {
    auto lines = Debug::CapturedTexts();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// OMSDK over a fake SDK the test drives by hand.
class OMSDKFakeTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The raw pointer is taken before the move, because `fake` is null afterwards and OMSDK
        // owns the object from then on. Initialising last makes the handlers land on the fake and
        // not on the mediation used before.
        auto fake = std::make_unique<FakeAdMediation>();
        fake_ = fake.get();
        OMSDK::Instance().UseMediation(std::move(fake));
        OMSDK::Instance().initSDK();
    }
    FakeAdMediation& fake() { return *fake_; }

private:
    // Not owned: it is valid only while OMSDK keeps this mediation, so a test must not swap in
    // another one and go on using fake().
    FakeAdMediation* fake_ = nullptr;
};

// OMSDK over the local ad network, with short delays.
class OMSDKLocalTest : public EngineFixture {
protected:
    // Returns with one second of engine time already run, so the init and banner events are in the
    // log when the test begins. The timings are set before the network is handed over and started.
    // The returned reference belongs to OMSDK.
    platform::LocalAdMediation& Start(AdsMode mode) {
        auto local = std::make_unique<platform::LocalAdMediation>(mode);
        platform::LocalAdTimings t;
        // A rewarded video lasts one second here. Tests that run 0.5 s are in the middle of it,
        // and those that run 3 s are well past its end.
        t.rewardedSeconds = 1.0f;
        t.interstitialSeconds = 0.5f;
        local->SetTimings(t);
        platform::LocalAdMediation& ref = *local;
        OMSDK::Instance().UseMediation(std::move(local));
        OMSDK::Instance().initSDK();
        engine().RunFor(1.0f);
        return ref;
    }
};

using OMSDKSettingsTest = EngineFixture;

}  // namespace

TEST_F(OMSDKFakeTest, InitStartsTheSdkWithTheAppKeyAndRegistersTheEighteenHandlersInOrder) {
    // SetUp has already called initSDK(), so the test only looks at what the fake recorded: one
    // start, with the key from the settings.
    ASSERT_EQ(fake().initKeys.size(), 1u);
    EXPECT_EQ(fake().initKeys[0], platform::Settings::adAppKey());
    EXPECT_EQ(fake().initKeys[0].size(), 32u);
    const std::vector<AdEvent> expected = {
        AdEvent::InitSucceeded,
        AdEvent::InitFailed,
        AdEvent::RewardedVideoAvailabilityChanged,
        AdEvent::RewardedVideoShown,
        AdEvent::RewardedVideoShowFailed,
        AdEvent::RewardedVideoStarted,
        AdEvent::RewardedVideoEnded,
        AdEvent::RewardedVideoRewarded,
        AdEvent::RewardedVideoClicked,
        AdEvent::RewardedVideoClosed,
        AdEvent::InterstitialAvailabilityChanged,
        AdEvent::InterstitialShown,
        AdEvent::InterstitialShowFailed,
        AdEvent::InterstitialClicked,
        AdEvent::InterstitialClosed,
        AdEvent::BannerLoaded,
        AdEvent::BannerLoadFailed,
        AdEvent::BannerClicked,
    };
    // Compares the full sequence, so a handler that is missing, registered twice or moved fails
    // the test.
    EXPECT_EQ(fake().registrationOrder(), expected);
    EXPECT_EQ(fake().testSuites, 0);  // test mode is off
}

TEST_F(OMSDKFakeTest, EveryEventWritesItsFixedTextWithEmptyDataAndAppendsTheData) {
    struct Case {
        AdEvent kind;
        std::string fixed;
        bool appendsData;
    };
    // These 15 kinds share one pattern and run through the loop. InitSucceeded and the two
    // availability events, which carry a flag, are checked after it, which makes the full 18.
    const Case cases[] = {
        {AdEvent::InitFailed, "OMSDK INIT FAILED,error=", true},
        {AdEvent::RewardedVideoShown, "plume-script: I got RewardedVideoAdOpenedEvent: ", true},
        {AdEvent::RewardedVideoShowFailed, "plume-script: I got RewardedVideoAdShowFailedEvent, error: ", true},
        {AdEvent::RewardedVideoStarted, "plume-script: I got RewardedVideoAdStartedEvent: ", true},
        {AdEvent::RewardedVideoEnded, "plume-script: I got RewardedVideoAdEndedEvent: ", true},
        {AdEvent::RewardedVideoRewarded, "plume-script: I got RewardedVideoAdRewardedEvent: ", true},
        {AdEvent::RewardedVideoClicked, "plume-script: I got RewardedVideoAdClickedEvent, name = ", true},
        {AdEvent::RewardedVideoClosed, "plume-script: I got RewardedVideoAdClosedEvent: ", true},
        {AdEvent::InterstitialShown, "plume-script: I got InterstitialAdOpenedEvent: ", true},
        {AdEvent::InterstitialShowFailed, "plume-script: I got InterstitialAdShowFailedEvent, code: ", true},
        {AdEvent::InterstitialClicked, "plume-script: I got InterstitialAdClickedEvent: ", true},
        {AdEvent::InterstitialClosed, "plume-script: I got InterstitialAdClosedEvent: ", true},
        {AdEvent::BannerLoadFailed, "plume-script: I got BannerLoadFailedEvent: ", true},
        {AdEvent::BannerLoaded, "plume-script: I got BannerLoadSuccessEvent ", false},
        {AdEvent::BannerClicked, "plume-script: I got BannerClickedEvent", false},
    };
    for (const Case& c : cases) {
        // Cleared before each event, so that back() cannot be a line left over from the previous
        // one.
        Debug::ClearCapture();
        fake().Fire(c.kind, AdEventArgs{});
        ASSERT_FALSE(Debug::CapturedTexts().empty()) << c.fixed;
        EXPECT_EQ(Debug::CapturedTexts().back(), c.fixed);

        Debug::ClearCapture();
        AdEventArgs data;
        // The same word goes into all three text fields, so the check holds whichever field a
        // message takes its data from. RewardedVideoShown, for example, must then end in
        // "OpenedEvent: Scene7", while BannerClicked must read the same as without data.
        data.scene = "Scene7";
        data.error = "Scene7";
        data.placementId = "Scene7";
        fake().Fire(c.kind, data);
        EXPECT_EQ(Debug::CapturedTexts().back(), c.appendsData ? c.fixed + "Scene7" : c.fixed);
    }
    Debug::ClearCapture();
    fake().Fire(AdEvent::InitSucceeded);
    EXPECT_EQ(Debug::CapturedTexts().back(), "OMSDK INIT SUCCESS");
    for (bool flag : {true, false}) {
        AdEventArgs a;
        a.available = flag;
        // The flag is written with a capital letter, as True or False, not as the 1 or 0 a C++
        // stream prints by default.
        const std::string word = flag ? "True" : "False";
        fake().Fire(AdEvent::RewardedVideoAvailabilityChanged, a);
        EXPECT_EQ(Debug::CapturedTexts().back(), "plume-script: I got RewardedVideoAvailabilityChangedEvent, value = " + word);
        fake().Fire(AdEvent::InterstitialAvailabilityChanged, a);
        EXPECT_EQ(Debug::CapturedTexts().back(), "plume-script: I got InterstitialAdReadyEvent: " + word);
    }
}

TEST_F(OMSDKFakeTest, InitSuccessLoadsTheStandardBannerAtTheBottomAndItsLoadDisplaysIt) {
    fake().Fire(AdEvent::InitSucceeded);
    ASSERT_EQ(fake().bannerLoads.size(), 1u);
    EXPECT_EQ(fake().bannerLoads[0], platform::Settings::adBannerId());
    EXPECT_EQ(fake().bannerSize, platform::BannerSize::Standard);
    EXPECT_EQ(fake().bannerPosition, platform::BannerPosition::Bottom);
    // Loading and displaying are two steps: the banner may be displayed only after the network
    // reports it loaded, which the next event does.
    EXPECT_TRUE(fake().bannerDisplays.empty());
    fake().Fire(AdEvent::BannerLoaded);
    ASSERT_EQ(fake().bannerDisplays.size(), 1u);
    EXPECT_EQ(fake().bannerDisplays[0], platform::Settings::adBannerId());
}

TEST_F(OMSDKFakeTest, InterstitialIsShownForItsSceneOnlyWhenReady) {
    // Not ready, so this request is dropped and not kept for later. Once the flag is set, the two
    // calls below give exactly two shows, not three.
    OMSDK::Instance().showInterAd();
    EXPECT_TRUE(fake().interstitialScenes.empty());
    fake().interstitialReady = true;
    OMSDK::Instance().showInterAd();
    OMSDK::Instance().showInterAd();
    EXPECT_EQ(fake().interstitialScenes, (std::vector<std::string>{"Your Video SceneName", "Your Video SceneName"}));
}

TEST_F(OMSDKFakeTest, RequestWithNoVideoReadyShowsNothingAndAStrayEndReportPaysNothing) {
    int runs = 0;
    // No video is showing and none is ready, so this request earns nothing, not even when an end
    // report arrives later. The report itself is still logged.
    OMSDK::Instance().ShowVideoAd([&] { ++runs; });
    engine().RunFor(1.0f);
    EXPECT_TRUE(fake().rewardedScenes.empty());
    EXPECT_EQ(runs, 0);
    fake().Fire(AdEvent::RewardedVideoEnded);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Logged("plume-script: I got RewardedVideoAdEndedEvent: "));
}

TEST_F(OMSDKFakeTest, AShownVideoPaysTheLatestStoredActionOnceHoweverOftenItsEndIsReported) {
    fake().rewardedReady = true;
    int first = 0, second = 0;
    OMSDK::Instance().ShowVideoAd([&] { ++first; });
    // Asked again while the video plays: nothing more is shown, but this action is the one paid.
    fake().rewardedReady = false;
    // Readiness is off, so the fake gets no second show call. The action still replaces the first
    // one, because a video is already being shown and its end is yet to come.
    OMSDK::Instance().ShowVideoAd([&] { ++second; });
    EXPECT_EQ(fake().rewardedScenes.size(), 1u);
    AdEventArgs args;
    args.scene = "SampleScene";
    fake().Fire(AdEvent::RewardedVideoEnded, args);
    // The first report used up the action, so this one pays nothing: `second` stays at 1 while the
    // log line is written a second time.
    fake().Fire(AdEvent::RewardedVideoEnded, args);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(CountLogged("plume-script: I got RewardedVideoAdEndedEvent: SampleScene"), 2);

    // The next shown video pays again.
    fake().rewardedReady = true;
    OMSDK::Instance().ShowVideoAd([&] { ++second; });
    fake().Fire(AdEvent::RewardedVideoEnded, args);
    EXPECT_EQ(second, 2);
}

TEST_F(OMSDKFakeTest, OnlyTheLatestRequestsActionRunsAndOnlyOnTheEndReport) {
    fake().rewardedReady = true;
    int first = 0, second = 0;
    OMSDK::Instance().ShowVideoAd([&] { ++first; });
    // This call shares the stored action and the scene name with ShowVideoAd, so it replaces the
    // first request. Its close and error actions fail the test if they run, even though the closed
    // and show-failed events are fired below.
    OMSDK::Instance().showRewaredAd([&] { ++second; }, [] { FAIL() << "close action"; }, [] { FAIL() << "error action"; },
                                    3);
    EXPECT_EQ(fake().rewardedScenes, (std::vector<std::string>{"SampleScene", "SampleScene"}));
    for (AdEvent k : {AdEvent::RewardedVideoShown, AdEvent::RewardedVideoStarted, AdEvent::RewardedVideoRewarded,
                      AdEvent::RewardedVideoClosed, AdEvent::RewardedVideoShowFailed, AdEvent::RewardedVideoClicked})
        fake().Fire(k);
    // None of the six events pays, and none of them discards the action either: the end report
    // that follows still runs it, even after a failed show and a close.
    EXPECT_EQ(first + second, 0);
    fake().Fire(AdEvent::RewardedVideoEnded);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(OMSDKFakeTest, ActionRunsBeforeTheEndedLineAndAFailingOrReentrantActionStillGetsTheLine) {
    fake().rewardedReady = true;
    const std::string ended = "plume-script: I got RewardedVideoAdEndedEvent: SampleScene";
    AdEventArgs args;
    args.scene = "SampleScene";
    // Starts as true, so the check fails as well if the action never runs. Only an action that
    // finds the ended line not yet logged sets it to false.
    bool lineBeforeAction = true;
    OMSDK::Instance().ShowVideoAd([&] { lineBeforeAction = Logged(ended); });
    fake().Fire(AdEvent::RewardedVideoEnded, args);
    EXPECT_FALSE(lineBeforeAction);
    EXPECT_TRUE(Logged(ended));

    Debug::ClearCapture();
    // The exception must stop at OMSDK: it is counted as one error, and the ended line is still
    // written after it.
    OMSDK::Instance().ShowVideoAd([] { throw std::runtime_error("reward broke"); });
    fake().Fire(AdEvent::RewardedVideoEnded, args);
    EXPECT_EQ(Debug::ErrorCount(), 1);
    EXPECT_TRUE(Logged(ended));

    // An action that asks for another video replaces itself while it runs.
    Debug::ClearCapture();
    int inner = 0;
    // The first end report runs the outer action, which stores the inner one; the second report
    // runs that. The slot has to be emptied before the action runs, because clearing it afterwards
    // would lose the new request.
    OMSDK::Instance().ShowVideoAd([&] { OMSDK::Instance().ShowVideoAd([&] { ++inner; }); });
    fake().Fire(AdEvent::RewardedVideoEnded, args);
    EXPECT_EQ(inner, 0);
    fake().Fire(AdEvent::RewardedVideoEnded, args);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(CountLogged(ended), 2);
    // The error from the throwing action above is gone from this count, because the capture was
    // cleared after it.
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_F(OMSDKLocalTest, ReadyNetworkStartsShowsTheBottomBannerAndLogsTheStart) {
    platform::LocalAdMediation& ads = Start(AdsMode::Ready);
    EXPECT_TRUE(Logged("OMSDK INIT SUCCESS"));
    EXPECT_TRUE(Logged("plume-script: I got RewardedVideoAvailabilityChangedEvent, value = True"));
    EXPECT_TRUE(Logged("plume-script: I got InterstitialAdReadyEvent: True"));
    EXPECT_TRUE(Logged("plume-script: I got BannerLoadSuccessEvent "));
    // The banner is visible without a call from the test: a successful init loads it, and its load
    // event displays it.
    EXPECT_TRUE(ads.banner().visible);
    EXPECT_EQ(ads.banner().position, platform::BannerPosition::Bottom);
}

TEST_F(OMSDKLocalTest, TwoRewardedRequestsBeforeAnyVideoEndsRunOnlyTheSecondAction) {
    platform::LocalAdMediation& ads = Start(AdsMode::Ready);
    int first = 0, second = 0;
    OMSDK::Instance().ShowVideoAd([&] { ++first; });
    // Half of the one-second video has passed, so the second request arrives while the placeholder
    // is still on screen.
    engine().RunFor(0.5f);
    EXPECT_TRUE(ads.placeholder().visible);
    OMSDK::Instance().ShowVideoAd([&] { ++second; });
    engine().RunFor(3.0f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // One ended line means the second request started no video of its own; it only took over the
    // reward of the running one.
    EXPECT_EQ(CountLogged("plume-script: I got RewardedVideoAdEndedEvent: SampleScene"), 1);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_F(OMSDKLocalTest, RewardedVideoLogsItsEventsInNetworkOrderAndPaysOnce) {
    Start(AdsMode::Ready);
    // Drops the lines from the start, so only what this request causes is left.
    Debug::ClearCapture();
    int runs = 0;
    OMSDK::Instance().ShowVideoAd([&] { ++runs; });
    // Asking for a video pays nothing by itself; the reward waits for engine time to pass.
    EXPECT_EQ(runs, 0);
    engine().RunFor(3.0f);
    EXPECT_EQ(runs, 1);
    std::vector<std::string> videoLines;
    for (const std::string& l : Debug::CapturedTexts())
        if (l.find("RewardedVideoAd") != std::string::npos) videoLines.push_back(l);
    // The filter leaves out the availability lines, as "RewardedVideoAvailability" does not
    // contain "RewardedVideoAd". The ended event comes before the rewarded and closed ones, so the
    // reward is paid while the video is still to be closed.
    EXPECT_EQ(videoLines, (std::vector<std::string>{
                              "plume-script: I got RewardedVideoAdOpenedEvent: SampleScene",
                              "plume-script: I got RewardedVideoAdStartedEvent: SampleScene",
                              "plume-script: I got RewardedVideoAdEndedEvent: SampleScene",
                              "plume-script: I got RewardedVideoAdRewardedEvent: SampleScene",
                              "plume-script: I got RewardedVideoAdClosedEvent: SampleScene",
                          }));
}

TEST_F(OMSDKLocalTest, NetworkWithoutAdvertsShowsNothingAndKeepsTheGameGoing) {
    // In this mode the init succeeds and only the adverts are missing: the banner reports "no
    // fill", and both requests below end without a placeholder, a reward or an error.
    platform::LocalAdMediation& ads = Start(AdsMode::None);
    EXPECT_TRUE(Logged("OMSDK INIT SUCCESS"));
    EXPECT_TRUE(Logged("plume-script: I got BannerLoadFailedEvent: no fill"));
    int runs = 0;
    OMSDK::Instance().ShowVideoAd([&] { ++runs; });
    OMSDK::Instance().showInterAd();
    EXPECT_FALSE(ads.placeholder().visible);
    engine().RunFor(3.0f);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(ads.banner().visible);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_F(OMSDKLocalTest, FailingNetworkLogsItsFailuresAndRunsNoReward) {
    // Here the init itself reports failure. The requests below still reach the network, which
    // answers each with a show-failed event.
    Start(AdsMode::Fail);
    EXPECT_TRUE(Logged("OMSDK INIT FAILED,error=local ad network is set to fail"));
    int runs = 0;
    OMSDK::Instance().ShowVideoAd([&] { ++runs; });
    OMSDK::Instance().showInterAd();
    engine().RunFor(3.0f);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Logged("plume-script: I got RewardedVideoAdShowFailedEvent, error: local ad network is set to fail"));
    EXPECT_TRUE(Logged("plume-script: I got InterstitialAdShowFailedEvent, code: local ad network is set to fail"));
    // Network failures are logged as ordinary lines, so the error count stays at 0.
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

TEST_F(OMSDKSettingsTest, AdNetworkModeComesFromTheSettings) {
    // The singletons are reset on each call, so OMSDK is built anew and picks its mode from the
    // current settings. The cast is unchecked and relies on the default mediation being the local
    // one.
    auto mode = [] {
        ResetAllSingletonsForTests();
        return static_cast<platform::LocalAdMediation&>(OMSDK::Instance().mediation()).mode();
    };
    EXPECT_EQ(mode(), AdsMode::None);  // headless default
    platform::Application::SetHeadless(false);
    EXPECT_EQ(mode(), AdsMode::Ready);  // window default
    // An explicit setting wins over the default: the application is still in window mode, which
    // gave Ready a moment ago.
    platform::Settings::SetAdsMode(AdsMode::Fail);
    EXPECT_EQ(mode(), AdsMode::Fail);
}
