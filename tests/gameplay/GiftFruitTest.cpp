/*
 * Plays the end-piece gift through its life and checks the stages against real time: a contact
 * with the player's gift_collider opens a 3 s window in which sword hits pay 20, then the gift
 * trembles for 1.8 s, bursts and raises `win`. MakeGift runs one frame, so the gift has started
 * before a contact reaches it. Most tests then call OnTriggerEnter themselves and let the engine
 * run past the moment in question, while the one about the ride lets stepping bring the contact
 * about. The events, the money and the camera are shared with the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/RefHolder.h"
#include "gameplay/GiftCollider.h"
#include "gameplay/GiftFruit.h"
#include "gameplay/Player.h"
#include "gameplay/SlowTime.h"
#include "platform/log/Debug.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tweens.h"
#include "support/GameplayFixture.h"

using namespace platform;

namespace {

// The gift from the end piece of the real level seed, under a level "root", and the real player
// template (its sword steering and slow motion taken out) standing before it.
class GiftFruitTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        root = GameObject::Create("root");
        seed = GameLoader::Instance().LoadLevelSeed();
        player = GameLoader::Instance().LoadPlayer();
        Object::DestroyImmediate(player->GetComponent<Player>());
        Object::DestroyImmediate(player->transform().Find("slow_zone")->gameObject().GetComponent<SlowTime>());
        player->transform().SetParent(&root->transform(), false);
        player->transform().SetPosition({0, 1.3f, -50});
        RefHolder::Instance().player = player;
        // The camera keeps its local pose under the player, so the shake tests can read its offset
        // as local position and rotation measured from zero and identity.
        camera->transform().SetParent(&player->transform(), false);
        giftCollider = player->transform().Find("gift_collider")->gameObject().GetComponent<Collider>();
        sword = MakeSword();
    }

    // A gift copied from the end piece, started; it stands at (0, 1.5, 9.5) like on the piece.
    GiftFruit* MakeGift() {
        GameObject* copy = Instantiate(seed->transform().Find("endNode/gift")->gameObject());
        copy->transform().SetPosition(kGiftAt);
        engine().Frame();
        return copy->GetComponent<GiftFruit>();
    }

    // One sword stroke into the gift (a fresh trigger contact).
    void Hit(GiftFruit& gift) { gift.OnTriggerEnter(*sword); }

    static constexpr Vector3 kGiftAt{0.0f, 1.5f, 9.5f};
    GameObject* root = nullptr;
    GameObject* seed = nullptr;
    GameObject* player = nullptr;
    Collider* giftCollider = nullptr;
    BoxCollider* sword = nullptr;
};

}  // namespace

// The holder's scale of 2 and the unkept world pose give the copy a wrong parent and a wrong world
// scale before its first frame. Starting must mend both and still leave the gift at the same world
// position.
TEST_F(GiftFruitTest, StartHangsTheGiftUnderRootAtScaleOneWhereItStands) {
    GameObject* copy = Instantiate(seed->transform().Find("endNode/gift")->gameObject());
    GameObject* holder = GameObject::Create("holder");
    holder->transform().SetLocalScale({2, 2, 2});
    copy->transform().SetParent(&holder->transform(), false);
    copy->transform().SetPosition(kGiftAt);
    engine().Frame();
    EXPECT_EQ(copy->transform().parent(), &root->transform());
    EXPECT_EQ(copy->transform().localScale(), Vector3::One());
    EXPECT_LT(Vector3::Distance(copy->transform().position(), kGiftAt), 1e-4f);
    EXPECT_EQ(copy->name(), "taozi");
    EXPECT_TRUE(copy->CompareTag("gift"));
}

// From the "gift_collider" contact to `win` is 4.8 s of real time, whatever the hits and the time
// scale; each hit in the window pays 20 and raises on_slice_big, then add_money_after_slice.
TEST_F(GiftFruitTest, WinComesFourPointEightSecondsAfterTheContactAndEachHitPaysTwenty) {
    struct Case {
        int hits;
        float timeScale;
    };
    // Three hits spaced 0.5 s apart end at 1.5 s, well inside the 3 s window. At scale 0.1 a delay
    // counted in scaled time would need 48 s, so the 6 s limit on the wait below would end it
    // first and the timing check would fail.
    for (const Case& c : {Case{0, 1.0f}, Case{3, 1.0f}, Case{2, 0.1f}}) {
        Time::SetTimeScale(c.timeScale);
        events.clear();
        Money() = 0;
        GiftFruit* gift = MakeGift();
        // Held apart from the component pointer so the object can still be checked and removed
        // after the burst.
        Ref<GameObject> giftObject(&gift->gameObject());
        gift->OnTriggerEnter(*giftCollider);
        EXPECT_TRUE(gift->windowOpen());
        double opened = Time::realtimeSinceStartupAsDouble();
        for (int i = 0; i < c.hits; ++i) {
            engine().RunFor(0.5f);
            Hit(*gift);
        }
        while (Count(EventType::win) == 0 && Time::realtimeSinceStartupAsDouble() - opened < 6.0) engine().Frame();
        // The tolerance is one and a half frames at 60 a second, 0.025 s, because `win` can only
        // be noticed on a frame boundary.
        EXPECT_NEAR(Time::realtimeSinceStartupAsDouble() - opened, 4.8, 1.5 / 60) << c.hits << " hits";
        EXPECT_EQ(Money(), 20 * c.hits);
        std::vector<EventType> expected;
        for (int i = 0; i < c.hits; ++i) {
            expected.push_back(EventType::on_slice_big);
            expected.push_back(EventType::add_money_after_slice);
        }
        expected.push_back(EventType::win);
        EXPECT_EQ(events, expected) << c.hits << " hits";
        EXPECT_EQ(gift->hits(), c.hits);
        EXPECT_FALSE(giftObject->activeSelf()) << "the gift is switched off, not destroyed";
        Object::DestroyImmediate(giftObject.get());
        // Bursts outlive the gift by seconds, so they are cleared before the next case. Immediate
        // destruction lets each search move on to the next one and end at null.
        for (GameObject* boom = GameObject::Find("boomEffect(Clone)"); boom; boom = GameObject::Find("boomEffect(Clone)"))
            Object::DestroyImmediate(boom);
    }
}

TEST_F(GiftFruitTest, HitsOnlyCountWhileTheWindowIsOpen) {
    GiftFruit* gift = MakeGift();
    Hit(*gift);
    EXPECT_EQ(Money(), 0) << "before the window";
    gift->OnTriggerEnter(*giftCollider);
    Hit(*gift);
    EXPECT_EQ(Money(), 20);
    // 3.05 s is just past the window but well before the burst at 4.8 s, so the gift is trembling
    // and no `win` is due.
    engine().RunFor(3.05f);
    EXPECT_FALSE(gift->windowOpen());
    Hit(*gift);
    EXPECT_EQ(Money(), 20) << "while it trembles";
    EXPECT_EQ(Count(EventType::win), 0);
    for (const char* tag : {"Untagged", "fruit", "gift"}) {
        // Each tag gets a new gift with its own open window, so a refused hit can only be due to
        // the tag.
        GiftFruit* other = MakeGift();
        other->OnTriggerEnter(*giftCollider);
        sword->gameObject().SetTag(tag);
        Hit(*other);
        EXPECT_EQ(other->hits(), 0) << tag;
    }
    EXPECT_EQ(Money(), 20);
}

TEST_F(GiftFruitTest, ASecondContactDoesNotRestartTheWindow) {
    GiftFruit* gift = MakeGift();
    gift->OnTriggerEnter(*giftCollider);
    Hit(*gift);
    engine().RunFor(2.0f);
    gift->OnTriggerEnter(*giftCollider);
    EXPECT_EQ(gift->hits(), 1) << "the count is not reset";
    // This makes 3.05 s since the first contact. A window restarted at 2 s would stay open until 5
    // s.
    engine().RunFor(1.05f);
    EXPECT_FALSE(gift->windowOpen());
    engine().RunFor(1.8f);
    EXPECT_EQ(Count(EventType::win), 1);
    // Runs to 7.85 s, past the 6.8 s at which a second countdown begun at 2 s would have raised
    // another `win`.
    engine().RunFor(3.0f);
    EXPECT_EQ(Count(EventType::win), 1);
}

TEST_F(GiftFruitTest, TheBurstIsATwiceSizedCopyWithoutParentThatLastsFiveSeconds) {
    GiftFruit* gift = MakeGift();
    // A contact handed over directly does not pull the gift to the player, who stands far off near
    // z = -50, so the burst is still expected close to this spot.
    Vector3 at = gift->transform().position();
    gift->OnTriggerEnter(*giftCollider);
    engine().RunFor(3.0f);
    Vector3 trembling = gift->transform().localPosition();
    engine().RunFor(0.5f);
    EXPECT_GT(Vector3::Distance(gift->transform().localPosition(), trembling), 0.0f) << "the gift trembles";
    engine().RunFor(1.35f);
    ASSERT_EQ(Count(EventType::win), 1);
    GameObject* boom = GameObject::Find("boomEffect(Clone)");
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->transform().parent(), nullptr);
    EXPECT_EQ(boom->transform().localScale(), (Vector3{2, 2, 2}));
    EXPECT_LT(Vector3::Distance(boom->transform().position(), at), 0.15f) << "where the trembling gift is";
    EXPECT_TRUE(boom->GetComponent<ParticleSystem>()->isPlaying());
    // The reference turns false once the burst is destroyed. The burst appears about 4.8 s after
    // the contact and this is 4.85 s, so 4.9 s more stays just inside its five seconds and a
    // further 0.15 s goes past them.
    Ref<GameObject> alive(boom);
    engine().RunFor(4.9f);
    EXPECT_TRUE(alive);
    engine().RunFor(0.15f);
    EXPECT_FALSE(alive);
}

TEST_F(GiftFruitTest, AHitShakesTheCameraFromRestAndPlaysTheEffect) {
    GiftFruit* gift = MakeGift();
    gift->OnTriggerEnter(*giftCollider);
    camera->transform().SetLocalEulerAngles({0, 20, 0});
    // Leaves the camera turned and in mid-shake, so the hit has something to clean up. Finishing
    // this shake returns the position to zero, whereas merely cutting it would leave the offset of
    // that moment.
    Tweens::ShakePosition(camera->transform(), 1.0f, 1.0f);
    engine().RunFor(0.1f);
    ASSERT_GT(camera->transform().localPosition().Magnitude(), 0.0f);
    Hit(*gift);
    EXPECT_EQ(camera->transform().localPosition(), Vector3::Zero()) << "earlier camera tweens are finished, not cut";
    EXPECT_EQ(Tweens::Count(camera->transform()), 1);
    EXPECT_TRUE(gift->transform().Find("effect")->gameObject().GetComponent<ParticleSystem>()->isPlaying());
    Hit(*gift);
    EXPECT_EQ(Tweens::Count(camera->transform()), 1) << "the earlier shake was finished first";
    engine().RunFor(0.15f);
    EXPECT_EQ(Tweens::Count(camera->transform()), 0);
    EXPECT_LT(Quaternion::Angle(camera->transform().localRotation(), Quaternion::Identity()), 1e-3f);
}

TEST_F(GiftFruitTest, MeetingTheGiftHaltsThePlayerAndPullsTheGiftInFrontOfIt) {
    GiftFruit* gift = MakeGift();
    // The player rides toward the end point, 3.5 units before the gift.
    player->transform().SetPosition({0, 1.3f, 4.0f});
    // With a yaw of 10 degrees the spot 3.68 units ahead lies about 0.64 to the side and 3.62
    // along z, so a pull that ignored the player's facing would miss it.
    player->transform().SetEulerAngles({0, 10, 0});
    // Speed-based, so 3 is units per second and the ride of 2 units would take about 0.67 s.
    Tweens::Move(player->transform(), {0, 1.3f, 6.0f}, 3.0f).SetSpeedBased();
    engine().Frame();
    for (int i = 0; i < 60 && !gift->windowOpen(); ++i) Step();
    ASSERT_TRUE(gift->windowOpen()) << "gift_collider reaches the gift";
    EXPECT_EQ(Tweens::Count(player->transform()), 0) << "the ride stops";
    Transform& p = player->transform();
    Vector3 front = p.position() + p.forward() * 3.68f;
    // Stopping short of the end point shows that the ride was halted; a ride that had simply
    // finished would also leave no tween.
    EXPECT_LT(p.position().z, 6.0f);
    // The pull takes a second: half-way through, the gift is still on its way.
    const float away = Vector3::Distance(gift->transform().position(), front);
    // The gift must start clearly away from its goal, or the checks that it is still moving would
    // prove nothing.
    ASSERT_GT(away, 0.2f);
    engine().RunFor(0.5f);
    EXPECT_GT(Vector3::Distance(gift->transform().position(), front), 0.1f * away);
    // The checks at 0.95 s and 1.05 s close in on the one-second pull from both sides.
    engine().RunFor(0.45f);
    EXPECT_GT(Vector3::Distance(gift->transform().position(), front), 1e-4f);
    engine().RunFor(0.1f);
    EXPECT_LT(Vector3::Distance(gift->transform().position(), front), 1e-3f);
}

// A hit shakes the camera's rotation by a strength of 0.5 degrees, fading over its two turning
// points: it reaches half of that at the first and is back at rest after 0.1 s.
TEST_F(GiftFruitTest, AHitShakesTheCameraByHalfADegreeFadingOut) {
    GiftFruit* gift = MakeGift();
    gift->OnTriggerEnter(*giftCollider);
    Hit(*gift);
    float peak = 0.0f;
    for (int i = 0; i < 12; ++i) {
        // Steps of 0.01 s sample the short shake finely enough to catch its peak, and twelve of
        // them run 0.02 s past its end.
        engine().Frame(0.01f);
        peak = std::max(peak, Quaternion::Angle(camera->transform().localRotation(), Quaternion::Identity()));
    }
    EXPECT_NEAR(peak, 0.25f, 0.03f);
    EXPECT_LT(Quaternion::Angle(camera->transform().localRotation(), Quaternion::Identity()), 1e-3f);
}
