/*
 * Runs small scenes through the physics step and compares the contact messages, as text lines in
 * order, with the expected ones. ContactLog and EdgeLog components write into the fixture's log
 * through gLog, and tests empty it with Take between stages. Objects are usually changed first,
 * then a frame runs, then the lines are read, so the number at the start of a line tells which
 * step saw the change. Other tests look at resting positions, at the number of pairs, and at pairs
 * switched off by layer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/random/Random.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// Points at the running test's log and is null outside of one. Components write through it because
// they have no access to the fixture, and they skip the line when it is null.
std::vector<std::string>* gLog = nullptr;

// Writes every contact message as "<frame> <label> <kind> <other object>"; on enter it may run an
// action, and then notes "done" (so it touches itself after the action, as real handlers do).
class ContactLog : public Component {
    PLATFORM_COMPONENT(ContactLog)

public:
    std::string label = "?";
    // Runs in the middle of message delivery, so what it destroys or disables takes effect while
    // the pair is still being worked on.
    std::function<void(Collider&)> onEnter;
    // Copies, kept so that a test can look at them after the step. The objects they refer to may
    // be gone by then.
    std::vector<Collision> collisions;

    void Note(const char* kind, const std::string& other) {
        if (gLog) gLog->push_back(std::to_string(Time::frameCount()) + " " + label + " " + kind + " " + other);
    }
    void OnTriggerEnter(Collider& other) override {
        // Noted before the action runs, because the action may destroy the other object; nothing
        // below uses it afterwards.
        Note("enter", other.gameObject().name());
        if (onEnter) {
            onEnter(other);
            // Reads this component's own label after the action, so the component has to outlive
            // the call even if the action destroyed its object. The empty name leaves a blank at
            // the end of the line, as in "1 zone done ".
            Note("done", "");
        }
    }
    void OnTriggerStay(Collider& other) override { Note("stay", other.gameObject().name()); }
    void OnTriggerExit(Collider& other) override { Note("exit", other.gameObject().name()); }
    void OnCollisionEnter(const Collision& c) override {
        Note("collision", c.gameObject() ? c.gameObject()->name() : "<gone>");
        collisions.push_back(c);
    }
};

// Hears only contacts beginning and ending, not going on.
class EdgeLog : public Component {
    PLATFORM_COMPONENT(EdgeLog)
public:
    void OnTriggerEnter(Collider& other) override {
        if (gLog) gLog->push_back(std::to_string(Time::frameCount()) + " edge enter " + other.gameObject().name());
    }
    void OnTriggerExit(Collider& other) override {
        if (gLog) gLog->push_back(std::to_string(Time::frameCount()) + " edge exit " + other.gameObject().name());
    }
};

// One frame is exactly one physics step of 0.02 s, so frame numbers count steps.
class PhysicsWorldTest : public EngineFixture {
protected:
    // The step is set after the base set-up because it needs the engine. The log is connected
    // last, so lines are collected from the test body on.
    void SetUp() override {
        EngineFixture::SetUp();
        engine().SetSimulatedStep(0.02f);
        gLog = &log;
    }
    void TearDown() override {
        // Cut off before the base tears down, so components that are still alive then cannot write
        // into the log.
        gLog = nullptr;
        EngineFixture::TearDown();
    }

    // May be called more than once for the same object, which gives it several listeners told
    // apart by their labels.
    static ContactLog* Logged(GameObject* go, const std::string& label) {
        auto* l = go->AddComponent<ContactLog>();
        l->label = label;
        return l;
    }
    // A static trigger box named "zone" of size 2 at the origin.
    GameObject* Zone(const std::string& name = "zone") {
        GameObject* go = GameObject::Create(name);
        // There is no Rigidbody, so the zone pairs only with colliders that have one. It reaches
        // from -1 to 1 on each axis.
        go->AddComponent<BoxCollider>()->size = {2, 2, 2};
        go->GetComponent<BoxCollider>()->isTrigger = true;
        Logged(go, name);
        return go;
    }
    // A kinematic ball of radius 0.25.
    GameObject* Ball(const std::string& name, const Vector3& at) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        go->AddComponent<SphereCollider>()->radius = 0.25f;
        // Being kinematic, the ball stays where the test puts it, yet it counts as a body and so
        // forms pairs with a zone.
        go->AddComponent<Rigidbody>()->isKinematic = true;
        Logged(go, name);
        return go;
    }
    // Hands over the lines and leaves the log empty, so the next call returns just what came after
    // this one.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

}  // namespace

// A component without a handler for contacts going on is no longer sent them, and still hears
// every contact that begins or ends, on later contacts too.
TEST_F(PhysicsWorldTest, AComponentWithoutAStayHandlerStillHearsContactsBeginAndEnd) {
    // Built by hand instead of with Zone, whose ContactLog does have a stay handler. The ball has
    // no listener, so the lines come from the zone alone.
    GameObject* zone = GameObject::Create("zone");
    zone->AddComponent<BoxCollider>()->size = {2, 2, 2};
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    zone->AddComponent<EdgeLog>();
    GameObject* ball = GameObject::Create("ball");
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    ball->AddComponent<Rigidbody>()->isKinematic = true;
    // One position per frame: inside for frames 1 to 3, outside in 4, inside in 5 and 6, outside
    // in 7. That makes the expected enters 1 and 5 and the exits 4 and 7, with silence in between.
    const float path[] = {0, 0, 0, 5, 0, 0, 5};
    for (float x : path) {
        ball->transform().SetPosition({x, 0, 0});
        engine().Frame();
    }
    EXPECT_EQ(Take(), (Lines{"1 edge enter ball", "4 edge exit ball", "5 edge enter ball", "7 edge exit ball"}));
}

TEST_F(PhysicsWorldTest, KinematicBodyPlacedByCodeEntersStaysAndExitsOnce) {
    Zone();
    GameObject* ball = Ball("ball", {-3, 0, 0});
    // The ball touches the zone while its centre is less than 1.25 from the middle (1 for the box,
    // 0.25 for its radius). Steps of 0.5 give 1.0 and 1.5 around that limit, so no position
    // depends on rounding.
    for (int k = 0; k <= 10; ++k) {
        ball->transform().SetPosition({-3.0f + 0.5f * static_cast<float>(k), 0, 0});
        engine().Frame();
    }
    // Frame k sees the ball at x = -3 + 0.5 (k - 1); it overlaps from x = -1 to x = 1.
    EXPECT_EQ(Take(), (Lines{
                          "5 zone enter ball", "5 ball enter zone",
                          "6 zone stay ball", "6 ball stay zone",
                          "7 zone stay ball", "7 ball stay zone",
                          "8 zone stay ball", "8 ball stay zone",
                          "9 zone stay ball", "9 ball stay zone",
                          "10 zone exit ball", "10 ball exit zone",
                      }));
}

// The collider belongs to the body on the parent. The child's object hears first and then the
// body's object, while the zone is told once and is given the collider's object, "sword", not
// "player".
TEST_F(PhysicsWorldTest, MessagesReachTheBodysObjectWhenTheColliderSitsOnAChild) {
    Zone();
    GameObject* parent = GameObject::Create("player");
    Rigidbody* body = parent->AddComponent<Rigidbody>();
    body->useGravity = false;
    Logged(parent, "player");
    GameObject* child = GameObject::Create("sword");
    child->transform().SetParent(&parent->transform());
    child->AddComponent<SphereCollider>()->radius = 0.25f;
    Logged(child, "sword");
    engine().Frame();
    EXPECT_EQ(Take(), (Lines{"1 zone enter sword", "1 sword enter zone", "1 player enter zone"}));
}

// All three overlap at the origin from the start, but none has a body, so three frames pass in
// silence. Giving the wall one starts its pairs with both zones; the two zones still do not pair
// with each other.
TEST_F(PhysicsWorldTest, PairsWithoutABodyStayQuietUntilOneGetsABody) {
    Zone("zoneA");
    Zone("zoneB");
    GameObject* wall = GameObject::Create("wall");
    wall->AddComponent<BoxCollider>();
    Logged(wall, "wall");
    engine().RunFrames(3);
    EXPECT_TRUE(Take().empty());
    wall->AddComponent<Rigidbody>()->isKinematic = true;
    engine().Frame();
    Lines lines = Take();
    // Sorted because the order in which the two pairs are reported is not what is being checked.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (Lines{"4 wall enter zoneA", "4 wall enter zoneB", "4 zoneA enter wall", "4 zoneB enter wall"}));
}

// Disabling a collider drops its pairs without an exit message. When it returns there is no memory
// of the old contact, so an enter follows in frame 4 and not a stay.
TEST_F(PhysicsWorldTest, DisabledColliderLeavesWithoutExitAndEntersAfresh) {
    GameObject* zone = Zone();
    GameObject* ball = Ball("ball", {0, 0, 0});
    engine().Frame();
    Take();
    ball->GetComponent<SphereCollider>()->SetEnabled(false);
    engine().RunFrames(2);
    EXPECT_TRUE(Take().empty());
    ball->GetComponent<SphereCollider>()->SetEnabled(true);
    engine().Frame();
    EXPECT_EQ(Take(), (Lines{"4 zone enter ball", "4 ball enter zone"}));
    // Switching the zone's object off and on between two steps is a fresh contact too.
    zone->SetActive(false);
    zone->SetActive(true);
    engine().Frame();
    Lines lines = Take();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (Lines{"5 ball enter zone", "5 zone enter ball"}));
}

TEST_F(PhysicsWorldTest, ColliderDestroyedByAHandlerGetsNothingMore) {
    GameObject* zone = Zone();
    // The zone (the older collider) hears first and destroys the ball at once.
    zone->GetComponent<ContactLog>()->onEnter = [](Collider& other) { Object::DestroyImmediate(&other.gameObject()); };
    Ball("ball", {0, 0, 0});
    // Two more frames than the contact needs, to show that no stay or exit follows for the
    // destroyed ball.
    engine().RunFrames(3);
    EXPECT_EQ(Take(), (Lines{"1 zone enter ball", "1 zone done "}));
    // The destroyed collider must also be gone from the world's own list, which leaves the zone's.
    EXPECT_EQ(engine().GetSystem<PhysicsWorld>().colliderCount(), 1u);
}

// The step is called directly, so no frame is running around it and the lines carry frame 0. The
// zone destroys itself inside its own handler, which must still finish and write "done"; the ball
// then hears nothing, as the pair has lost one side.
TEST_F(PhysicsWorldTest, HandlerMayDestroyItsOwnObjectWhenTheStepRunsOutsideAFrame) {
    GameObject* zone = Zone();
    zone->GetComponent<ContactLog>()->onEnter = [zone](Collider&) { Object::DestroyImmediate(zone); };
    Ball("ball", {0, 0, 0});
    engine().GetSystem<PhysicsWorld>().OnFixedStep(0.02f);
    EXPECT_EQ(Take(), (Lines{"0 zone enter ball", "0 zone done "}));
    EXPECT_EQ(GameObject::Find("zone"), nullptr);
}

TEST_F(PhysicsWorldTest, HandlerDisablingItsOwnColliderStopsTheRestOfThePair) {
    GameObject* zone = Zone();
    // A second listener on the zone. GetComponent below returns the first, so the collider is
    // switched off before this one has had its turn.
    Logged(zone, "zone2");
    zone->GetComponent<ContactLog>()->onEnter = [zone](Collider&) {
        zone->GetComponent<BoxCollider>()->SetEnabled(false);
    };
    Ball("ball", {0, 0, 0});
    engine().RunFrames(2);
    // Neither the zone's second component nor the ball hears of the pair.
    EXPECT_EQ(Take(), (Lines{"1 zone enter ball", "1 zone done "}));
}

TEST_F(PhysicsWorldTest, DestroyedObjectsLeaveNoExit) {
    Zone();
    GameObject* ball = Ball("ball", {0, 0, 0});
    GameObject* other = Ball("other", {0.5f, 0, 0});
    engine().Frame();
    Take();
    // Two ways to leave: the first destroys the whole object, the second takes away just the
    // collider and keeps its object. Neither may produce an exit.
    Object::Destroy(ball);
    Object::Destroy(other->GetComponent<SphereCollider>());
    engine().RunFrames(3);
    // Frame 2 still sees both (destruction happens at its end), then nothing.
    Lines lines = Take();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (Lines{"2 ball stay zone", "2 other stay zone", "2 zone stay ball", "2 zone stay other"}));
}

TEST_F(PhysicsWorldTest, InactiveAndDisabledComponentsHearNothing) {
    GameObject* zone = Zone();
    auto* off = Logged(zone, "off");
    // Switches off one listener and not the object, so the zone's other listener still hears the
    // contact and "off" writes nothing.
    off->SetEnabled(false);
    Ball("ball", {0, 0, 0});
    engine().Frame();
    EXPECT_EQ(Take(), (Lines{"1 zone enter ball", "1 ball enter zone"}));
}

TEST_F(PhysicsWorldTest, ExceptionInAHandlerIsLoggedAndTheOtherSideStillHears) {
    GameObject* zone = Zone();
    // The exception skips the "done" line, and the step has to catch it: the ball, which comes
    // second in the pair, must still get its message.
    zone->GetComponent<ContactLog>()->onEnter = [](Collider&) { throw std::runtime_error("bad fruit"); };
    Ball("ball", {0, 0, 0});
    // Clears what was captured so far, so the count at the end is this handler's error alone.
    Debug::ClearCapture();
    engine().Frame();
    EXPECT_EQ(Take(), (Lines{"1 zone enter ball", "1 ball enter zone"}));
    EXPECT_EQ(Debug::ErrorCount(), 1);
}

TEST_F(PhysicsWorldTest, FallingPiecesLandAndRestOnAPlatform) {
    // One way of landing. The shape is added by a function so that it can also set the piece's
    // scale first; a negative restHeight marks the tilted case, which is measured in another way.
    struct Case {
        std::string name;
        std::function<void(GameObject*)> addShape;
        float restHeight;  // height of the centre above the platform top when resting flat
        Quaternion platformTilt;
        float dropHeight;
        float platformThickness;
    };
    // Rest heights follow from the shapes: the sphere's radius 0.2, half of the box's 0.3, the
    // lying capsule's radius 0.1. The thin platform tests tunnelling: a sphere 0.2 across passes a
    // platform 0.05 thick within one step of 0.02 s once it is faster than 0.25 / 0.02 = 12.5
    // units per second.
    const std::vector<Case> cases = {
        {"sphere", [](GameObject* go) { go->AddComponent<SphereCollider>()->radius = 0.2f; }, 0.2f, {}, 2.0f, 0.5f},
        {"box", [](GameObject* go) { go->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f}; }, 0.15f, {}, 2.0f,
         0.5f},
        {"capsule lying",
         [](GameObject* go) {
             auto* c = go->AddComponent<CapsuleCollider>();
             c->radius = 0.1f;
             c->height = 0.5f;
             c->direction = CapsuleCollider::X;
         },
         0.1f, {}, 2.0f, 0.5f},
        {"scaled box", [](GameObject* go) {
             // The scale applies to the collider's size: 0.2 high times 0.5 is 0.1, so the centre
             // rests at 0.05.
             go->transform().SetLocalScale({2, 0.5f, 1});
             go->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
         },
         0.05f, {}, 2.0f, 0.5f},
        {"sphere on a tilted platform", [](GameObject* go) { go->AddComponent<SphereCollider>()->radius = 0.2f; },
         -1.0f, Quaternion::Euler(0, 0, 10), 2.0f, 0.5f},
        {"fast sphere on a thin platform",
         [](GameObject* go) { go->AddComponent<SphereCollider>()->radius = 0.1f; }, 0.1f, {}, 20.0f, 0.05f},
    };
    for (const Case& c : cases) {
        GameObject* platform = GameObject::Create("platform");
        platform->transform().SetRotation(c.platformTilt);
        platform->AddComponent<BoxCollider>()->size = {4, c.platformThickness, 4};
        ContactLog* platformLog = Logged(platform, "platform");
        // The platform is centred on the origin, so its top is half its thickness up. For the
        // tilted one this is the height in its own space.
        const float top = 0.5f * c.platformThickness;

        GameObject* piece = GameObject::Create("piece");
        piece->transform().SetPosition({0.3f, top + c.dropHeight, -0.2f});
        c.addShape(piece);
        Rigidbody* body = piece->AddComponent<Rigidbody>();
        // Sideways speed that contact with the platform has to use up before the piece can fall
        // asleep.
        body->velocity = {0.5f, 0, 0.5f};
        ContactLog* pieceLog = Logged(piece, "piece");

        engine().RunFor(5.0f);
        EXPECT_TRUE(body->IsSleeping()) << c.name;
        EXPECT_LT(body->velocity.Magnitude(), 1e-4f) << c.name;
        // Ends the test at once if there was no hit, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(pieceLog->collisions.empty()) << c.name;
        // Refers into the vector, so it must not be used after more frames have run: another
        // collision could move the elements.
        const Collision& hit = pieceLog->collisions.front();
        EXPECT_EQ(hit.collider.get(), platform->GetComponent<BoxCollider>()) << c.name;
        // The platform has no body, so the piece's collision carries none, while the platform's
        // collision names the piece's body.
        EXPECT_FALSE(hit.rigidbody) << c.name;
        const Vector3 platformUp = platform->transform().up();
        // The normal points towards the object that gets the message: up for the piece and,
        // further down, the opposite way for the platform.
        EXPECT_GT(Vector3::Dot(hit.normal, platformUp), 0.99f) << c.name;
        EXPECT_GT(Vector3::Dot(hit.relativeVelocity, platformUp), 1.0f) << c.name;
        ASSERT_FALSE(platformLog->collisions.empty()) << c.name;
        EXPECT_EQ(platformLog->collisions.front().rigidbody.get(), body) << c.name;
        EXPECT_LT(Vector3::Dot(platformLog->collisions.front().normal, platformUp), -0.99f) << c.name;
        if (c.restHeight >= 0.0f) {
            EXPECT_NEAR(piece->transform().position().y, top + c.restHeight, 0.01f) << c.name;
        } else {
            // On the slope: above the surface and not slid off.
            const Vector3 local = platform->transform().InverseTransformPoint(piece->transform().position());
            EXPECT_NEAR(local.y, top + 0.2f, 0.01f) << c.name;
            EXPECT_LT(std::fabs(local.x), 2.0f) << c.name;
        }

        // Resting: no further collision messages, no drift.
        const size_t hits = pieceLog->collisions.size();
        const Vector3 rest = piece->transform().position();
        engine().RunFor(1.0f);
        EXPECT_EQ(pieceLog->collisions.size(), hits) << c.name;
        // Compared exactly: a sleeping body is not moved at all, not even by rounding.
        EXPECT_EQ(piece->transform().position(), rest) << c.name;

        // Without the platform the piece falls again.
        Object::DestroyImmediate(platform);
        engine().RunFrames(10);
        EXPECT_LT(piece->transform().position().y, rest.y - 0.1f) << c.name;
        // Both objects are gone before the next case, which would otherwise build its platform in
        // the same place as this one.
        Object::DestroyImmediate(piece);
    }
}

// Each body set down on the ground collides once and stays in contact, however many rest there
// and in whatever order their bodies and colliders came.
TEST_F(PhysicsWorldTest, EveryRestingBodyCollidesOnce) {
    GameObject* ground = GameObject::Create("ground");
    // The top lies at 0.5, so balls of radius 0.25 placed at 0.75 start exactly in touch with it.
    // They stand 2 apart and do not touch one another.
    ground->AddComponent<BoxCollider>()->size = {40, 1, 2};
    std::vector<GameObject*> balls;
    for (int i = 0; i < 8; ++i) {
        GameObject* ball = GameObject::Create("ball" + std::to_string(i));
        ball->transform().SetPosition({static_cast<float>(i * 2 - 8), 0.75f, 0});
        ball->AddComponent<SphereCollider>()->radius = 0.25f;
        Logged(ball, ball->name());
        balls.push_back(ball);
    }
    // The bodies come in the other order, so the bodies' order is not the colliders'.
    for (auto it = balls.rbegin(); it != balls.rend(); ++it) (*it)->AddComponent<Rigidbody>();
    engine().RunFor(3.0f);
    for (GameObject* ball : balls) {
        int collisions = 0;
        // Reads the log without emptying it, because it is searched again for each ball. The
        // blanks around the name keep the match to lines written by that ball.
        for (const std::string& line : log)
            if (line.find(" " + ball->name() + " collision ground") != std::string::npos) ++collisions;
        EXPECT_EQ(collisions, 1) << ball->name();
        EXPECT_NEAR(ball->transform().position().y, 0.75f, 0.02f) << ball->name();
    }
}

// The piece rests at half the lift's height plus its own radius, 0.1 + 0.2 = 0.3. Raising the lift
// by 0.15 has to bring it to 0.45 within a single frame, with no time left to sink in.
TEST_F(PhysicsWorldTest, BodyKeepsOutOfAKinematicPlatform) {
    GameObject* lift = GameObject::Create("lift");
    lift->AddComponent<BoxCollider>()->size = {2, 0.2f, 2};
    lift->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* piece = GameObject::Create("piece");
    piece->transform().SetPosition({0, 1, 0});
    piece->AddComponent<SphereCollider>()->radius = 0.2f;
    piece->AddComponent<Rigidbody>();
    engine().RunFor(2.0f);
    EXPECT_NEAR(piece->transform().position().y, 0.3f, 0.01f);
    // The lift moves up by code; the resting piece is pushed along.
    lift->transform().SetPosition({0, 0.15f, 0});
    engine().Frame();
    EXPECT_NEAR(piece->transform().position().y, 0.45f, 0.01f);
}

TEST_F(PhysicsWorldTest, BroadPhaseFindsExactlyTheOverlappingPairs) {
    // A fixed seed gives the same layout on every run, so a failure can be repeated.
    Random::InitState(7);
    std::vector<Collider*> colliders;
    auto spread = [](float lo, float hi) { return Random::Range(lo, hi); };
    for (int i = 0; i < 240; ++i) {
        GameObject* go = GameObject::Create("c" + std::to_string(i));
        go->transform().SetPosition({spread(-3, 3), spread(-3, 3), spread(-20, 20)});
        go->transform().SetRotation(Quaternion::Euler(spread(0, 360), spread(0, 360), spread(0, 360)));
        Collider* c = nullptr;
        // Mixes the three shapes evenly, so that each combination of shapes occurs among the
        // pairs.
        switch (i % 3) {
            case 0: c = go->AddComponent<BoxCollider>(); static_cast<BoxCollider*>(c)->size = {spread(0.2f, 1.5f), spread(0.2f, 1.5f), spread(0.2f, 1.5f)}; break;
            case 1: c = go->AddComponent<SphereCollider>(); static_cast<SphereCollider*>(c)->radius = spread(0.1f, 0.7f); break;
            default: {
                auto* cap = go->AddComponent<CapsuleCollider>();
                cap->radius = spread(0.1f, 0.4f);
                cap->height = spread(0.2f, 2.0f);
                cap->direction = i % 2 == 0 ? 0 : 2;
                c = cap;
            }
        }
        // Triggers are counted as pairs but push nothing, so the layout stays as the test set it.
        c->isTrigger = true;
        // Every fourth one is still: without a body it pairs with the moving ones only.
        if (i % 4 != 3) go->AddComponent<Rigidbody>()->isKinematic = true;
        colliders.push_back(c);
    }
    // Has to follow the same rule as the bodies handed out above, or the expected count would
    // include the wrong pairs.
    auto moving = [](size_t i) { return i % 4 != 3; };
    PhysicsWorld& world = engine().GetSystem<PhysicsWorld>();
    for (int round = 0; round < 3; ++round) {
        // Tests each of the 240 * 239 / 2 = 28680 pairs directly, before the frame runs and on the
        // same positions. The broad phase may skip work, but it must arrive at the same number.
        int expected = 0;
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = i + 1; j < colliders.size(); ++j)
                if ((moving(i) || moving(j)) && ShapesOverlap(colliders[i]->worldShape(), colliders[j]->worldShape()))
                    ++expected;
        engine().Frame();
        EXPECT_EQ(world.lastStep().triggerPairs, expected) << "round " << round;
        // Guards the test itself: with hardly any overlaps, equal counts would prove little.
        EXPECT_GT(expected, 10) << "round " << round;
        // Turn the layout so the sweep axis changes, then jiggle it a little.
        for (Collider* c : colliders) {
            Vector3 p = c->transform().position();
            // The first layout is long in z, from -20 to 20. Swapping x and z makes it long in x,
            // and the later rounds shift each collider by at most 0.3, so an order kept from the
            // step before is nearly right but not quite.
            c->transform().SetPosition(round == 0 ? Vector3{p.z, p.y, p.x} : p + Vector3{spread(-0.3f, 0.3f), 0, 0});
        }
    }
}

// Colliders keep their world shape and their body between steps; whatever moves the shape or
// changes the body above it must still be seen: a parent or grandparent moved, the centre
// changed, the object put under a body, the body taken away.
TEST_F(PhysicsWorldTest, KeptShapesAndBodiesFollowEveryChangeAbove) {
    // The zone stays put while a chain of three is changed around it: "top" carries "mid", which
    // has the body, and "mid" carries "ball", which has the collider.
    Zone();
    GameObject* top = GameObject::Create("top");
    top->transform().SetPosition({10, 0, 0});
    GameObject* mid = GameObject::Create("mid");
    // With false the child keeps its local position instead of its place in the world, so it moves
    // to its parent at x = 10, away from the zone.
    mid->transform().SetParent(&top->transform(), false);
    mid->AddComponent<Rigidbody>()->isKinematic = true;
    Logged(mid, "mid");
    GameObject* ball = GameObject::Create("ball");
    ball->transform().SetParent(&mid->transform(), false);
    SphereCollider* sphere = ball->AddComponent<SphereCollider>();
    sphere->radius = 0.25f;
    Logged(ball, "ball");
    engine().RunFrames(2);
    EXPECT_TRUE(Take().empty());

    // Nothing is set on the ball or on its body; the new place reaches the collider from two
    // levels up.
    top->transform().SetPosition({0.5f, 0, 0});
    engine().Frame();
    EXPECT_EQ(Take(), (Lines{"3 zone enter ball", "3 ball enter zone", "3 mid enter zone"})) << "the grandparent moved";
    // The object stays at 0.5 while its shape moves to 5.5, out of the zone.
    sphere->center = {5, 0, 0};
    engine().Frame();
    EXPECT_EQ(Take(), (Lines{"4 zone exit ball", "4 ball exit zone", "4 mid exit zone"})) << "the centre moved";
    sphere->center = {};
    engine().Frame();
    // Drops the enter lines of frame 5, which would otherwise be mixed with those of the next
    // change.
    Take();

    // Away from the body the pair ends, and the end no longer reaches the old body's object.
    GameObject* holder = GameObject::Create("holder");
    holder->transform().SetPosition({0.5f, 0, 0});
    // The ball is still inside the zone, but no object above it has a body now, and two colliders
    // without one form no pair.
    ball->transform().SetParent(&holder->transform(), false);
    engine().Frame();
    EXPECT_EQ(Take(), (Lines{"6 zone exit ball", "6 ball exit zone"})) << "without a body the pair ends";
    holder->AddComponent<Rigidbody>()->isKinematic = true;
    Logged(holder, "holder");
    engine().Frame();
    EXPECT_EQ(Take(), (Lines{"7 zone enter ball", "7 ball enter zone", "7 holder enter zone"})) << "a body joined above";

    // A body on the collider's own object is its body wherever it goes, until that body goes.
    auto takeLoose = [this] {
        Lines lines;
        for (const std::string& line : Take())
            if (line.find("loose") != std::string::npos && line.find("stay") == std::string::npos) lines.push_back(line);
        return lines;
    };
    GameObject* loose = Ball("loose", {0.5f, 0, 0});
    engine().Frame();
    EXPECT_EQ(takeLoose(), (Lines{"8 zone enter loose", "8 loose enter zone"}));
    loose->transform().SetPosition({0.6f, 0.1f, 0});
    engine().Frame();
    EXPECT_TRUE(takeLoose().empty()) << "moved, the pair goes on";
    // The ball has not moved, so the exit comes from losing the body: it is now as still as the
    // zone.
    Object::DestroyImmediate(loose->GetComponent<Rigidbody>());
    engine().Frame();
    EXPECT_EQ(takeLoose(), (Lines{"10 zone exit loose", "10 loose exit zone"})) << "its own body was taken away";
}

// A still trigger whose own settings change is worked out again: each setting moves the shape
// off a ball at (0.95, 0.95, 0) and back; where their bounds still meet, the pair is tested
// again rather than kept.
TEST_F(PhysicsWorldTest, ChangingAStillTriggersSettingsEndsAndRestartsItsPairs) {
    // Builds a shape that overlaps the ball, changes one setting so that it no longer does, then
    // restores that setting.
    struct Case {
        const char* name;
        std::function<Collider*(GameObject*)> make;
        std::function<void(Collider*)> away;
        std::function<void(Collider*)> back;
    };
    auto box = [](GameObject* go) -> Collider* {
        auto* c = go->AddComponent<BoxCollider>();
        c->size = {2, 2, 2};
        return c;
    };
    auto sphere = [](GameObject* go) -> Collider* {
        auto* c = go->AddComponent<SphereCollider>();
        c->radius = 1.3f;
        return c;
    };
    auto capsule = [](GameObject* go) -> Collider* {
        auto* c = go->AddComponent<CapsuleCollider>();
        c->radius = 0.8f;
        c->height = 4.0f;
        c->direction = CapsuleCollider::X;
        return c;
    };
    // The ball's centre is about 1.34 from the origin and its radius is 0.25. A sphere of 1.3
    // reaches it (1.55 together) and one of 1.0 does not (1.25). A box of size 1.5 ends at 0.75,
    // which leaves its edge about 0.28 from the ball's centre, just out of reach. The capsule with
    // radius 0.695 misses by a hair: 0.945 against a distance of 0.95.
    const Case cases[] = {
        {"box size", box, [](Collider* c) { static_cast<BoxCollider*>(c)->size = {1.5f, 1.5f, 1.5f}; },
         [](Collider* c) { static_cast<BoxCollider*>(c)->size = {2, 2, 2}; }},
        {"box center", box, [](Collider* c) { c->center = {-0.3f, -0.3f, 0}; }, [](Collider* c) { c->center = {}; }},
        {"sphere radius", sphere, [](Collider* c) { static_cast<SphereCollider*>(c)->radius = 1.0f; },
         [](Collider* c) { static_cast<SphereCollider*>(c)->radius = 1.3f; }},
        {"capsule direction", capsule, [](Collider* c) { static_cast<CapsuleCollider*>(c)->direction = CapsuleCollider::Z; },
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->direction = CapsuleCollider::X; }},
        {"capsule height", capsule, [](Collider* c) { static_cast<CapsuleCollider*>(c)->height = 1.6f; },
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->height = 4.0f; }},
        {"capsule radius", capsule, [](Collider* c) { static_cast<CapsuleCollider*>(c)->radius = 0.695f; },
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->radius = 0.8f; }},
    };
    // All cases share one engine, so the frame number keeps rising and the expected lines are put
    // together from the current count.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* zone = GameObject::Create("zone");
        Collider* trigger = k.make(zone);
        trigger->isTrigger = true;
        Logged(zone, "zone");
        GameObject* ball = Ball("ball", {0.95f, 0.95f, 0});
        engine().RunFrames(2);
        const std::string f = std::to_string(Time::frameCount());
        const std::string e = std::to_string(Time::frameCount() - 1);
        EXPECT_EQ(Take(), (Lines{e + " zone enter ball", e + " ball enter zone", f + " zone stay ball", f + " ball stay zone"}));
        k.away(trigger);
        engine().Frame();
        const std::string a = std::to_string(Time::frameCount());
        EXPECT_EQ(Take(), (Lines{a + " zone exit ball", a + " ball exit zone"}));
        // The broad phase still offers the pair, so the exit has to come from testing the shapes
        // again and not from their bounds moving apart.
        EXPECT_EQ(engine().GetSystem<PhysicsWorld>().lastStep().candidatePairs, 1) << "their bounds still meet";
        k.back(trigger);
        engine().Frame();
        const std::string b = std::to_string(Time::frameCount());
        EXPECT_EQ(Take(), (Lines{b + " zone enter ball", b + " ball enter zone"}));
        // Cleared away so that the next case again has a single pair to count.
        Object::DestroyImmediate(zone);
        Object::DestroyImmediate(ball);
    }
}

// Layers set apart form no pair; joining them again starts the pair at the next step, and
// setting them apart while they overlap ends it with an exit. A layer may be set apart from
// itself, and an object on a layer outside the table meets every layer.
TEST_F(PhysicsWorldTest, LayersSetApartSendNothingAndChangesTakeEffectAtTheNextStep) {
    PhysicsWorld& world = engine().GetSystem<PhysicsWorld>();
    GameObject* zone = Zone();
    zone->SetLayer(8);
    Ball("ball", {0, 0, 0});
    Ball("blade", {0.5f, 0, 0})->SetLayer(9);
    Ball("stray", {-0.5f, 0, 0})->SetLayer(40);
    // The last argument is false for layer 9 alone, so layer 8 is set apart from all others in the
    // table, itself included.
    for (int layer = 0; layer < PhysicsWorld::kLayerCount; ++layer) world.IgnoreLayerCollision(8, layer, layer != 9);
    // Asked with the layers in the opposite order from the one they were set in: the setting holds
    // both ways round.
    EXPECT_TRUE(world.GetIgnoreLayerCollision(0, 8));
    EXPECT_TRUE(world.GetIgnoreLayerCollision(8, 8));
    EXPECT_FALSE(world.GetIgnoreLayerCollision(9, 8));
    engine().Frame();
    Lines first = Take();
    std::sort(first.begin(), first.end());
    // The blade on layer 9 is allowed and the stray on layer 40 has no entry to forbid it; the
    // ball on layer 0 stays silent although it overlaps the zone.
    EXPECT_EQ(first, (Lines{"1 blade enter zone", "1 stray enter zone", "1 zone enter blade", "1 zone enter stray"}));

    world.IgnoreLayerCollision(8, 0, false);
    engine().Frame();
    Lines joined = Take();
    // Searched for rather than compared as a whole, because the other two balls send their stay
    // lines in the same frame.
    EXPECT_NE(std::find(joined.begin(), joined.end(), "2 zone enter ball"), joined.end());
    // Leaving out the last argument sets the layers apart, here with their order swapped against
    // the call that joined them.
    world.IgnoreLayerCollision(0, 8);
    engine().Frame();
    Lines apart = Take();
    EXPECT_NE(std::find(apart.begin(), apart.end(), "3 zone exit ball"), apart.end());
    // Two lines, the exit on each side; a stay line for the ball would raise the count.
    EXPECT_EQ(std::count_if(apart.begin(), apart.end(), [](const std::string& l) { return l.find("ball") != std::string::npos; }), 2);

    // Valid layers run from 0 to kLayerCount - 1, and either argument outside that range is
    // refused. An object may still have such a layer, as the stray shows.
    EXPECT_THROW(world.IgnoreLayerCollision(-1, 0), std::out_of_range);
    EXPECT_THROW(world.IgnoreLayerCollision(0, PhysicsWorld::kLayerCount), std::out_of_range);
}

TEST_F(PhysicsWorldTest, BodiesFallThroughCollidersOnALayerSetApart) {
    // Layer 3 is set apart from itself, and the setting has to hold for solid contacts as well as
    // for triggers. If it did not, the piece would come to rest at 0.1 + 0.2 = 0.3 instead of
    // falling below -1.
    engine().GetSystem<PhysicsWorld>().IgnoreLayerCollision(3, 3);
    GameObject* platform = GameObject::Create("platform");
    platform->AddComponent<BoxCollider>()->size = {2, 0.2f, 2};
    platform->SetLayer(3);
    GameObject* piece = GameObject::Create("piece");
    piece->transform().SetPosition({0, 1, 0});
    piece->AddComponent<SphereCollider>()->radius = 0.2f;
    piece->AddComponent<Rigidbody>();
    piece->SetLayer(3);
    engine().RunFor(1.0f);
    EXPECT_LT(piece->transform().position().y, -1.0f);
}
