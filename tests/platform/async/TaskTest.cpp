/*
 * Runs small coroutines on the engine's simulated frames and checks when they start, resume and
 * stop. A routine runs at the call up to its first wait, and the frames then resume it. Routines
 * started through a component also depend on that component's object.
 */
#include <gtest/gtest.h>

#include "platform/async/Task.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

Task WaitThenMark(float seconds, double* resumedAt) {
    co_await WaitRealtime(seconds);
    *resumedAt = Time::realtimeSinceStartupAsDouble();
}

Task CountFrames(int* counter) {
    // Has no end of its own, so the count shows exactly when something else stops it.
    for (;;) {
        co_await NextFrame();
        ++*counter;
    }
}

Task Fail() {
    co_await NextFrame();
    throw std::runtime_error("async failure");
}

class Owner : public Component {
    PLATFORM_COMPONENT(Owner)
};

using TaskTest = EngineFixture;

}  // namespace

TEST_F(TaskTest, RealtimeWaitResumesInFirstFrameAtOrAfterDeadlineWhateverTheScale) {
    engine().SetSimulatedStep(0.02f);
    for (float scale : {1.0f, 0.1f, 3.0f}) {
        // If the wait followed scaled time, scale 3 would end it after 5 frames (0.06 s each) and
        // scale 0.1 after 150, instead of 15.
        Time::SetTimeScale(scale);
        double start = Time::realtimeSinceStartupAsDouble();
        double resumed = -1;
        WaitThenMark(0.3f, &resumed);
        engine().RunFrames(14);  // 0.28 s
        EXPECT_LT(resumed, 0) << scale;
        engine().RunFrames(1);  // 0.30 s
        EXPECT_NEAR(resumed - start, 0.30, 1e-6) << scale;
    }
}

TEST_F(TaskTest, TaskStartsEagerlyAndNextFrameResumesOncePerFrame) {
    int count = 0;
    Task t = CountFrames(&count);
    EXPECT_FALSE(t.done());
    engine().RunFrames(3);
    EXPECT_EQ(count, 3);
}

TEST_F(TaskTest, OwnedRoutineStopsWithItsObject) {
    GameObject* go = GameObject::Create("owner");
    auto* owner = go->AddComponent<Owner>();
    int count = 0;
    owner->StartCoroutine(CountFrames(&count));
    engine().RunFrames(2);
    // Deactivating stops the routine at 2. The second object is destroyed with a deferred Destroy
    // instead, so its routine gets one more frame.
    go->SetActive(false);
    engine().RunFrames(2);
    EXPECT_EQ(count, 2);
    GameObject* go2 = GameObject::Create("owner2");
    int count2 = 0;
    go2->AddComponent<Owner>()->StartCoroutine(CountFrames(&count2));
    engine().RunFrames(1);
    Object::Destroy(go2);
    engine().RunFrames(3);
    EXPECT_EQ(count2, 2);  // the frame of the Destroy call still resumed it
}

TEST_F(TaskTest, ExceptionLeavingARoutineIsLogged) {
    // The returned task is dropped at once; the routine must still go on to its throw in the next
    // frame.
    Fail();
    engine().RunFrames(2);
    ASSERT_EQ(Debug::ErrorCount(), 1);
    EXPECT_NE(Debug::CapturedTexts().back().find("async failure"), std::string::npos);
}
