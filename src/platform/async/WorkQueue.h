#pragma once

#ifndef ORCHARD_NO_THREADS

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

/// Jobs run on a few worker threads and handed back to the thread that asks for them.
///
/// The workers start with the first job and are joined when the queue is destroyed; jobs still
/// queued then are dropped. A finished job is moved back under the lock, so whoever takes it (the
/// main thread) is the one that releases it.
template <typename Job>
class WorkQueue {
public:
    /// `execute` runs on a worker for each job; `threads` is how many workers to start.
    WorkQueue(std::function<void(Job&)> execute, int threads)
        : execute_(std::move(execute)), threadCount_(threads > 0 ? threads : 1) {}
    ~WorkQueue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
    }
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    /// Queues a job, starting the workers if they are not running yet.
    void Push(std::shared_ptr<Job> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (workers_.empty())
                for (int i = 0; i < threadCount_; ++i) workers_.emplace_back([this] { Loop(); });
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    /// Appends the jobs finished since the last call to `out`, in the order they finished.
    void TakeFinished(std::vector<std::shared_ptr<Job>>& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& job : finished_) out.push_back(std::move(job));
        finished_.clear();
    }
    /// Number of worker threads running.
    int runningThreads() const { return static_cast<int>(workers_.size()); }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            std::shared_ptr<Job> job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            execute_(*job);
            lock.lock();
            finished_.push_back(std::move(job));
        }
    }

    std::function<void(Job&)> execute_;
    int threadCount_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::shared_ptr<Job>> finished_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace platform

#endif
