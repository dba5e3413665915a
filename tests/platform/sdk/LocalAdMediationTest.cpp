/*
 * Drives a local ad network in engine time and checks which events it raises, in what order and
 * when. The fixture installs one recording handler per event kind, so a test makes its calls, lets
 * the engine run for some seconds and compares the record with the sequence it expects. Events are
 * expected while the engine runs, not from inside the call that causes them, so the record is read
 * after RunFor. State that can be asked for directly, such as availability, the placeholder and
 * the banner, is also checked straight after a call.
 */
#include "platform/sdk/LocalAdMediation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/time/Time.h"
#include "support/EngineFixture.h"
#include "support/FakeAdMediation.h"

using namespace platform;

namespace {

struct Heard {
    AdEvent kind;
    AdEventArgs args;
    // Taken from the same clock as a test's own start time, so the two can be subtracted to give a
    // delay in seconds.
    double at;
};

// A local network with every handler recording what it hears and when.
class LocalAdMediationTest : public EngineFixture {
protected:
    // Replaces the network of an earlier call, so a reference returned before is dead afterwards.
    // The handlers are in place before the caller can reach Init, so no init event is missed. The
    // record is not cleared here.
    LocalAdMediation& Make(AdsMode mode) {
        ads_ = std::make_unique<LocalAdMediation>(mode);
        // Relies on the AdEvent values running from 0 to kAdEventCount - 1 without gaps.
        for (size_t i = 0; i < kAdEventCount; ++i) {
            AdEvent kind = static_cast<AdEvent>(i);
            ads_->SetHandler(kind, [this, kind](const AdEventArgs& a) {
                heard.push_back({kind, a, Time::realtimeSinceStartupAsDouble()});
            });
        }
        return *ads_;
    }
    // One second is enough for init and both availability events to arrive. Clearing them lets a
    // test start from an empty record.
    LocalAdMediation& Ready() {
        LocalAdMediation& a = Make(AdsMode::Ready);
        a.Init("key");
        engine().RunFor(1.0f);
        heard.clear();
        return a;
    }
    // What was heard, without the availability changes.
    std::vector<AdEvent> Kinds() const {
        // Arrival order is kept so that whole sequences can be compared. Availability changes fall
        // among the events of a show, so tests check them separately.
        std::vector<AdEvent> out;
        for (const Heard& h : heard)
            if (h.kind != AdEvent::RewardedVideoAvailabilityChanged && h.kind != AdEvent::InterstitialAvailabilityChanged)
                out.push_back(h.kind);
        return out;
    }
    // The earliest match wins when an event came more than once. The pointer leads into heard, so
    // it is good only until the next event is recorded or the record is cleared.
    const Heard* Find(AdEvent kind) const {
        for (const Heard& h : heard)
            if (h.kind == kind) return &h;
        return nullptr;
    }

    std::unique_ptr<LocalAdMediation> ads_;
    std::vector<Heard> heard;
};

}  // namespace

TEST_F(LocalAdMediationTest, ReadyNetworkInitialisesLaterAndThenOffersBothFormats) {
    LocalAdMediation& ads = Make(AdsMode::Ready);
    ads.Init("key");
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    engine().RunFor(1.0f);
    ASSERT_NE(Find(AdEvent::InitSucceeded), nullptr);
    EXPECT_TRUE(Find(AdEvent::RewardedVideoAvailabilityChanged)->args.available);
    EXPECT_TRUE(Find(AdEvent::InterstitialAvailabilityChanged)->args.available);
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
    EXPECT_TRUE(ads.IsInterstitialReady());
}

TEST_F(LocalAdMediationTest, RewardedVideoRaisesShownStartedEndedRewardedClosedAfterItsCountdown) {
    LocalAdMediation& ads = Ready();
    const double start = Time::realtimeSinceStartupAsDouble();
    ads.ShowRewardedVideo("SampleScene");
    EXPECT_TRUE(heard.empty());  // never from inside the call
    // Availability drops within the call itself, while the event announcing the change comes
    // later, once the engine runs.
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    engine().RunFor(5.0f);
    EXPECT_EQ(Kinds(), (std::vector<AdEvent>{AdEvent::RewardedVideoShown, AdEvent::RewardedVideoStarted,
                                             AdEvent::RewardedVideoEnded, AdEvent::RewardedVideoRewarded,
                                             AdEvent::RewardedVideoClosed}));
    for (AdEvent k : Kinds()) EXPECT_EQ(Find(k)->args.scene, "SampleScene");
    // Events land on frames, so the end may miss the exact length by a little.
    EXPECT_NEAR(Find(AdEvent::RewardedVideoEnded)->at - start, ads.timings().rewardedSeconds, 0.02);
    EXPECT_GT(Find(AdEvent::RewardedVideoShown)->at, start);
    // Unavailable while it played, available again after it closed.
    std::vector<bool> availability;
    for (const Heard& h : heard)
        if (h.kind == AdEvent::RewardedVideoAvailabilityChanged) availability.push_back(h.args.available);
    // Comparing the whole list also rules out the same state being announced twice.
    EXPECT_EQ(availability, (std::vector<bool>{false, true}));
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
}

TEST_F(LocalAdMediationTest, PlaceholderCoversTheScreenWithACountdownUntilTheVideoCloses) {
    LocalAdMediation& ads = Ready();
    EXPECT_FALSE(ads.placeholder().visible);
    ads.ShowRewardedVideo("SampleScene");
    std::vector<int> countdowns;
    // The samples fall at 0, 0.9, 1.8 and 2.7 seconds. A three-second video then has 3.0, 2.1, 1.2
    // and 0.3 seconds left, which rounded up gives 3, 3, 2, 1.
    for (int i = 0; i < 4; ++i) {
        AdPlaceholder p = ads.placeholder();
        ASSERT_TRUE(p.visible);
        EXPECT_EQ(p.format, AdFormat::Rewarded);
        EXPECT_EQ(p.scene, "SampleScene");
        countdowns.push_back(p.countdown);
        engine().RunFor(0.9f);
    }
    EXPECT_EQ(countdowns, (std::vector<int>{3, 3, 2, 1}));
    // The loop ended at 3.6 seconds, so this is 4.1 seconds after the show.
    engine().RunFor(0.5f);
    EXPECT_FALSE(ads.placeholder().visible);
}

TEST_F(LocalAdMediationTest, ClosingTheVideoEarlyReportsNoEndAndNoReward) {
    LocalAdMediation& ads = Ready();
    ads.ShowRewardedVideo("SampleScene");
    engine().RunFor(1.0f);
    ads.ClickPlaceholder();
    ads.ClosePlaceholder();
    EXPECT_FALSE(ads.placeholder().visible);
    // Runs well past the video's full length, so an end or reward still pending from the abandoned
    // show would turn up in the record.
    engine().RunFor(5.0f);
    EXPECT_EQ(Kinds(), (std::vector<AdEvent>{AdEvent::RewardedVideoShown, AdEvent::RewardedVideoStarted,
                                             AdEvent::RewardedVideoClicked, AdEvent::RewardedVideoClosed}));
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
}

TEST_F(LocalAdMediationTest, InterstitialShowsThenClosesAndBlocksOtherAdvertsMeanwhile) {
    LocalAdMediation& ads = Ready();
    ads.ShowInterstitial("Your Video SceneName");
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    EXPECT_EQ(ads.placeholder().format, AdFormat::Interstitial);
    // Asked while the interstitial is up, this is refused with an event and not queued: the
    // failure comes between the interstitial's shown and closed events, and no rewarded video
    // follows.
    ads.ShowRewardedVideo("SampleScene");
    engine().RunFor(5.0f);
    EXPECT_EQ(Kinds(), (std::vector<AdEvent>{AdEvent::InterstitialShown, AdEvent::RewardedVideoShowFailed,
                                             AdEvent::InterstitialClosed}));
    EXPECT_EQ(Find(AdEvent::RewardedVideoShowFailed)->args.error, "another advert is showing");
    EXPECT_EQ(Find(AdEvent::InterstitialClosed)->args.scene, "Your Video SceneName");
    EXPECT_TRUE(ads.IsInterstitialReady());
}

TEST_F(LocalAdMediationTest, BannerLoadsDisplaysAsABottomStripHidesAndReportsClicks) {
    LocalAdMediation& ads = Ready();
    ads.DisplayBanner("12345");
    EXPECT_FALSE(ads.banner().visible);  // not loaded yet
    ads.LoadBanner("12345", BannerSize::Standard, BannerPosition::Bottom);
    EXPECT_EQ(Find(AdEvent::BannerLoaded), nullptr);
    engine().RunFor(1.0f);
    ASSERT_NE(Find(AdEvent::BannerLoaded), nullptr);
    EXPECT_EQ(Find(AdEvent::BannerLoaded)->args.placementId, "12345");
    ads.DisplayBanner("12345");
    EXPECT_TRUE(ads.banner().visible);
    EXPECT_EQ(ads.banner().position, BannerPosition::Bottom);
    EXPECT_FLOAT_EQ(ads.banner().height, 50.0f);
    ads.ClickBanner();
    engine().RunFor(0.5f);
    ASSERT_NE(Find(AdEvent::BannerClicked), nullptr);
    ads.HideBanner("12345");
    EXPECT_FALSE(ads.banner().visible);
}

TEST_F(LocalAdMediationTest, NetworksWithoutAdvertsOrFailingAnswerEveryRequestWithTheirFailure) {
    struct Case {
        AdsMode mode;
        AdEvent initResult;
        // The expected answer to both availability questions after init. A failing network still
        // says yes, so its caller meets the failure only on showing.
        bool claimsReady;
        std::string error;
    };
    const Case cases[] = {
        {AdsMode::None, AdEvent::InitSucceeded, false, "no fill"},
        {AdsMode::Fail, AdEvent::InitFailed, true, "local ad network is set to fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Settings::AdsModeName(c.mode));
        heard.clear();
        LocalAdMediation& ads = Make(c.mode);
        ads.Init("key");
        engine().RunFor(1.0f);
        ASSERT_NE(Find(c.initResult), nullptr);
        EXPECT_EQ(ads.IsRewardedVideoAvailable(), c.claimsReady);
        EXPECT_EQ(ads.IsInterstitialReady(), c.claimsReady);
        // The init and availability events have to go first, because the error check below looks
        // at each recorded entry, not just the filtered kinds.
        heard.clear();
        ads.ShowRewardedVideo("SampleScene");
        ads.ShowInterstitial("Your Video SceneName");
        ads.LoadBanner("12345", BannerSize::Standard, BannerPosition::Bottom);
        EXPECT_FALSE(ads.placeholder().visible);
        engine().RunFor(1.0f);
        EXPECT_EQ(Kinds(), (std::vector<AdEvent>{AdEvent::RewardedVideoShowFailed, AdEvent::InterstitialShowFailed,
                                                 AdEvent::BannerLoadFailed}));
        for (const Heard& h : heard) EXPECT_EQ(h.args.error, c.error);
        EXPECT_FALSE(ads.banner().loaded);
    }
}

TEST_F(LocalAdMediationTest, ProviderDestroyedWhileAnAdvertPlaysRaisesNothingMore) {
    LocalAdMediation& ads = Ready();
    int calls = 0;
    // Takes the place of the fixture's recording handler for this event, which is why the record
    // stays empty although the event is raised once.
    ads.SetHandler(AdEvent::RewardedVideoShown, [&](const AdEventArgs&) {
        ++calls;
        // The network dies while it is still raising this event, so it must not touch its own
        // state once the handler returns. The reference ads is dead from here on.
        ads_.reset();  // a handler that drops the network it listens to
    });
    ads.ShowRewardedVideo("SampleScene");
    engine().RunFor(5.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Kinds(), std::vector<AdEvent>{});
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

// Pacing as a mediation dashboard sets it: the first questions (one per level result) hear
// "not ready", and after an interstitial the next is ready only once the interval has passed.
TEST_F(LocalAdMediationTest, InterstitialsArePacedByQuestionsBeforeTheFirstAndAnIntervalBetween) {
    LocalAdMediation& ads = Ready();
    ads.SetPacing({60.0f, 3});
    // Asking changes the state: each call counts as one question, so three hear no and the fourth,
    // below, hears yes. One extra call here would shift the result.
    for (int question = 1; question <= 3; ++question) EXPECT_FALSE(ads.IsInterstitialReady()) << question;
    EXPECT_TRUE(ads.IsRewardedVideoAvailable()) << "rewarded videos are not paced";
    ASSERT_TRUE(ads.IsInterstitialReady());
    ads.ShowInterstitial("break");
    engine().RunFor(5.0f);
    ASSERT_EQ(Kinds(), (std::vector<AdEvent>{AdEvent::InterstitialShown, AdEvent::InterstitialClosed}));

    engine().RunFor(50.0f);
    EXPECT_FALSE(ads.IsInterstitialReady()) << "55 s after the last one";
    heard.clear();
    ads.ShowInterstitial("asked anyway");
    engine().RunFor(0.5f);
    ASSERT_NE(Find(AdEvent::InterstitialShowFailed), nullptr);
    EXPECT_FALSE(ads.placeholder().visible);
    // Now 5 + 50 + 0.5 + 5 = 60.5 seconds have passed since the show, which is enough only if the
    // refused request in between did not restart the interval.
    engine().RunFor(5.0f);
    EXPECT_TRUE(ads.IsInterstitialReady()) << "60 s after the last one was shown";
}
