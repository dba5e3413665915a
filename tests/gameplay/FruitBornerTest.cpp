#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>

#include "core/GM.h"
#include "data/FruitDataMgr.h"
#include "gameplay/Fruit.h"
#include "gameplay/FruitBorner.h"
#include "gameplay/PhysicsLayers.h"
#include "data/WeaponDataMgr.h"
#include "platform/physics/PhysicsWorld.h"
#include "level/BezierMove.h"
#include "platform/log/Debug.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Animator.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "support/GameplayFixture.h"

using namespace platform;

namespace {

// A thrower copied from the real enemy template of the level seed, and a player whose sword
// (under "swordPlace", like the weapon) can be put into the thrower's zone.
class FruitBornerTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        seed = GameLoader::Instance().LoadLevelSeed();
        player = GameObject::Create("player");
        player->AddComponent<Rigidbody>()->isKinematic = true;
        GameObject* place = GameObject::Create("swordPlace");
        place->transform().SetParent(&player->transform(), false);
        sword = MakeSword();
        sword->transform().SetParent(&place->transform(), false);
        sword->transform().SetLocalPosition({0, 0, 2.5f});
        camera->transform().SetParent(&player->transform(), false);
        player->transform().SetPosition(kAway);
    }

    FruitBorner* MakeThrower(Vector3 at = kThrowerAt, const char* which = "enemy/enemy1") {
        GameObject* copy = Instantiate(seed->transform().Find(which)->gameObject());
        copy->transform().SetPosition(at);
        copy->SetActive(true);
        return copy->GetComponent<FruitBorner>();
    }

    // Starts the thrower and swaps its fruit's sliceable for a fake, so a fruit that reaches the
    // sword is cut without the mesh package.
    void StartThrower(FruitBorner& thrower) {
        engine().Frame();
        ASSERT_NE(thrower.heldFruit(), nullptr);
        UseFakeSliceable(thrower.heldFruit()->gameObject());
    }

    // The player 15 units before the thrower: its sword is 12.5 units before it, inside the zone,
    // and the thrower is well inside the camera's view.
    void RideIntoZone() { player->transform().SetPosition(kThrowerAt + Vector3{-2.5f, 1.3f, -15.0f}); }

    // The sword enters the zone (the first step reports the entry, the second one the stay).
    void RideIntoZoneAndStay() {
        RideIntoZone();
        Step();
        Step();
    }

    static constexpr Vector3 kThrowerAt{2.5f, 0.0f, 30.0f};
    static constexpr Vector3 kAway{0.0f, 1.3f, -100.0f};
    GameObject* seed = nullptr;
    GameObject* player = nullptr;
    BoxCollider* sword = nullptr;
};

}  // namespace

TEST_F(FruitBornerTest, HoldsAFruitInItsHandAndPlaysEat) {
    FruitBorner* thrower = MakeThrower();
    StartThrower(*thrower);
    Transform* fruit = thrower->heldFruit();
    EXPECT_EQ(fruit->parent(), thrower->transform().Find("arm_r/hand"));
    EXPECT_EQ(fruit->localPosition(), Vector3::Zero());
    EXPECT_TRUE(fruit->gameObject().CompareTag("fruit"));
    EXPECT_FALSE(fruit->gameObject().GetComponent<Rigidbody>()->useGravity);
    EXPECT_EQ(fruit->gameObject().GetComponent<Fruit>(), nullptr) << "a held fruit is not thrown yet";
    EXPECT_TRUE(thrower->gameObject().GetComponent<Animator>()->IsPlaying("eat"));
}

TEST_F(FruitBornerTest, FruitIdsRangeOverEveryRowOfTheTable) {
    std::set<std::string> expected;
    for (const auto& entry : FruitDataMgr::instance().idDataDic) {
        const FruitDataBean* row = FruitDataMgr::instance().GetDataById(entry.first);
        expected.insert(row->Path().substr(row->Path().rfind('/') + 1) + "(Clone)");
    }
    ASSERT_EQ(expected.size(), 7u);
    std::vector<FruitBorner*> throwers;
    for (int i = 0; i < 150; ++i) throwers.push_back(MakeThrower({i * 20.0f, 0, 500}));
    engine().Frame();
    std::set<std::string> held;
    for (FruitBorner* t : throwers) held.insert(t->heldFruit()->name());
    EXPECT_EQ(held, expected);
}

TEST_F(FruitBornerTest, BeforeTheRunTheSwordInTheZoneThrowsNothingThenTheNextPhysicsStepThrows) {
    FruitBorner* thrower = MakeThrower();
    StartThrower(*thrower);
    ASSERT_EQ(GM::Instance().gameState, GameState::ready);
    RideIntoZone();
    engine().RunFor(1.0f);
    EXPECT_NE(thrower->heldFruit(), nullptr);
    EXPECT_FALSE(thrower->gameObject().GetComponent<Animator>()->IsPlaying("throw"));

    GM::Instance().gameState = GameState::running;
    Step();
    EXPECT_EQ(thrower->heldFruit(), nullptr);
    EXPECT_TRUE(thrower->gameObject().GetComponent<Animator>()->IsPlaying("throw"));
}

// The throw: release 0.8 s later (scaled), homing on the player; the thrower vanishes in a puff
// 3 s of real time after the throw; it throws once however long the sword stays.
TEST_F(FruitBornerTest, ThrowsOnceReleasesAfterPointEightSecondsAndVanishesAfterThree) {
    GM::Instance().gameState = GameState::running;
    FruitBorner* thrower = MakeThrower();
    StartThrower(*thrower);
    Ref<GameObject> throwerObject(&thrower->gameObject());
    Vector3 throwerAt = thrower->transform().position();
    Ref<Transform> fruit(thrower->heldFruit());
    Transform* hand = fruit->parent();
    RideIntoZoneAndStay();
    ASSERT_EQ(thrower->heldFruit(), nullptr);
    double thrownAt = Time::realtimeSinceStartupAsDouble();

    engine().RunFor(0.77f);
    EXPECT_EQ(fruit->parent(), hand) << "still in the hand";
    EXPECT_EQ(fruit->gameObject().GetComponent<BezierMove>(), nullptr);
    engine().RunFor(0.05f);
    ASSERT_TRUE(fruit);
    EXPECT_EQ(fruit->parent(), nullptr);
    Fruit* thrown = fruit->gameObject().GetComponent<Fruit>();
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->targetTransform.get(), &sword->transform());
    BezierMove* flight = fruit->gameObject().GetComponent<BezierMove>();
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->End.get(), &player->transform()) << "the sword's grandparent";
    EXPECT_FLOAT_EQ(flight->speed, 0.05f);
    Rigidbody* body = fruit->gameObject().GetComponent<Rigidbody>();
    EXPECT_FALSE(body->useGravity);
    engine().Frame();
    EXPECT_GT(body->angularVelocity.Magnitude(), 0.0f) << "it spins";

    // The player is in the zone all along; nothing more is thrown.
    player->transform().SetPosition(kThrowerAt + Vector3{0, 1.3f, -60.0f});
    engine().RunFor(2.1f);
    ASSERT_TRUE(throwerObject);
    while (throwerObject && Time::realtimeSinceStartupAsDouble() - thrownAt < 3.1) engine().Frame();
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble() - thrownAt, 3.0, 1.5 / 60);
    EXPECT_FALSE(throwerObject);
    EXPECT_EQ(GameObject::FindObjectsOfType<Fruit>().size(), 1u);

    GameObject* puff = GameObject::Find("particle(Clone)");
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->transform().parent(), nullptr);
    EXPECT_EQ(puff->transform().localScale(), (Vector3{1.5f, 1.5f, 1.5f}));
    EXPECT_LT(Vector3::Distance(puff->transform().position(), throwerAt), 0.2f);
    EXPECT_TRUE(puff->GetComponent<ParticleSystem>()->isPlaying());
    Ref<GameObject> puffRef(puff);
    engine().RunFor(2.9f);
    EXPECT_TRUE(puffRef);
    EXPECT_FALSE(fruit) << "a thrown fruit lives 5 s after its release";
    engine().RunFor(0.15f);
    EXPECT_FALSE(puffRef);
}

TEST_F(FruitBornerTest, SlowMotionDelaysTheReleaseButNotTheVanish) {
    GM::Instance().gameState = GameState::running;
    FruitBorner* thrower = MakeThrower();
    StartThrower(*thrower);
    Ref<GameObject> throwerObject(&thrower->gameObject());
    Ref<Transform> fruit(thrower->heldFruit());
    Time::SetTimeScale(0.5f);
    Time::SetFixedDeltaTime(0.01f);
    RideIntoZoneAndStay();
    ASSERT_EQ(thrower->heldFruit(), nullptr);
    engine().RunFor(1.0f);
    EXPECT_NE(fruit->parent(), nullptr) << "0.8 s of game time is 1.6 s of real time here";
    engine().RunFor(0.65f);
    EXPECT_EQ(fruit->parent(), nullptr);
    engine().RunFor(1.3f);
    EXPECT_TRUE(throwerObject);
    engine().RunFor(0.1f);
    EXPECT_FALSE(throwerObject);
}

TEST_F(FruitBornerTest, AThrowerRemovedBeforeItsTimersFireLeavesNothingBehind) {
    GM::Instance().gameState = GameState::running;
    FruitBorner* thrower = MakeThrower();
    StartThrower(*thrower);
    RideIntoZoneAndStay();
    Object::DestroyImmediate(&thrower->gameObject());
    Debug::ClearCapture();
    engine().RunFor(3.5f);
    EXPECT_EQ(GameObject::Find("particle(Clone)"), nullptr);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}

// The sword in the zone is not enough: the fruit in the hand must be well ahead of the camera and
// in its view, or a fruit could come from beside or behind the player and end the run unseen.
TEST_F(FruitBornerTest, ThrowsOnlyWhileItsHandIsWellAheadInsideTheView) {
    GM::Instance().gameState = GameState::running;
    struct Case {
        const char* what;
        Vector3 playerFromThrower;
        float cameraYaw;
        bool throws;
    };
    const Case cases[] = {
        {"ahead, in view", {-2.5f, 1.3f, -15.0f}, 0.0f, true},
        {"the camera looking aside", {-2.5f, 1.3f, -15.0f}, 60.0f, false},
        {"too near to be seen in time", {-2.5f, 1.3f, -7.0f}, 0.0f, false},
        {"far beside the path", {-5.5f, 1.3f, -10.0f}, 0.0f, false},
    };
    for (const Case& c : cases) {
        FruitBorner* thrower = MakeThrower();
        StartThrower(*thrower);
        camera->transform().SetLocalEulerAngles({0, c.cameraYaw, 0});
        player->transform().SetPosition(kThrowerAt + c.playerFromThrower);
        Step();
        Step();
        EXPECT_EQ(thrower->heldFruit() == nullptr, c.throws) << c.what;
        player->transform().SetPosition(kAway);
        Object::DestroyImmediate(&thrower->gameObject());
        Step();
    }
}

// Every figure of the level seed (the two enemies and the pieces' own) shows its body and two
// arms as models, and holds its fruit in the throwing arm's hand, which rests where the throw's
// distances were worked out: in front of the body, at chest height.
TEST_F(FruitBornerTest, EveryFigureShowsItsModelsAndHoldsTheFruitInTheThrowingArmsHand) {
    std::vector<FruitBorner*> figures = seed->GetComponentsInChildren<FruitBorner>(true);
    ASSERT_GE(figures.size(), 10u);
    for (FruitBorner* figure : figures) {
        Transform& root = figure->transform();
        SCOPED_TRACE(root.parent() ? root.parent()->name() + "/" + root.name() : root.name());
        for (const char* part : {"body", "arm_l", "arm_r"}) {
            Transform* t = root.Find(part);
            ASSERT_NE(t, nullptr) << part;
            MeshFilter* filter = t->gameObject().GetComponent<MeshFilter>();
            ASSERT_NE(filter, nullptr) << part;
            ASSERT_NE(filter->mesh, nullptr) << part;
            EXPECT_GT(filter->mesh->indices.size(), 300u) << part << " is a model, not a primitive";
            EXPECT_NE(t->gameObject().GetComponent<MeshRenderer>()->material.texture, nullptr) << part;
        }
        Transform* arm = root.Find("arm_r");
        EXPECT_EQ(figure->bornTransform.get(), arm->Find("hand"));
        ASSERT_NE(figure->throwingArm.get(), nullptr);
        EXPECT_EQ(&figure->throwingArm->transform(), arm);
        Vector3 hand = root.InverseTransformPoint(figure->bornTransform->position());
        EXPECT_LT(Vector3::Distance(hand, {0.12f, 1.45f, 0.85f}), 1e-3f) << hand.x << ", " << hand.y << ", " << hand.z;
    }
}

// The look of the throw never moves the release: the arm winds up with the fruit (it is seen
// to leave its resting place), and 0.8 s after the throw the fruit leaves from the hand's resting
// place while the arm follows through, even when a long frame comes in the middle of the wind-up.
TEST_F(FruitBornerTest, TheArmWindsUpWithTheFruitAndTheFruitLeavesFromTheHandsRestingPlace) {
    GM::Instance().gameState = GameState::running;
    for (float frame : {1.0f / 60.0f, 0.2f}) {
        SCOPED_TRACE(frame);
        FruitBorner* thrower = MakeThrower();
        StartThrower(*thrower);
        Ref<Transform> fruit(thrower->heldFruit());
        Animator* arm = thrower->throwingArm.get();
        ASSERT_NE(arm, nullptr);
        // Where the hand rests: the figure stands at kThrowerAt turned to face the player.
        const Vector3 rest = kThrowerAt + Quaternion::Euler(0, 180, 0) * Vector3{0.12f, 1.45f, 0.85f};
        RideIntoZoneAndStay();
        ASSERT_EQ(thrower->heldFruit(), nullptr);
        EXPECT_TRUE(arm->IsPlaying("throw"));
        double thrownAt = Time::timeAsDouble();

        float farthest = 0.0f;
        while (fruit && fruit->parent()) {
            farthest = std::max(farthest, Vector3::Distance(fruit->position(), rest));
            engine().Frame(frame);
        }
        ASSERT_TRUE(fruit);
        EXPECT_NEAR(Time::timeAsDouble() - thrownAt, 0.8, frame + 1e-3) << "released on time";
        EXPECT_GT(farthest, 0.5f) << "the wind-up carries the fruit";
        EXPECT_LT(Vector3::Distance(fruit->position(), rest), 1e-3f) << "let go from the hand's resting place";
        EXPECT_TRUE(arm->IsPlaying("release"));
        EXPECT_FALSE(arm->IsPlaying("throw"));

        player->transform().SetPosition(kAway);
        Object::DestroyImmediate(&thrower->gameObject());
        Object::DestroyImmediate(&fruit->gameObject());
        Step();
    }
}

// The zone waits for the sword alone: every figure and every sword is on the game's layers, and
// with the game's layer table the fruit another figure holds inside the zone is no contact at
// all, while the sword entering the zone still makes the figure throw.
TEST_F(FruitBornerTest, OnTheGamesLayersTheZoneMeetsOnlyTheSword) {
    for (FruitBorner* figure : seed->GetComponentsInChildren<FruitBorner>(true))
        EXPECT_EQ(figure->gameObject().layer(), PhysicsLayers::thrower) << figure->transform().parent()->name();
    for (const auto& [key, row] : WeaponDataMgr::instance().idDataDic) {
        const int32_t id = std::get<int>(key);
        GameObject* weapon = GameLoader::Instance().LoadWeapon(id);
        EXPECT_EQ(weapon->layer(), PhysicsLayers::sword) << "sword " << id;
        Object::DestroyImmediate(weapon);
    }

    FruitBorner* thrower = MakeThrower();
    // The second figure stands inside the first one's zone (which reaches 4 to 16 units ahead).
    FruitBorner* ahead = MakeThrower(kThrowerAt + Vector3{0, 0, -10});
    StartThrower(*thrower);
    StartThrower(*ahead);
    PhysicsWorld& world = engine().GetSystem<PhysicsWorld>();
    Step();
    ASSERT_GT(world.lastStep().triggerPairs, 0) << "the fixture needs a held fruit inside a zone";
    PhysicsLayers::SetUp(world);
    sword->gameObject().SetLayer(PhysicsLayers::sword);
    Step();
    EXPECT_EQ(world.lastStep().triggerPairs, 0);

    GM::Instance().gameState = GameState::running;
    RideIntoZoneAndStay();
    EXPECT_EQ(thrower->heldFruit(), nullptr);
    EXPECT_NE(ahead->heldFruit(), nullptr);
}
