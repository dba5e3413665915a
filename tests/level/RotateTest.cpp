#include <gtest/gtest.h>

#include "level/Rotate.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

using RotateTest = EngineFixture;

TEST_F(RotateTest, SpinsAboutYAt100DegreesPerSecondKeepingTilt) {
    GameObject* prop = GameObject::Create("prop");
    prop->transform().SetEulerAngles({30, 0, 0});
    prop->AddComponent<Rotate>();
    engine().SetSimulatedStep(0.1f);
    engine().RunFrames(6);  // the start hook and six frame steps of 0.1 s
    Vector3 e = prop->transform().eulerAngles();
    EXPECT_NEAR(e.x, 30.0f, 1e-3);
    EXPECT_NEAR(e.y, 60.0f, 1e-2);
}
