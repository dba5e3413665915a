/*
 * Flies fruits through the breaker of a loaded player, step by step, and checks the lose events,
 * the fruit's removal, the logged errors and the camera tweens that follow. SetUp leaves a player
 * without its Player and SlowTime components, and FlyThrough then supplies the contact by placing
 * the fruit by hand. Events and captured errors add up within a test, so a test with several cases
 * clears both before each one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "gameplay/FruitBreaker.h"
#include "gameplay/FruitSliceable.h"
#include "gameplay/Player.h"
#include "gameplay/SlowTime.h"
#include "platform/log/Debug.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/tween/Tweens.h"
#include "support/GameplayFixture.h"

using namespace platform;

namespace {

// The player's breaker from the real player template, on a player standing at the origin.
class FruitBreakerTest : public GameplayFixture {
protected:
    // A failed ASSERT leaves SetUp at once, before a null breaker is dereferenced, and gtest then
    // skips the test body.
    void SetUp() override {
        GameplayFixture::SetUp();
        player = GameLoader::Instance().LoadPlayer();
        breaker = player->transform().Find("breaker");
        ASSERT_NE(breaker, nullptr);
        ASSERT_NE(breaker->gameObject().GetComponent<FruitBreaker>(), nullptr);
        camera->transform().SetParent(&player->transform(), false);
        // Only the breaker takes part: no sword to steer, no slow motion.
        Object::DestroyImmediate(player->GetComponent<Player>());
        Object::DestroyImmediate(player->transform().Find("slow_zone")->gameObject().GetComponent<SlowTime>());
    }

    // The fruit flies into the breaker and on through it.
    void FlyThrough(GameObject& fruit) {
        // The breaker may destroy the fruit between two steps; the Ref then turns false, where the
        // plain reference would dangle. The remaining steps still run.
        Ref<GameObject> f(&fruit);
        for (float z : {3.0f, 0.0f, -0.2f, -3.0f}) {
            if (f) f->transform().SetPosition({0, 0, z});
            Step();
        }
    }

    GameObject* player = nullptr;
    Transform* breaker = nullptr;
};

}  // namespace

TEST_F(FruitBreakerTest, OnlyAWholeFruitEndsTheRun) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> prepare;
        int loses;
        bool removed;
        int errors;
    };
    // Tag and fruitType vary separately: untagging alone still gives one lose, while huff gives
    // none with or without the tag, so the outcome follows fruitType.
    const Case cases[] = {
        {"a whole fruit", [](GameObject&) {}, 1, true, 0},
        {"a piece of a cut", [](GameObject& f) { f.GetComponent<FruitSliceable>()->fruitType = FruitType::huff; }, 0,
         false, 0},
        {"a whole fruit that slow motion untagged", [](GameObject& f) { f.SetTag("Untagged"); }, 1, true, 0},
        {"an untagged piece", [](GameObject& f) {
             f.SetTag("Untagged");
             f.GetComponent<FruitSliceable>()->fruitType = FruitType::huff;
         }, 0, false, 0},
        {"a fruit without FruitSliceable",
         [](GameObject& f) { Object::DestroyImmediate(f.GetComponent<FruitSliceable>()); }, 0, false, 1},
    };
    for (const Case& c : cases) {
        events.clear();
        Debug::ClearCapture();
        GameObject* fruit = MakeFruit({0, 0, 3});
        c.prepare(*fruit);
        Ref<GameObject> alive(fruit);
        FlyThrough(*fruit);
        EXPECT_EQ(Count(EventType::lose), c.loses) << c.what;
        EXPECT_EQ(!alive, c.removed) << c.what;
        EXPECT_EQ(Debug::ErrorCount(), c.errors) << c.what;
        // A surviving fruit would otherwise stay in the world during the next case.
        if (alive) Object::DestroyImmediate(fruit);
    }
}

TEST_F(FruitBreakerTest, EachWholeFruitLosesOnce) {
    GameObject* a = MakeFruit({0, 0, 3});
    GameObject* b = MakeFruit({0, 0, 6});
    FlyThrough(*a);
    FlyThrough(*b);
    EXPECT_EQ(Count(EventType::lose), 2);
}

TEST_F(FruitBreakerTest, TheCameraShakeFinishesEarlierCameraTweensFirst) {
    // With 10 s to run, the move has barely begun after one frame, so only finishing it early can
    // put the camera at z 0.5. A move merely cancelled would fail the last check, and one left
    // running would make the count 2.
    Tweens::Move(camera->transform(), player->transform().position() + Vector3{0, 0, 0.5f}, 10.0f);
    engine().Frame();
    FlyThrough(*MakeFruit({0, 0, 3}));
    EXPECT_EQ(Tweens::Count(camera->transform()), 1) << "the move was finished, the shake runs";
    engine().RunFor(0.35f);
    EXPECT_EQ(Tweens::Count(camera->transform()), 0);
    EXPECT_LT(Vector3::Distance(camera->transform().localPosition(), {0, 0, 0.5f}), 1e-4f)
        << "the shake ends where the finished move put the camera";
}

