#include <gtest/gtest.h>

#include "gameplay/GiftBurstFeedback.h"
#include "gameplay/GiftFruit.h"
#include "gameplay/GiftHitFeedback.h"
#include "gameplay/SlowTime.h"
#include "platform/physics/BoxCollider.h"
#include "support/GameFixture.h"
#include "ui/CoinFlight.h"
#include "ui/GiftWindowBar.h"
#include "ui/PopupLayer.h"

using namespace platform;

namespace {

// The gift of the real level 1, met by the player's "gift_collider" and stroked by a sword, each
// contact handed to every component of the gift as the physics step does.
class GiftHitFeedbackTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        gift = GameObject::FindObjectOfType<GiftFruit>();
        ASSERT_NE(gift, nullptr);
        feedback = gift->gameObject().GetComponent<GiftHitFeedback>();
        ASSERT_NE(feedback, nullptr);
        meet = refs().player->transform().Find("gift_collider")->gameObject().GetComponent<Collider>();
        GameObject* blade = GameObject::Create("sword");
        blade->SetTag("sword");
        sword = blade->AddComponent<BoxCollider>();
        sword->isTrigger = true;
    }

    void Contact(Collider& other) {
        for (const auto& c : gift->gameObject().components()) c->OnTriggerEnter(other);
    }

    GiftFruit* gift = nullptr;
    GiftHitFeedback* feedback = nullptr;
    Collider* meet = nullptr;
    BoxCollider* sword = nullptr;
};

}  // namespace

// The bar shows from the frame the window opens to the frame it closes, running down from full
// to empty over those 3 s of real time, whatever the time scale.
TEST_F(GiftHitFeedbackTest, TheWindowsBarRunsDownForExactlyTheWindow) {
    GiftWindowBar* bar = GiftWindowBar::Find();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->shown());
    // Held in slow motion: the player's slow zone would set the scale back to 1 every frame.
    refs().player->transform().Find("slow_zone")->gameObject().GetComponent<SlowTime>()->SetEnabled(false);
    Time::SetTimeScale(0.1f);
    Contact(*meet);
    ASSERT_TRUE(gift->windowOpen());
    EXPECT_TRUE(bar->shown());
    EXPECT_FLOAT_EQ(bar->left(), 1.0f);
    float last = 1.0f;
    int frames = 0;
    while (gift->windowOpen() && frames < 400) {
        engine().RunFrames(1);
        ++frames;
        ASSERT_FLOAT_EQ(Time::timeScale(), 0.1f);
        EXPECT_EQ(bar->shown(), gift->windowOpen()) << "frame " << frames;
        if (bar->shown()) {
            EXPECT_LE(bar->left(), last);
            last = bar->left();
            if (frames == 90) {
                EXPECT_NEAR(bar->left(), 0.5f, 0.02f) << "half of it gone after 1.5 s";
            }
        }
    }
    Time::SetTimeScale(1.0f);
    EXPECT_NEAR(frames / 60.0f, GiftFruit::windowSeconds, 1.5f / 60.0f);
    EXPECT_LT(last, 0.02f) << "empty as the window closes";
    EXPECT_FALSE(bar->shown());
}

// A gift switched off or destroyed while its window is open (a level left half-way) takes the
// bar with it at once, and the bar opens again for the next gift.
TEST_F(GiftHitFeedbackTest, TheBarGoesWithAGiftThatGoesBeforeItsWindowCloses) {
    GiftWindowBar* bar = GiftWindowBar::Find();
    for (bool destroy : {false, true}) {
        GameObject* copy = Instantiate(gift->gameObject());
        engine().RunFrames(1);
        GiftFruit* next = copy->GetComponent<GiftFruit>();
        for (const auto& c : copy->components()) c->OnTriggerEnter(*meet);
        ASSERT_TRUE(next->windowOpen()) << "destroy " << destroy;
        ASSERT_TRUE(bar->shown());
        if (destroy) {
            Object::Destroy(copy);
        } else {
            copy->SetActive(false);
        }
        engine().RunFrames(1);
        EXPECT_FALSE(bar->shown()) << "destroy " << destroy;
    }
}

// Each paid stroke squashes the gift's look (never the gift's own position, which the burst's
// tremble shakes), pops "+20" and sends coins to the counter; strokes before the window opens pay
// and show nothing. The pay is the gift's own: 20 a hit.
TEST_F(GiftHitFeedbackTest, EveryPaidStrokeSquashesTheLookPopsItsCoinsAndNothingElse) {
    PopupLayer* popups = PopupLayer::Find();
    CoinFlight* coins = CoinFlight::Find();
    const int32_t money = save()._money;
    const Vector3 where = gift->transform().position();

    Contact(*sword);
    engine().RunFrames(1);
    EXPECT_EQ(feedback->hitsShown(), 0);
    EXPECT_EQ(popups->count(), 0);

    Contact(*meet);
    for (int hit = 1; hit <= 3; ++hit) {
        const int flying = coins->inFlight();
        Contact(*sword);
        engine().RunFrames(2);
        EXPECT_EQ(feedback->hitsShown(), hit);
        EXPECT_LT(feedback->lookScale().y, 0.95f) << "hit " << hit;
        EXPECT_GT(feedback->lookScale().x, 1.0f) << "hit " << hit;
        EXPECT_EQ(gift->transform().position(), where);
        EXPECT_EQ(popups->newest()->text(), "+" + std::to_string(GiftFruit::coinsPerHit));
        EXPECT_GT(coins->inFlight(), flying);
        engine().RunFor(0.5f);
        EXPECT_LT(Vector3::Distance(feedback->lookScale(), Vector3::One()), 1e-4f) << "settled after hit " << hit;
    }
    EXPECT_EQ(save()._money, money + 3 * GiftFruit::coinsPerHit);
}

// The burst throws chunks that are gone within their life, and a shower of coins that fly over
// the win window and all land on the counter.
TEST_F(GiftHitFeedbackTest, TheBurstThrowsChunksAndCoinsThatReachTheCounter) {
    CoinFlight* coins = CoinFlight::Find();
    Contact(*meet);
    engine().RunFor(GiftFruit::windowSeconds + 1.8f + 0.05f);
    ASSERT_FALSE(gift->gameObject().activeSelf()) << "the gift has burst";
    GameObject* boom = GameObject::Find("boomEffect(Clone)");
    ASSERT_NE(boom, nullptr);
    GiftBurstFeedback* burst = boom->GetComponent<GiftBurstFeedback>();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->chunksFlying(), burst->pieces);
    EXPECT_EQ(coins->inFlight(), burst->coins);
    EXPECT_NE(GameObject::Find("gift_chunk"), nullptr);
    engine().RunFrames(2);
    ASSERT_NE(Page(PageType::win), nullptr);
    const Transform* canvas = coins->transform().parent();
    EXPECT_EQ(canvas->GetChild(canvas->childCount() - 1), &coins->transform()) << "the coins fly over the win window";
    engine().RunFor(burst->life + 0.1f);
    EXPECT_EQ(burst->chunksFlying(), 0);
    EXPECT_EQ(GameObject::Find("gift_chunk"), nullptr);
    EXPECT_EQ(coins->inFlight(), 0);
    EXPECT_EQ(coins->arrived(), burst->coins);
    EXPECT_LT(Vector2::Distance(coins->lastLanding(), coins->Target()), 40.0f);
}

// The player presses Next while the burst's coins still fly over the win window: the next level
// starts without them, and none of them lands on its counter.
TEST_F(GiftHitFeedbackTest, TheBurstsCoinsDoNotFlyIntoTheNextLevel) {
    CoinFlight* coins = CoinFlight::Find();
    Contact(*meet);
    engine().RunFor(GiftFruit::windowSeconds + 1.8f + 0.05f);
    engine().RunFrames(2);
    ASSERT_NE(Page(PageType::win), nullptr);
    ASSERT_GT(coins->inFlight(), 0);
    const int arrived = coins->arrived();
    Click(PageType::win, "bg/next_btn");
    EXPECT_EQ(coins->inFlight(), 0);
    engine().RunFrames(1);
    EXPECT_EQ(coins->transform().childCount(), 0) << "no coin picture is left on the screen";
    engine().RunFor(1.5f);
    EXPECT_EQ(coins->arrived(), arrived);
}
