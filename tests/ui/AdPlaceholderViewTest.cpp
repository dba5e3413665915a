/*
 * Plays adverts through the OMSDK singleton over a local network and checks what the view puts on
 * screen and what lands in the log. The set-up hands the network to the SDK before starting it,
 * then creates the view and runs a second of engine time. Each test then starts an ad or taps a
 * control, steps the clock and reads the view's objects back. The view is never told about an ad
 * directly; what it shows has to come from the network's state.
 */
#include "ui/AdPlaceholderView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/log/Debug.h"
#include "platform/sdk/LocalAdMediation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "services/OMSDK.h"
#include "support/EngineFixture.h"

using platform::AdsMode;
using platform::GameObject;

namespace {

// OMSDK over a local network that is always ready, with a 2.5 s video; the view on its own object.
class AdPlaceholderViewTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().SetScreenSize(1080, 1920);
        auto local = std::make_unique<platform::LocalAdMediation>(AdsMode::Ready);
        platform::LocalAdTimings t;
        t.rewardedSeconds = 2.5f;
        local->SetTimings(t);
        // The raw pointer is taken before the move, because `local` is empty afterwards and the
        // SDK holds the network.
        network_ = local.get();
        OMSDK::Instance().UseMediation(std::move(local));
        OMSDK::Instance().initSDK();
        view_ = GameObject::Create("AdPlaceholder")->AddComponent<AdPlaceholderView>();
        // Gives the banner time to come up; the banner test asserts it is visible without running
        // another frame.
        engine().RunFor(1.0f);
    }

    AdPlaceholderView& view() { return *view_; }
    platform::LocalAdMediation& network() { return *network_; }
    void Tap(const GameObject& go) {
        // The click only takes effect as frames run, so two follow before the caller looks at the
        // result.
        engine().virtualPointer().Click(platform::UiSystem::Get().ScreenPointOf(go));
        engine().RunFrames(2);
    }
    static bool Logged(const std::string& line) {
        const auto lines = platform::Debug::CapturedTexts();
        // Compares whole lines, so an expected text must match the log entry exactly, scene name
        // included.
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

private:
    platform::LocalAdMediation* network_ = nullptr;
    AdPlaceholderView* view_ = nullptr;
};

}  // namespace

TEST_F(AdPlaceholderViewTest, TheBannerIsAStripAtTheBottomAndTapsReachTheNetwork) {
    ASSERT_TRUE(network().banner().visible);
    GameObject& strip = *view().bannerObject();
    EXPECT_TRUE(strip.activeInHierarchy());
    const platform::Rect& r = strip.GetComponent<platform::RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(r.y, 0.0f);
    EXPECT_FLOAT_EQ(r.width, 1080.0f);
    // The strip is 50 dp high, converted with the view's own scale, and as wide as the screen set
    // in SetUp.
    EXPECT_FLOAT_EQ(r.height, 50.0f * AdPlaceholderView::kUnitsPerDp);
    EXPECT_FALSE(view().placeholderObject()->activeSelf());
    Tap(strip);
    engine().RunFor(0.2f);
    EXPECT_TRUE(Logged("plume-script: I got BannerClickedEvent"));
}

TEST_F(AdPlaceholderViewTest, ARewardedVideoCoversTheScreenWithItsCountdownUntilItEnds) {
    int rewarded = 0;
    OMSDK::Instance().ShowVideoAd([&] { ++rewarded; });
    engine().RunFrames(1);
    GameObject& panel = *view().placeholderObject();
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(view().titleText()->text(), "Rewarded video");
    // Whole seconds are rounded up: just under 2.5 s left reads "3", and a second later about 1.5
    // s reads "2".
    EXPECT_EQ(view().countdownText()->text(), "3");
    engine().RunFor(1.0f);
    EXPECT_EQ(view().countdownText()->text(), "2");
    Tap(panel);
    engine().RunFor(0.2f);
    EXPECT_TRUE(Logged("plume-script: I got RewardedVideoAdClickedEvent, name = SampleScene"));
    // 1.0 + 0.2 + 1.6 s and a few frames come to about 2.8 s, past the 2.5 s video, so the reward
    // must have come exactly once.
    engine().RunFor(1.6f);
    EXPECT_EQ(rewarded, 1);
    engine().RunFor(0.3f);
    EXPECT_FALSE(panel.activeSelf()) << "the panel goes once the video has closed";
}

TEST_F(AdPlaceholderViewTest, CloseEndsTheVideoEarlyWithoutAReward) {
    int rewarded = 0;
    OMSDK::Instance().ShowVideoAd([&] { ++rewarded; });
    engine().RunFor(0.5f);
    ASSERT_TRUE(view().placeholderObject()->activeSelf());
    Tap(*view().closeObject());
    EXPECT_FALSE(view().placeholderObject()->activeSelf());
    // Runs well past the video's natural end, so a reward that was merely delayed would be caught
    // too.
    engine().RunFor(3.0f);
    EXPECT_EQ(rewarded, 0);
    EXPECT_TRUE(Logged("plume-script: I got RewardedVideoAdClosedEvent: SampleScene"));
}

// The player reads the network's own words: the format, the countdown and, on rewarded videos
// only, the line about the reward. The placement's scene name stays in the log. The banner is
// hidden while the panel covers the screen.
TEST_F(AdPlaceholderViewTest, EachFormatShowsItsOwnWordsAndCoversTheBanner) {
    const struct {
        const char* title;
        bool rewardLine;
        std::function<void()> show;
    } cases[] = {
        {"Rewarded video", true, [] { OMSDK::Instance().ShowVideoAd([] {}); }},
        {"Advert", false, [] { OMSDK::Instance().showInterAd(); }},
    };
    for (const auto& c : cases) {
        // From the second round on this also needs the previous advert to have given the banner
        // back.
        ASSERT_TRUE(view().bannerObject()->activeSelf()) << c.title;
        c.show();
        engine().RunFrames(1);
        GameObject& panel = *view().placeholderObject();
        ASSERT_TRUE(panel.activeSelf()) << c.title;
        EXPECT_EQ(view().titleText()->text(), c.title);
        EXPECT_EQ(view().rewardNoteText()->gameObject().activeInHierarchy(), c.rewardLine) << c.title;
        for (const platform::Text* text : panel.GetComponentsInChildren<platform::Text>()) {
            EXPECT_EQ(text->text().find("Scene"), std::string::npos) << text->text();
        }
        EXPECT_FALSE(view().bannerObject()->activeSelf()) << c.title;
        // Nobody taps close here: five seconds must be enough for either format to end by itself.
        engine().RunFor(5.0f);
        EXPECT_FALSE(panel.activeSelf()) << c.title;
        EXPECT_TRUE(view().bannerObject()->activeSelf()) << c.title;
    }
}
