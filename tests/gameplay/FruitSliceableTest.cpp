#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/Fruit.h"
#include "gameplay/FruitSliceable.h"
#include "level/BezierMove.h"
#include "platform/log/Debug.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleSystem.h"
#include "platform/slicing/MeshSlicer.h"
#include "platform/slicing/SliceWorkers.h"
#include "support/GameplayFixture.h"
#include "support/VectorAssertions.h"

using namespace platform;

namespace {

class FruitSliceableTest : public GameplayFixture {
protected:
    // A fruit as the thrower releases it: with Fruit, flying on a BezierMove, started, and past
    // its grace period.
    GameObject* ThrownFruit(Vector3 at = {0, 0, 10}) {
        GameObject* fruit = MakeFruit(at);
        fruit->GetComponent<Rigidbody>()->useGravity = false;
        fruit->AddComponent<Fruit>();
        GameObject* target = GameObject::Create("target");
        target->transform().SetPosition(at + Vector3{0, 0, 40});
        fruit->AddComponent<BezierMove>()->End = &target->transform();
        engine().Frame();
        engine().RunFor(0.35f);
        EXPECT_TRUE(fruit->GetComponent<Fruit>()->canSlice);
        return fruit;
    }

    // Answers the fruit's first cut as the slicing package does: two pieces copied from the
    // fruit, the fruit destroyed, the callback called. Returns the pieces.
    std::pair<GameObject*, GameObject*> Cut(GameObject& fruit) {
        GameObject* a = Instantiate(fruit);
        GameObject* b = Instantiate(fruit);
        AsyncSliceable::Callback callback = fruit.GetComponent<FakeSliceable>()->calls.at(0).callback;
        Object::DestroyImmediate(&fruit);
        SlicedPieces pieces;
        pieces.negative = a;
        pieces.positive = b;
        callback(pieces);
        return {a, b};
    }
};

}  // namespace

TEST_F(FruitSliceableTest, SwordContactWithinTheGracePeriodPaysAndCutsNothing) {
    BoxCollider* sword = MakeSword();
    for (float scale : {1.0f, 0.1f}) {
        Time::SetTimeScale(scale);
        Time::SetFixedDeltaTime(0.02f * scale);
        GameObject* fruit = MakeFruit();
        fruit->AddComponent<Fruit>();
        engine().Frame(0.02f);  // start hook: the grace period begins
        engine().Frame(0.1f);
        Swipe(*sword, *fruit);
        engine().RunFor(0.05f);
        EXPECT_EQ(Money(), 0) << "scale " << scale;
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(fakes.back()->calls.empty());
        // The grace period is 0.3 s of real time whatever the time scale.
        engine().RunFor(0.15f);
        EXPECT_TRUE(fruit->GetComponent<Fruit>()->canSlice) << "scale " << scale;
        Object::DestroyImmediate(fruit);
    }
}

TEST_F(FruitSliceableTest, FruitStillInAThrowersHandCannotBeCutAndLogsTheMissingPart) {
    BoxCollider* sword = MakeSword();
    GameObject* fruit = MakeFruit();
    engine().RunFor(0.5f);
    Debug::ClearCapture();
    Swipe(*sword, *fruit);
    engine().RunFor(0.1f);
    EXPECT_EQ(Money(), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(fakes.back()->calls.empty());
    EXPECT_EQ(Debug::ErrorCount(), 1);
}

TEST_F(FruitSliceableTest, OnlyTheSwordCuts) {
    for (const char* tag : {"Untagged", "fruit", "Player", "Sword"}) {
        BoxCollider* other = MakeSword();
        other->gameObject().SetTag(tag);
        GameObject* fruit = ThrownFruit();
        Swipe(*other, *fruit);
        engine().RunFor(0.1f);
        EXPECT_EQ(Money(), 0) << tag;
        EXPECT_TRUE(fakes.back()->calls.empty()) << tag;
        Object::DestroyImmediate(fruit);
    }
    EXPECT_TRUE(events.empty());
}

// The cut pays 30 and broadcasts in the frame of the contact; the next frame stops the flight,
// drops the fruit, shows the effect and hands the slicer a plane with the sword's orientation
// through the middle of the fruit, wherever on the sword the contact was.
TEST_F(FruitSliceableTest, CutPaysInTheContactFrameAndSlicesAlongTheSwordPlaneOneFrameLater) {
    GameObject* fruit = ThrownFruit({1, 2, 10});
    FakeSliceable* fake = fakes.back();
    std::vector<int32_t> moneyAtEvent;
    std::vector<size_t> cutsAtEvent;
    EventCenter::AddListener(EventType::add_money_after_slice, CallBack<>([&] {
                                 moneyAtEvent.push_back(Money());
                                 cutsAtEvent.push_back(fake->calls.size());
                             }));
    BoxCollider* sword = MakeSword(fruit->transform().position(), {10, 40, 30});
    Step();
    EXPECT_EQ(Money(), 30);
    EXPECT_EQ(Count(EventType::add_money_after_slice), 1);
    EXPECT_EQ(moneyAtEvent, std::vector<int32_t>{30}) << "coins are paid before the event";
    EXPECT_EQ(cutsAtEvent, std::vector<size_t>{0}) << "the event comes before the mesh is cut";
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_NE(fruit->GetComponent<BezierMove>(), nullptr);

    Transform& s = sword->transform();
    s.SetPosition({2, 3, 9});
    s.SetEulerAngles({-20, 15, 70});
    fruit->GetComponent<Rigidbody>()->velocity = {0, 0, -4};
    Vector3 fruitAt = fruit->transform().position();
    engine().Frame(0.001f);  // too short for a physics step: the fruit stays where it is
    ASSERT_EQ(fake->calls.size(), 1u);
    const WorldSlicePlane& plane = fake->calls[0].plane;
    ExpectNear(plane.normal, s.forward());
    EXPECT_NEAR(plane.distance, -Vector3::Dot(s.forward(), fruitAt), 1e-4f);
    EXPECT_EQ(Money(), 30);
    EXPECT_EQ(Count(EventType::add_money_after_slice), 1);
    EXPECT_EQ(fruit->GetComponent<BezierMove>(), nullptr) << "the fruit leaves its flight path";
    Rigidbody* body = fruit->GetComponent<Rigidbody>();
    EXPECT_TRUE(body->useGravity);
    EXPECT_EQ(body->velocity, Vector3::Zero());

    GameObject* effect = GameObject::Find("cutEffect(Clone)");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->transform().parent(), nullptr);
    EXPECT_EQ(effect->transform().localScale(), (Vector3{0.5f, 0.5f, 0.5f}));
    ExpectNear(effect->transform().position(), fruitAt);
    EXPECT_TRUE(effect->GetComponent<ParticleSystem>()->isPlaying());
    Ref<GameObject> alive(effect);
    engine().RunFor(1.9f);
    EXPECT_TRUE(alive);
    engine().RunFor(0.15f);
    EXPECT_FALSE(alive) << "the cut effect lives 2 s";
}

TEST_F(FruitSliceableTest, PiecesAreHuffFlyApartAndCanBeCutAgainAfterTheirGracePeriod) {
    GameObject* fruit = ThrownFruit();
    FakeSliceable* fake = fakes.back();
    BoxCollider* sword = MakeSword();
    Swipe(*sword, *fruit);
    ASSERT_EQ(fake->calls.size(), 1u);

    // The pieces fly 3 units/s along the world forward axis plus 3 units/s apart along k, which
    // comes from the sword's transform when the cut arrives.
    sword->transform().SetPosition({1.5f, 2.0f, 6.0f});
    sword->transform().SetEulerAngles({0, 30, 20});
    Vector3 q = sword->transform().position();
    Vector3 k = Vector3::Normalize(Vector3::Cross(q, q + sword->transform().right()));
    auto [negative, positive] = Cut(*fruit);
    struct Expect {
        GameObject* piece;
        Vector3 velocity;
    };
    for (const Expect& e : {Expect{negative, k * 3.0f + Vector3{0, 0, 3}}, Expect{positive, k * -3.0f + Vector3{0, 0, 3}}}) {
        EXPECT_EQ(e.piece->GetComponent<FruitSliceable>()->fruitType, FruitType::huff);
        Rigidbody* body = e.piece->GetComponent<Rigidbody>();
        ExpectNear(body->velocity, e.velocity);
        EXPECT_TRUE(body->useGravity);
        EXPECT_FALSE(e.piece->GetComponent<Fruit>()->canSlice);
        EXPECT_EQ(e.piece->tag(), "Untagged") << "a piece never holds slow motion";
    }
    EXPECT_EQ(Money(), 30);

    // Cuttable again 0.3 s later: another 30 coins, two smaller huff pieces.
    Ref<GameObject> a(negative), b(positive);
    engine().Frame();
    engine().RunFor(0.2f);
    sword->transform().SetPosition({0, 50, 0});
    Swipe(*sword, *negative);
    EXPECT_EQ(Money(), 30) << "a piece has its own grace period";
    engine().RunFor(0.15f);
    Swipe(*sword, *negative);
    EXPECT_EQ(Money(), 60);
    EXPECT_EQ(Count(EventType::add_money_after_slice), 2);
    FakeSliceable* pieceFake = negative->GetComponent<FakeSliceable>();
    ASSERT_EQ(pieceFake->calls.size(), 1u);
    auto [c, d] = Cut(*negative);
    EXPECT_EQ(c->GetComponent<FruitSliceable>()->fruitType, FruitType::huff);
    EXPECT_EQ(d->GetComponent<FruitSliceable>()->fruitType, FruitType::huff);

    // Pieces vanish 2 s (scaled) after their cut.
    EXPECT_TRUE(b);
    engine().RunFor(2.0f);
    EXPECT_FALSE(b);
    EXPECT_FALSE(a);
}

TEST_F(FruitSliceableTest, OnePieceMissingLaunchesTheOther) {
    GameObject* fruit = ThrownFruit();
    FakeSliceable* fake = fakes.back();
    Swipe(*MakeSword(), *fruit);
    GameObject* only = Instantiate(*fruit);
    fake->Complete(0, nullptr, only);
    EXPECT_EQ(only->GetComponent<FruitSliceable>()->fruitType, FruitType::huff);
    EXPECT_GT(only->GetComponent<Rigidbody>()->velocity.z, 0.0f);
}

TEST_F(FruitSliceableTest, WithoutASliceableTheCoinsArePaidAndNothingElseHappens) {
    GameObject* fruit = ThrownFruit();
    Object::DestroyImmediate(fakes.back());
    GameObject* bare = Instantiate(*fruit);  // a fresh FruitSliceable finds no sliceable
    Object::DestroyImmediate(fruit);
    engine().Frame();
    engine().RunFor(0.35f);
    ASSERT_EQ(bare->GetComponent<FruitSliceable>()->sliceable(), nullptr);
    Swipe(*MakeSword(), *bare);
    engine().RunFor(0.1f);
    EXPECT_EQ(Money(), 30);
    EXPECT_EQ(Count(EventType::add_money_after_slice), 1);
    EXPECT_NE(bare->GetComponent<BezierMove>(), nullptr) << "the flight goes on";
    EXPECT_FALSE(bare->GetComponent<Rigidbody>()->useGravity);
    EXPECT_EQ(GameObject::Find("cutEffect(Clone)"), nullptr);
}

TEST_F(FruitSliceableTest, MissingCutEffectStopsTheCutButTheFruitStillFalls) {
    GameObject* fruit = ThrownFruit();
    Object::DestroyImmediate(&fruit->transform().Find("cutEffect")->gameObject());
    Debug::ClearCapture();
    Swipe(*MakeSword(), *fruit);
    EXPECT_EQ(Money(), 30);
    EXPECT_TRUE(fruit->GetComponent<Rigidbody>()->useGravity);
    EXPECT_TRUE(fakes.back()->calls.empty());
    EXPECT_EQ(Debug::ErrorCount(), 1);
}

TEST_F(FruitSliceableTest, AStrokeTouchingTheFruitAgainBeforeItsPiecesExistPaysOnce) {
    GameObject* fruit = ThrownFruit();
    FakeSliceable* fake = fakes.back();
    BoxCollider* sword = MakeSword();
    Swipe(*sword, *fruit);  // in, out ...
    Swipe(*sword, *fruit);  // ... and in again in the next frames, the cut not yet answered
    EXPECT_EQ(Money(), 30);
    EXPECT_EQ(Count(EventType::add_money_after_slice), 1);
    EXPECT_EQ(fake->calls.size(), 1u);
    EXPECT_FALSE(fruit->GetComponent<Fruit>()->canSlice);
    auto [a, b] = Cut(*fruit);
    engine().Frame();
    engine().RunFor(0.35f);
    EXPECT_TRUE(a->GetComponent<Fruit>()->canSlice) << "each piece may be cut again";
    EXPECT_TRUE(b->GetComponent<Fruit>()->canSlice);
}

// A fruit can carry a grace period that started before its cut (a piece gets one from the cut
// and one from its own start hook): when it ends, the cut fruit stays uncuttable.
TEST_F(FruitSliceableTest, AGracePeriodEndingAfterTheCutDoesNotMakeTheFruitCuttableAgain) {
    GameObject* fruit = MakeFruit();
    fruit->GetComponent<Rigidbody>()->useGravity = false;
    fruit->AddComponent<Fruit>();
    engine().Frame();  // start hook: the grace period runs
    fruit->GetComponent<Fruit>()->canSlice = true;
    BoxCollider* sword = MakeSword();
    Swipe(*sword, *fruit);
    EXPECT_EQ(Money(), 30);
    engine().RunFor(0.35f);
    EXPECT_FALSE(fruit->GetComponent<Fruit>()->canSlice);
    Swipe(*sword, *fruit);
    EXPECT_EQ(Money(), 30);
    EXPECT_EQ(fakes.back()->calls.size(), 1u);
}

// With the real slicer: wherever the sword's trigger touches a whole fruit, and however the
// sword is turned, the cut gives two pieces, each holding at least a fifth of the fruit.
TEST_F(FruitSliceableTest, EveryPaidCutOfAWholeFruitGivesTwoPiecesOfAtLeastAFifth) {
    SliceWorkers::Current().SetWorkerThreads(false);
    struct Case {
        Vector3 fruitInSword;  // the fruit's centre in the sword's frame; most only graze the blade
        Vector3 euler;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0, 0, 0}},
        {{0.0f, 0.0f, 0.25f}, {0, 0, 0}},       // beside the blade's edge: its plane misses the fruit
        {{0.45f, 0.1f, -0.2f}, {0, 0, 30}},     // off the tip
        {{-0.2f, -0.2f, 0.24f}, {20, -15, 80}},
    };
    for (const Case& c : cases) {
        Debug::ClearCapture();
        GameObject* fruit = GameLoader::Instance().LoadFruit(1);
        Vector3 at{0, 0, 10};
        fruit->transform().SetPosition(at);
        fruit->GetComponent<Rigidbody>()->useGravity = false;
        fruit->AddComponent<Fruit>();
        engine().Frame();
        engine().RunFor(0.35f);
        const float whole = MeshSlicer::Volume(*fruit->GetComponent<MeshFilter>()->sharedMesh());
        std::vector<GameObject*> pieces;
        BoxCollider* sword = MakeSword({}, c.euler);
        sword->transform().SetPosition(at - sword->transform().TransformDirection(c.fruitInSword));
        sword->size = {0.6f, 0.5f, 0.1f};  // the blade's own size
        Step();
        sword->transform().SetPosition({0, 50, 0});
        for (int i = 0; i < 4; ++i) engine().Frame();
        for (FruitSliceable* s : GameObject::FindObjectsOfType<FruitSliceable>())
            if (s->fruitType == FruitType::huff) pieces.push_back(&s->gameObject());
        ASSERT_EQ(pieces.size(), 2u) << c.fruitInSword.x << " " << c.fruitInSword.z;
        for (GameObject* piece : pieces) {
            EXPECT_GE(MeshSlicer::Volume(*piece->GetComponent<MeshFilter>()->mesh), whole / 5.0f)
                << c.fruitInSword.x << " " << c.fruitInSword.z;
            Object::DestroyImmediate(piece);
        }
        Object::DestroyImmediate(&sword->gameObject());
        EXPECT_EQ(Debug::ErrorCount(), 0);
    }
}
