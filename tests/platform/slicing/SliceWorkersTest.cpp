/*
 * Tests the pool that cuts meshes off the main thread. Submit queues a cut with a callback, and
 * the callbacks are delivered while the engine runs frames, so a test has to pump frames before it
 * looks at results. One test checks the order and thread of delivery, the other what happens to
 * queued cuts when their engine is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/render/Primitives.h"
#include "platform/slicing/MeshSlicer.h"
#include "platform/slicing/SliceWorkers.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

class SliceWorkersTest : public EngineFixture {
protected:
    SliceWorkers& workers() { return SliceWorkers::Current(); }

    // Runs frames until no job is pending, with a 1 ms sleep between them to give the workers
    // time. The limit turns a lost job into a failure instead of a hang. A failed ASSERT leaves
    // only this helper, so the calling test carries on.
    void FramesUntilIdle(int limit = 4000) {
        for (int i = 0; i < limit && workers().jobsInFlight() > 0; ++i) {
            engine().Frame();
            if (workers().jobsInFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(workers().jobsInFlight(), 0) << "a cut never came back";
    }
};

}  // namespace

TEST_F(SliceWorkersTest, CutsComeBackInTheOrderAskedOnTheMainThreadEvenWhenLaterOnesFinishFirst) {
    // Dense spheres first and tiny boxes after: with two workers the small cuts finish early.
    auto dense = std::make_shared<const Mesh>(Primitives::Sphere(0.5f, 192, 128));
    auto small = std::make_shared<const Mesh>(Primitives::Box());
    std::vector<int> order;
    std::vector<bool> onMainThread;
    std::vector<bool> cut;
    const std::thread::id mainThread = std::this_thread::get_id();
    const int kJobs = 24;
    // Jobs 0, 3, 6 and so on are dense, 8 of the 24. Jobs 1 and 2 may be cut before job 0 is done,
    // yet must be delivered after it.
    for (int i = 0; i < kJobs; ++i) {
        workers().Submit(i % 3 == 0 ? dense : small, SlicePlane{Vector3::Up(), 0.1f}, [&, i](SliceOutcome& outcome) {
            order.push_back(i);
            onMainThread.push_back(std::this_thread::get_id() == mainThread);
            cut.push_back(outcome.pieces.negative && outcome.pieces.positive && !outcome.error);
        });
    }
    // No frame has run yet, so even a cut that is already finished still counts as in flight.
    EXPECT_EQ(workers().jobsInFlight(), kJobs);
    FramesUntilIdle();
    // Has to stop the test here, because the loop below indexes all three vectors up to kJobs.
    ASSERT_EQ(order.size(), static_cast<size_t>(kJobs));
    for (int i = 0; i < kJobs; ++i) {
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
        EXPECT_TRUE(cut[static_cast<size_t>(i)]) << i;
        EXPECT_TRUE(onMainThread[static_cast<size_t>(i)]) << i;
    }
}

TEST_F(SliceWorkersTest, AnEngineEndingWithCutsInFlightJoinsItsWorkersAndCallsNothing) {
    auto dense = std::make_shared<const Mesh>(Primitives::Sphere(0.5f, 192, 128));
    int calls = 0;
    {
        // While it lives, this engine is the current one, so Current() returns its pool. The
        // reference must not be used after the block.
        platform::Engine inner;
        SliceWorkers& pool = SliceWorkers::Current();
        for (int i = 0; i < 16; ++i)
            pool.Submit(dense, SlicePlane{Vector3::Up(), 0.0f}, [&calls](SliceOutcome&) { calls++; });
#ifndef ORCHARD_NO_THREADS
        EXPECT_GE(pool.threadCount(), 1);
#endif
    }
    EXPECT_EQ(calls, 0);
    // The outer engine is current again and its own pool still works.
    workers().Submit(dense, SlicePlane{Vector3::Up(), 0.0f}, [&calls](SliceOutcome&) { calls++; });
    FramesUntilIdle();
    EXPECT_EQ(calls, 1);
}
