#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/async/WorkQueue.h"

namespace platform {

/// Jobs an engine system asks for on the main thread, runs elsewhere, and takes back on the main
/// thread in a later frame than the one that asked.
///
/// With worker threads on (the default unless built with ORCHARD_NO_THREADS) a job runs on a
/// WorkQueue, whose workers start with the first job. With them off it runs on the main thread,
/// inside TakeDue of the first later frame, so headless replays see it finish on a fixed frame.
/// Either way TakeDue hands a job back no earlier than the frame after the one it was asked for
/// in, however fast it ran. `Job` has a member `int64_t frame`: the frame it was asked for in.
template <typename Job>
class FrameJobs {
public:
    /// `execute` does a job's work (on a worker, or on the main thread when threads are off);
    /// `threads` is how many workers to start.
    FrameJobs(std::function<void(Job&)> execute, int threads) : execute_(std::move(execute)), threads_(threads) {
#ifdef ORCHARD_NO_THREADS
        threaded_ = false;
#endif
    }

    /// Runs new jobs on worker threads or on the main thread; jobs already asked for keep their
    /// way. Built with ORCHARD_NO_THREADS, threads stay off.
    void SetWorkerThreads(bool on) {
#ifdef ORCHARD_NO_THREADS
        (void)on;
#else
        threaded_ = on;
#endif
    }
    /// Whether new jobs go to worker threads.
    bool workerThreads() const { return threaded_; }
    /// Number of worker threads running (0 until the first threaded job).
    int runningThreads() const {
#ifdef ORCHARD_NO_THREADS
        return 0;
#else
        return work_ ? work_->runningThreads() : 0;
#endif
    }

    /// Queues a job (main thread only).
    void Push(std::shared_ptr<Job> job) {
#ifndef ORCHARD_NO_THREADS
        if (threaded_) {
            if (!work_) work_ = std::make_unique<WorkQueue<Job>>(execute_, threads_);
            work_->Push(std::move(job));
            return;
        }
#endif
        inline_.push_back(std::move(job));
    }

    /// Appends to `out` the jobs done and due in `frame` (main thread only): first those held
    /// back from earlier frames, then the main-thread jobs asked for before `frame` (run now, in
    /// the order asked), then what the workers finished, in the order they finished. Jobs
    /// asked for in `frame` itself are held back for a later call.
    void TakeDue(int64_t frame, std::vector<std::shared_ptr<Job>>& out) {
        std::vector<std::shared_ptr<Job>> done;
        done.swap(held_);
        if (!inline_.empty()) {
            std::vector<std::shared_ptr<Job>> jobs;
            jobs.swap(inline_);
            for (auto& job : jobs) {
                if (job->frame < frame) {
                    execute_(*job);
                    done.push_back(std::move(job));
                } else {
                    inline_.push_back(std::move(job));
                }
            }
        }
#ifndef ORCHARD_NO_THREADS
        if (work_) work_->TakeFinished(done);
#endif
        for (auto& job : done) {
            if (job->frame < frame)
                out.push_back(std::move(job));
            else
                held_.push_back(std::move(job));
        }
    }

private:
    std::function<void(Job&)> execute_;
    int threads_;
    bool threaded_ = true;
    std::vector<std::shared_ptr<Job>> inline_;  // to run on the main thread in a later frame
    std::vector<std::shared_ptr<Job>> held_;    // done in the frame they were asked for in
#ifndef ORCHARD_NO_THREADS
    // Last, so it is destroyed first: its workers are joined while the rest still exists.
    std::unique_ptr<WorkQueue<Job>> work_;
#endif
};

}  // namespace platform
