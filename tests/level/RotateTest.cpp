#include <gtest/gtest.h>

#include <cstring>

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

// The spin writes exactly what SetEulerAngles(angle) would, frame after frame, also after its
// tilt is changed (or written as the other zero) between frames.
TEST_F(RotateTest, EachFrameWritesExactlyTheEulerRotationOfItsAngles) {
    GameObject* prop = GameObject::Create("prop");
    prop->transform().SetEulerAngles({30, 10, 200});
    auto* spin = prop->AddComponent<Rotate>();
    engine().SetSimulatedStep(1.0f / 60.0f);
    engine().Frame();
    // The same tilt, then only z changed, then only x, then zeros of either sign.
    const Vector3 tilts[] = {{30, 0, 200}, {30, 0, 45}, {-12.5f, 0, 45}, {0.0f, 0, -0.0f}, {-0.0f, 0, -0.0f}};
    for (const Vector3& tilt : tilts) {
        spin->angle.x = tilt.x;
        spin->angle.z = tilt.z;
        for (int frame = 0; frame < 3; ++frame) {
            engine().Frame();
            const Quaternion want = Quaternion::Euler(spin->angle);
            const Quaternion got = prop->transform().rotation();
            EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "tilt " << tilt.x << ", " << tilt.z;
        }
    }
}
