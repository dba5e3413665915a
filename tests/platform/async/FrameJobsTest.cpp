/*
 * Checks the hand-over of jobs from Push to TakeDue, with and without worker threads. A job
 * carries the frame it was asked for and comes out in a later frame even if its work is done
 * sooner. The test passes the frame number itself, so no engine is needed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/async/FrameJobs.h"

using namespace platform;

namespace {

struct Job {
    int64_t frame = 0;
    int id = 0;
    // Atomic because a worker sets it while the test thread polls it.
    std::atomic<bool> ran{false};
};

std::shared_ptr<Job> MakeJob(int64_t frame, int id) {
    auto job = std::make_shared<Job>();
    job->frame = frame;
    job->id = id;
    return job;
}

std::vector<int> Ids(const std::vector<std::shared_ptr<Job>>& jobs) {
    std::vector<int> ids;
    for (const auto& job : jobs) ids.push_back(job->id);
    return ids;
}

}  // namespace

TEST(FrameJobs, WithoutThreadsJobsRunInTheNextFrameInTheOrderAsked) {
    FrameJobs<Job> jobs([](Job& job) { job.ran = true; }, 1);
    jobs.SetWorkerThreads(false);
    for (int id = 1; id <= 3; ++id) jobs.Push(MakeJob(5, id));
    std::vector<std::shared_ptr<Job>> out;
    jobs.TakeDue(5, out);
    EXPECT_TRUE(out.empty());
    // Pushed in frame 6, so the TakeDue(6) below must return jobs 1 to 3 and leave this one for
    // frame 7.
    jobs.Push(MakeJob(6, 4));
    jobs.TakeDue(6, out);
    EXPECT_EQ(Ids(out), (std::vector<int>{1, 2, 3}));
    for (const auto& job : out) EXPECT_TRUE(job->ran);
    // TakeDue adds to the vector, so old results have to be cleared first.
    out.clear();
    jobs.TakeDue(7, out);
    EXPECT_EQ(Ids(out), (std::vector<int>{4}));
    EXPECT_EQ(jobs.runningThreads(), 0);
}

#ifndef ORCHARD_NO_THREADS
TEST(FrameJobs, AWorkerJobDoneInTheFrameItWasAskedForComesBackInALaterOne) {
    FrameJobs<Job> jobs([](Job& job) { job.ran = true; }, 1);
    ASSERT_TRUE(jobs.workerThreads());
    auto job = MakeJob(5, 1);
    jobs.Push(job);
    EXPECT_EQ(jobs.runningThreads(), 1);
    std::vector<std::shared_ptr<Job>> out;
    // Still frame 5 once the worker has finished: the job is held back, not lost.
    for (int tries = 0; tries < 2000 && !job->ran; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(job->ran);
    // The flag is set inside the callback, when the worker may not have handed the job back yet;
    // asking repeatedly gives an early return more chances to show.
    for (int tries = 0; tries < 20; ++tries) jobs.TakeDue(5, out);
    EXPECT_TRUE(out.empty());
    jobs.TakeDue(6, out);
    EXPECT_EQ(Ids(out), (std::vector<int>{1}));
}

TEST(FrameJobs, SwitchingThreadsOffLeavesJobsAlreadyQueuedOnTheirWay) {
    FrameJobs<Job> jobs([](Job& job) { job.ran = true; }, 1);
    auto threaded = MakeJob(1, 1);
    jobs.Push(threaded);
    jobs.SetWorkerThreads(false);
    jobs.Push(MakeJob(1, 2));
    std::vector<std::shared_ptr<Job>> out;
    // Results gather in out over several calls; the bound of 2000 tries keeps a lost job from
    // hanging the test.
    for (int tries = 0; tries < 2000 && out.size() < 2; ++tries) {
        jobs.TakeDue(2, out);
        if (out.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->id, 2);  // the main-thread job ran in TakeDue; the worker's came after
    EXPECT_EQ(out[1]->id, 1);
}
#endif
