/*
 * Drives a rot component on a Rigidbody and checks the spin it writes. One test goes through whole
 * engine frames: ten frames to settle, a pointer press, then the launch speed and the spin while
 * rising. The other skips the pointer and calls the physics step directly on bodies set to chosen
 * angles.
 */
#include <gtest/gtest.h>

#include "level/rot.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

using RotTest = EngineFixture;

TEST_F(RotTest, ATapThrowsUpAndTheBodySpinsAtMaxWhileRisingOnlyAboutZ) {
    GameObject* go = GameObject::Create("prop");
    auto* body = go->AddComponent<Rigidbody>();
    auto* r = go->AddComponent<rot>();
    engine().SetSimulatedStep(0.02f);
    engine().RunFrames(10);
    EXPECT_EQ(static_cast<int>(body->constraints), 48);
    EXPECT_FLOAT_EQ(body->mass, 1.0f);
    engine().virtualPointer().Press({10, 10});
    engine().Frame();
    EXPECT_FLOAT_EQ(body->velocity.y, 4.9f);
    engine().RunFrames(5);
    EXPECT_FLOAT_EQ(r->spinSpeed(), 20.0f);
    EXPECT_FLOAT_EQ(body->angularVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(body->angularVelocity.y, 0.0f);
    EXPECT_FLOAT_EQ(body->angularVelocity.z, -20.0f);
    Vector3 e = go->transform().eulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3);
    EXPECT_NEAR(e.y, 0.0f, 1e-3);
}

TEST_F(RotTest, FallingSpinFollowsTheDistanceOfTheAngleFrom270) {
    struct Case { float z; float speed; };
    // Distance from 270 decides the speed: 0 degrees gives 10, 45 degrees to either side gives 15,
    // and 180 degrees (z = 90) gives 20.
    for (Case c : {Case{270, 10}, Case{315, 15}, Case{225, 15}, Case{90, 20}}) {
        GameObject* go = GameObject::Create("prop");
        go->transform().SetEulerAngles({0, 0, c.z});
        auto* body = go->AddComponent<Rigidbody>();
        auto* r = go->AddComponent<rot>();
        engine().Frame(0.02f);  // start hooks (the body only falls afterwards)
        // The frame above may have moved or turned the body, so spin and angle are set again
        // before the step that is measured.
        body->angularVelocity = {};
        go->transform().SetEulerAngles({0, 0, c.z});
        r->OnPhysicsStep();
        EXPECT_NEAR(r->spinSpeed(), c.speed, 1e-3) << c.z;
        Object::DestroyImmediate(go);
    }
}
