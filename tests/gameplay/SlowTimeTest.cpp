#include <gtest/gtest.h>

#include <functional>

#include "gameplay/Player.h"
#include "gameplay/SlowTime.h"
#include "platform/physics/Collider.h"
#include "support/GameplayFixture.h"

using namespace platform;

namespace {

// The slow zone of the real player template (its sword steering taken out) with real fruit.
class SlowTimeTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        player = GameLoader::Instance().LoadPlayer();
        Object::DestroyImmediate(player->GetComponent<Player>());
        zone = player->transform().Find("slow_zone")->gameObject().GetComponent<SlowTime>();
        ASSERT_NE(zone, nullptr);
    }

    Collider* FruitCollider(Vector3 at = {0, 0, 100}) { return MakeFruit(at)->GetComponent<Collider>(); }

    static void ExpectNormal(const char* when) {
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << when;
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f) << when;
    }
    static void ExpectSlow(const char* when) {
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f) << when;
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.002f) << when;
    }

    GameObject* player = nullptr;
    SlowTime* zone = nullptr;
};

}  // namespace

TEST_F(SlowTimeTest, WithoutFruitEveryFrameRestoresNormalTime) {
    engine().Frame();
    for (int i = 0; i < 3; ++i) {
        Time::SetTimeScale(0.5f);
        Time::SetFixedDeltaTime(0.05f);
        engine().Frame();
        ExpectNormal("an empty zone");
    }
}

TEST_F(SlowTimeTest, AFruitFlyingInSlowsTimeFromTheNextFrame) {
    engine().Frame();
    GameObject* fruit = MakeFruit({0, 0, 3});  // inside the zone, 1.5 units ahead of its centre
    Time::SetTimeScale(0.5f);
    Step();  // the contact comes in the physics phase; the frame step after it slows time
    EXPECT_EQ(zone->fruitCount(), 1u);
    ExpectSlow("the frame of the contact");
    // Objects with other tags (the gift, the sword, the player's own colliders) do not count.
    fruit->SetTag("gift");
    Collider* other = FruitCollider();
    other->gameObject().SetTag("gift");
    zone->OnTriggerEnter(*other);
    EXPECT_EQ(zone->fruitCount(), 1u);
}

// The first slowed frame counts ten times its real length (its delta was measured at scale 1),
// so at 60 frames per second time returns after 52 or 53 frames (rounding of the sum), about
// 0.87 s of real time.
TEST_F(SlowTimeTest, SlowMotionLastsAboutOneSecondOfRealTimeThenTheFruitLosesItsTag) {
    engine().Frame();
    Collider* fruit = FruitCollider();
    zone->OnTriggerEnter(*fruit);
    double start = Time::realtimeSinceStartupAsDouble();
    int frames = 0;
    do {
        engine().Frame();
        ++frames;
    } while (Time::timeScale() < 1.0f && frames < 200);
    EXPECT_GE(frames, 52);
    EXPECT_LE(frames, 53);
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble() - start, frames / 60.0, 1e-4);
    ExpectNormal("after the stretch");
    EXPECT_EQ(fruit->gameObject().tag(), "Untagged");
    EXPECT_EQ(zone->fruitCount(), 0u);

    zone->OnTriggerExit(*fruit);
    zone->OnTriggerEnter(*fruit);
    EXPECT_EQ(zone->fruitCount(), 0u) << "an untagged fruit does not count again";
    engine().Frame();
    ExpectNormal("the untagged fruit came back");

    // A fruit still tagged starts a new stretch at once.
    zone->OnTriggerEnter(*FruitCollider());
    engine().Frame();
    ExpectSlow("a new fruit");
}

TEST_F(SlowTimeTest, AFruitThatIsGoneOrSwitchedOffIsDroppedInTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> remove;
    };
    const Case cases[] = {
        {"destroyed", [](GameObject& f) { Object::DestroyImmediate(&f); }},
        {"switched off", [](GameObject& f) { f.SetActive(false); }},
        {"left the zone", [this](GameObject& f) { zone->OnTriggerExit(*f.GetComponent<Collider>()); }},
    };
    engine().Frame();
    for (const Case& c : cases) {
        Collider* stays = FruitCollider();
        Collider* goes = FruitCollider();
        zone->OnTriggerEnter(*stays);
        zone->OnTriggerEnter(*goes);
        engine().Frame();
        ExpectSlow(c.what);
        GameObject& gone = goes->gameObject();
        c.remove(gone);
        engine().Frame();
        EXPECT_EQ(zone->fruitCount(), 1u) << c.what;
        ExpectSlow(c.what);
        Object::DestroyImmediate(&stays->gameObject());
        engine().Frame();
        ExpectNormal(c.what);
        EXPECT_EQ(zone->fruitCount(), 0u) << c.what;
    }
}

// The whole path of a fruit that slow motion held for its full second: the cap ends slow motion
// and takes the tag, the fruit does not slow time again, and it still ends the run at the breaker.
TEST_F(SlowTimeTest, AFruitHeldPastTheCapStillEndsTheRunAtTheBreaker) {
    engine().Frame();
    GameObject* fruit = MakeFruit({0, 0, 2.9f});  // in the middle of the zone, short of the breaker
    Ref<GameObject> alive(fruit);
    for (int i = 0; i < 120 && fruit->CompareTag("fruit"); ++i) engine().Frame();
    ASSERT_EQ(fruit->tag(), "Untagged") << "the cap took the tag";
    engine().Frame();
    ExpectNormal("the uncounted fruit does not start slow motion again");
    for (float z : {1.5f, 0.5f, 0.0f}) {
        if (alive) alive->transform().SetPosition({0, 0, z});
        Step();
    }
    EXPECT_EQ(Count(EventType::lose), 1);
    EXPECT_FALSE(alive) << "the breaker removed it";
}

// The zone reads a fruit's own switch: a fruit switched on under a parent that is switched off
// still counts, and slow motion holds until the fruit itself goes.
TEST_F(SlowTimeTest, AFruitCountsByItsOwnSwitchNotItsParents) {
    engine().Frame();
    GameObject* holder = GameObject::Create("holder");
    Collider* fruit = FruitCollider();
    fruit->transform().SetParent(&holder->transform(), true);
    zone->OnTriggerEnter(*fruit);
    engine().Frame();
    ExpectSlow("fruit in the zone");
    holder->SetActive(false);
    engine().Frame();
    EXPECT_EQ(zone->fruitCount(), 1u);
    ExpectSlow("parent switched off");
    fruit->gameObject().SetActive(false);
    engine().Frame();
    EXPECT_EQ(zone->fruitCount(), 0u);
    ExpectNormal("fruit switched off");
}
