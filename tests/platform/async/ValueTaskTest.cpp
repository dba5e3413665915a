/*
 * Checks coroutines that return a value or a failure to whoever awaits them. Small producers
 * finish after a set number of frames, and Collect awaits one and records the value, the error
 * text and the frame it went on in. Copies of a task share one result, so a test can hand a task
 * to Collect and still question its own copy.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/async/ValueTask.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// With 0 frames the loop is skipped and the task is already finished when the call returns.
ValueTask<int> AnswerAfter(int frames, int value) {
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    co_return value;
}

ValueTask<int> FailAfterAFrame() {
    co_await NextFrame();
    throw std::runtime_error("no answer");
}

// Only the first await needs a frame; the second task is finished when awaited, so 20 + 22 is
// returned in that same frame.
ValueTask<int> Sum() {
    int a = co_await AnswerAfter(1, 20);
    int b = co_await AnswerAfter(0, 22);
    co_return a + b;
}

ValueTask<void> Nothing(bool* ran) {
    co_await NextFrame();
    *ran = true;
}

// The frame is written after success and failure alike, so a value left at -1 means the routine
// did not get past its await. The pointers must stay valid until then.
Task Collect(ValueTask<int> task, int* out, int64_t* frame, std::string* error) {
    try {
        *out = co_await task;
    } catch (const std::exception& e) {
        *error = e.what();
    }
    *frame = Time::frameCount();
}

class Owner : public Component {
    PLATFORM_COMPONENT(Owner)
};

using ValueTaskTest = EngineFixture;

}  // namespace

TEST_F(ValueTaskTest, AwaitingGivesTheValueInTheFrameTheRoutineEnds) {
    int out = 0;
    int64_t frame = -1;
    std::string error;
    Collect(AnswerAfter(2, 7), &out, &frame, &error);
    engine().RunFrames(1);
    EXPECT_EQ(out, 0);
    engine().RunFrames(1);
    EXPECT_EQ(out, 7);
    // The producer ends in frame 2 and the waiter must go on in that same frame, not one later.
    EXPECT_EQ(frame, 2);
}

TEST_F(ValueTaskTest, AFinishedTaskIsAwaitedWithoutSuspending) {
    ValueTask<int> done = AnswerAfter(0, 5);
    ASSERT_TRUE(done.done());
    EXPECT_EQ(done.result(), 5);
    int out = 0;
    int64_t frame = -1;
    std::string error;
    Collect(done, &out, &frame, &error);
    EXPECT_EQ(out, 5) << "went on at once";
    // No engine frame has run yet, so the count is still 0.
    EXPECT_EQ(frame, 0);
}

TEST_F(ValueTaskTest, AChainOfAwaitsFinishesInOneFrame) {
    ValueTask<int> sum = Sum();
    engine().RunFrames(1);
    ASSERT_TRUE(sum.done()) << "the inner task ended in frame 1, and its waiter resumed in the same phase";
    EXPECT_EQ(sum.result(), 42);
}

TEST_F(ValueTaskTest, AFailureReachesTheAwaiterAndResult) {
    int out = 0;
    int64_t frame = -1;
    std::string error;
    ValueTask<int> failing = FailAfterAFrame();
    Collect(failing, &out, &frame, &error);
    // Asking too early is a logic_error, while the routine's own failure is a runtime_error;
    // neither type derives from the other, so the two checks cannot be confused.
    EXPECT_THROW(failing.result(), std::logic_error) << "still running";
    engine().RunFrames(1);
    EXPECT_EQ(error, "no answer");
    EXPECT_TRUE(failing.failed());
    EXPECT_THROW(failing.result(), std::runtime_error);
    EXPECT_EQ(Debug::ErrorCount(), 0) << "a failure that was read is not logged";
}

TEST_F(ValueTaskTest, AFailureNobodyReadsIsLogged) {
    // The task is dropped without being awaited or asked for its result, so the log is the one
    // place where the failure can show.
    FailAfterAFrame();
    engine().RunFrames(1);
    ASSERT_EQ(Debug::ErrorCount(), 1);
    EXPECT_NE(Debug::CapturedTexts().back().find("no answer"), std::string::npos);
}

TEST_F(ValueTaskTest, VoidTasksEndWithoutAValue) {
    bool ran = false;
    ValueTask<void> t = Nothing(&ran);
    EXPECT_FALSE(t.done());
    engine().RunFrames(1);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(t.done());
    EXPECT_NO_THROW(t.result());
}

TEST_F(ValueTaskTest, AnOwnedWaiterStopsWithItsObject) {
    GameObject* go = GameObject::Create("owner");
    int out = 0;
    int64_t frame = -1;
    std::string error;
    go->AddComponent<Owner>()->StartCoroutine(Collect(AnswerAfter(2, 9), &out, &frame, &error));
    engine().RunFrames(1);
    // Destroyed after frame 1, while the answer is due in frame 2, so the waiter must not be
    // resumed by it.
    Object::DestroyImmediate(go);
    engine().RunFrames(3);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(frame, -1);
}
