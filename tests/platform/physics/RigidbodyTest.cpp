/*
 * Runs rigid bodies through whole engine frames and compares their speeds and poses with
 * hand-computed values. Body() makes an object with a Rigidbody; a test then sets its mass, drag,
 * constraints or forces, advances the engine, and reads the result from the body and its
 * transform. Forces wait for the next step, which uses them up, so they are added before the frame
 * under test. The tests that loop over cases destroy their body at the end of each pass, so the
 * next case starts without it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/math/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// One frame is exactly one physics step of 0.02 s.
class RigidbodyTest : public EngineFixture {
protected:
    // The base SetUp runs first because the next line already needs engine(). Tests count steps as
    // frames on the strength of this 0.02 s; setting another step breaks that equality.
    void SetUp() override {
        EngineFixture::SetUp();
        engine().SetSimulatedStep(0.02f);
    }

    Rigidbody* Body(const std::string& name, const Vector3& at = {}) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        return go->AddComponent<Rigidbody>();
    }
};

}  // namespace

TEST_F(RigidbodyTest, FallsUnderGravityOneStepAtATime) {
    Rigidbody* body = Body("stone", {0, 10, 0});
    engine().RunFrames(50);
    // Semi-implicit Euler: the speed grows first, then moves the body.
    EXPECT_NEAR(body->velocity.y, -9.81f, 1e-3f);
    // Step k moves the body by 9.81 * 0.02 * k * 0.02, and k from 1 to 50 sums to 1275, so it ends
    // near 4.997. Moving before updating the speed would sum 0 to 49, only 1225, and fail.
    EXPECT_NEAR(body->transform().position().y, 10.0f - 9.81f * 0.02f * 0.02f * 1275.0f, 1e-3f);
    EXPECT_FLOAT_EQ(body->transform().position().x, 0.0f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsNamed) {
    // Force and Acceleration are multiplied by the step; Force and Impulse are divided by the
    // mass. The four speeds are 0.1, 0.2, 5 and 10, so confusing two modes shows up.
    struct Case {
        ForceMode mode;
        float expectedSpeed;
    };
    // Mass 2, force 10 along x, one step of 0.02 s.
    const std::vector<Case> cases = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        Rigidbody* body = Body("b");
        body->mass = 2.0f;
        body->useGravity = false;
        body->AddForce({10, 0, 0}, c.mode);
        engine().Frame();
        EXPECT_NEAR(body->velocity.x, c.expectedSpeed, 1e-5f) << static_cast<int>(c.mode);
        EXPECT_NEAR(body->transform().position().x, c.expectedSpeed * 0.02f, 1e-6f) << static_cast<int>(c.mode);
        // A force lasts one step only.
        engine().Frame();
        EXPECT_NEAR(body->velocity.x, c.expectedSpeed, 1e-5f) << static_cast<int>(c.mode);
        Object::DestroyImmediate(&body->gameObject());
    }
}

TEST_F(RigidbodyTest, TorqueSpinsThroughTheInertiaOfTheCollider) {
    Rigidbody* body = Body("fruit");
    body->gameObject().AddComponent<SphereCollider>()->radius = 0.5f;
    body->useGravity = false;
    body->angularDrag = 0.0f;
    body->AddTorque({6, 6, 6});
    engine().Frame();
    // Solid sphere: I = 0.4 m r² = 0.1, so one step of torque 6 adds 6 * 0.02 / 0.1 rad/s.
    EXPECT_NEAR(body->angularVelocity.x, 1.2f, 1e-4f);
    EXPECT_NEAR(body->angularVelocity.y, 1.2f, 1e-4f);
    EXPECT_NEAR(body->angularVelocity.z, 1.2f, 1e-4f);
    // The spin has length 1.2 * √3, about 2.08 rad/s, so one step turns the body about 0.042 rad,
    // or 2.4 degrees.
    EXPECT_GT(Quaternion::Angle(body->transform().rotation(), Quaternion::Identity()), 1.0f);
}

TEST_F(RigidbodyTest, DragSlowsLinearAndAngularSpeed) {
    Rigidbody* body = Body("b");
    body->useGravity = false;
    body->drag = 1.0f;
    body->angularDrag = 2.0f;
    body->velocity = {10, 0, 0};
    body->angularVelocity = {0, 5, 0};
    engine().Frame();
    // Drag divides the speed by 1 + drag * step, giving about 9.804. Multiplying by 1 - drag *
    // step would give 9.8, which this tolerance rejects.
    EXPECT_NEAR(body->velocity.x, 10.0f / 1.02f, 1e-4f);
    EXPECT_NEAR(body->angularVelocity.y, 5.0f / 1.04f, 1e-4f);
}

TEST_F(RigidbodyTest, AngularVelocityTurnsInRadiansPerSecondAboutWorldAxes) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    Rigidbody* body = Body("child");
    body->transform().SetParent(&parent->transform());
    body->useGravity = false;
    body->angularDrag = 0.0f;
    // Fifty steps make one second, so this speed gives 90 degrees. Taken in the parent's turned
    // space, the axis would lie along world x and up would swing towards z instead of -x.
    body->angularVelocity = {0, 0, Mathf::PI / 2.0f};
    engine().RunFrames(50);
    // A quarter turn about world z, whatever the parent's rotation.
    EXPECT_NEAR(body->transform().up().x, -1.0f, 1e-3f);
    EXPECT_NEAR(body->transform().up().y, 0.0f, 1e-3f);
}

TEST_F(RigidbodyTest, RotationFrozenAboutXAndYSpinsOnlyAboutZ) {
    Rigidbody* body = Body("rot");
    body->gameObject().AddComponent<SphereCollider>();
    body->useGravity = false;
    body->constraints = static_cast<RigidbodyConstraints>(48);
    body->angularVelocity = {3, 4, -5};
    body->AddTorque({6, 6, 6});
    engine().RunFrames(20);
    // Exact zero: both the starting spin and the torque about a frozen axis must be dropped, not
    // merely damped.
    EXPECT_EQ(body->angularVelocity.x, 0.0f);
    EXPECT_EQ(body->angularVelocity.y, 0.0f);
    EXPECT_LT(body->angularVelocity.z, -3.0f);
    // Forward stays on the world z axis while up turns in the xy plane.
    const Vector3 forward = body->transform().forward();
    EXPECT_NEAR(forward.z, 1.0f, 1e-4f);
    EXPECT_NEAR(body->transform().up().z, 0.0f, 1e-4f);
    // At least 3 rad/s for 20 steps, or 0.4 s, turns the body by 1.2 rad or more, about 69
    // degrees.
    EXPECT_GT(Vector3::Angle(body->transform().up(), Vector3::Up()), 30.0f);
}

TEST_F(RigidbodyTest, FrozenPositionAxesDoNotMove) {
    struct Case {
        RigidbodyConstraints constraints;
        Vector3 expectedMoved;  // 1 where the axis may move
    };
    const std::vector<Case> cases = {
        {RigidbodyConstraints::FreezePositionX, {0, 1, 1}},
        {RigidbodyConstraints::FreezePositionY, {1, 0, 1}},
        {RigidbodyConstraints::FreezePositionZ, {1, 1, 0}},
        {RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ, {0, 1, 0}},
        {RigidbodyConstraints::FreezeRotation, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        Rigidbody* body = Body("b", {1, 2, 3});
        body->constraints = c.constraints;
        // Gravity stays on, so without drag y moves 0.2 - 9.81 * 0.0004 * 55, about -0.016, in ten
        // steps. That is close to zero, so changing the frame count or this speed can upset the y
        // check.
        body->velocity = {1, 1, 1};
        engine().RunFrames(10);
        const Vector3 moved = body->transform().position() - Vector3{1, 2, 3};
        for (int axis = 0; axis < 3; ++axis) {
            if (c.expectedMoved[axis] == 0.0f) {
                EXPECT_EQ(moved[axis], 0.0f) << static_cast<int>(c.constraints) << " axis " << axis;
            } else {
                EXPECT_NE(moved[axis], 0.0f) << static_cast<int>(c.constraints) << " axis " << axis;
            }
        }
        Object::DestroyImmediate(&body->gameObject());
    }
}

TEST_F(RigidbodyTest, KinematicBodiesIgnoreGravityAndForcesButKeepTheirPlacement) {
    Rigidbody* body = Body("sword", {0, 1, 0});
    body->isKinematic = true;
    body->AddForce({0, 100, 0}, ForceMode::Impulse);
    engine().RunFrames(10);
    EXPECT_EQ(body->transform().position(), (Vector3{0, 1, 0}));
    // A placement made through the transform must survive the next step; it would be lost if the
    // step wrote back a pose kept from before.
    body->transform().SetPosition({2, 3, 4});
    engine().Frame();
    EXPECT_EQ(body->transform().position(), (Vector3{2, 3, 4}));
}

TEST_F(RigidbodyTest, StepsFollowTheFixedDeltaTimeInSlowMotion) {
    Rigidbody* body = Body("b");
    body->useGravity = false;
    body->velocity = {1, 0, 0};
    engine().SetSimulatedStep(1.0f / 60.0f);
    Time::SetTimeScale(0.1f);
    Time::SetFixedDeltaTime(0.002f);
    // Each frame adds 1/600 s of scaled time, less than one fixed step, so some frames run no
    // step. The tolerance has room for one step of 0.002 s more or fewer.
    engine().RunFor(1.0f);
    // 0.1 s of scaled time in steps of 0.002 s.
    EXPECT_NEAR(body->transform().position().x, 0.1f, 0.0025f);
    EXPECT_NEAR(Time::fixedDeltaTime(), 0.002f, 1e-9f);
}

TEST_F(RigidbodyTest, InstantiatedBodiesJoinTheWorldOnTheirOwn) {
    GameObject* asset = GameObject::CreateAsset("fruit");
    asset->AddComponent<SphereCollider>()->isTrigger = true;
    Rigidbody* original = asset->AddComponent<Rigidbody>();
    original->mass = 3.0f;
    original->velocity = {0, 0, 2};
    // Were this force copied, it would give a clone 50 / 3 * 0.02, about 0.33 m/s along y, in the
    // first frame.
    original->AddForce({0, 50, 0});
    GameObject* a = Instantiate(*asset);
    GameObject* b = Instantiate(*asset);
    PhysicsWorld& world = engine().GetSystem<PhysicsWorld>();
    // Two, not three: the asset itself stays out of the world. The counts are read before any
    // frame, so joining cannot wait for a step.
    EXPECT_EQ(world.colliderCount(), 2u);
    EXPECT_EQ(world.bodyCount(), 2u);
    EXPECT_EQ(a->GetComponent<Rigidbody>()->mass, 3.0f);
    EXPECT_TRUE(b->GetComponent<SphereCollider>()->isTrigger);
    a->GetComponent<Rigidbody>()->useGravity = false;
    engine().Frame();
    // Settings and velocity are copied; the original's pending force is not.
    EXPECT_NEAR(a->GetComponent<Rigidbody>()->velocity.y, 0.0f, 1e-6f);
    EXPECT_NEAR(a->transform().position().z, 0.04f, 1e-6f);
    Object::DestroyImmediate(a);
    EXPECT_EQ(world.colliderCount(), 1u);
    EXPECT_EQ(world.bodyCount(), 1u);
}
