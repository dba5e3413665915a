#include "platform/slicing/SliceWorkers.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/Guard.h"

namespace platform {

namespace {

int64_t CurrentFrame() { return Engine::Current().time().frameCount; }

#ifndef ORCHARD_NO_THREADS
// Two workers where the machine has cores to spare, else one: cuts are short, and the main
// thread and the renderer need the rest.
int WorkerCount() { return std::thread::hardware_concurrency() >= 4 ? 2 : 1; }
#endif

}  // namespace

// One cut. A worker touches only mesh, plane, outcome; the rest belongs to the main thread.
struct SliceWorkers::Job {
    std::shared_ptr<const Mesh> mesh;
    SlicePlane plane;
    SliceOutcome outcome;
    int64_t frame = 0;
    uint64_t sequence = 0;
    Delivery deliver;
};

SliceWorkers::SliceWorkers() {
#ifdef ORCHARD_NO_THREADS
    threaded_ = false;
#endif
}

SliceWorkers::~SliceWorkers() {
#ifndef ORCHARD_NO_THREADS
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
#endif
}

SliceWorkers& SliceWorkers::Current() { return Engine::Current().GetSystem<SliceWorkers>(); }

void SliceWorkers::SetWorkerThreads(bool on) {
#ifdef ORCHARD_NO_THREADS
    (void)on;
#else
    threaded_ = on;
#endif
}

int SliceWorkers::threadCount() const {
#ifdef ORCHARD_NO_THREADS
    return 0;
#else
    return static_cast<int>(workers_.size());
#endif
}

void SliceWorkers::Submit(std::shared_ptr<const Mesh> mesh, const SlicePlane& plane, Delivery deliver) {
    auto job = std::make_shared<Job>();
    job->mesh = std::move(mesh);
    job->plane = plane;
    job->frame = CurrentFrame();
    job->sequence = nextSequence_++;
    job->deliver = std::move(deliver);
    inFlight_++;
#ifndef ORCHARD_NO_THREADS
    if (threaded_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (workers_.empty()) StartWorkers();
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
        return;
    }
#endif
    inlineJobs_.push_back(std::move(job));
}

void SliceWorkers::Execute(Job& job) {
    try {
        if (job.mesh) job.outcome.pieces = MeshSlicer::Slice(*job.mesh, job.plane);
    } catch (...) {
        job.outcome.pieces = {};
        job.outcome.error = std::current_exception();
    }
}

#ifndef ORCHARD_NO_THREADS
void SliceWorkers::StartWorkers() {
    const int count = WorkerCount();
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

void SliceWorkers::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::shared_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        Execute(*job);
        lock.lock();
        // Handed back under the lock, so the job is released on the main thread.
        finished_.push_back(std::move(job));
    }
}
#endif

void SliceWorkers::OnAsyncPhase() {
    const int64_t frame = CurrentFrame();
    std::vector<std::shared_ptr<Job>> ready;
    ready.swap(waiting_);
    if (!inlineJobs_.empty()) {
        std::vector<std::shared_ptr<Job>> jobs;
        jobs.swap(inlineJobs_);
        for (auto& job : jobs) {
            if (job->frame < frame) {
                Execute(*job);
                ready.push_back(std::move(job));
            } else {
                inlineJobs_.push_back(std::move(job));
            }
        }
    }
#ifndef ORCHARD_NO_THREADS
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& job : finished_) ready.push_back(std::move(job));
        finished_.clear();
    }
#endif
    std::sort(ready.begin(), ready.end(),
              [](const std::shared_ptr<Job>& a, const std::shared_ptr<Job>& b) { return a->sequence < b->sequence; });
    for (auto& job : ready) {
        // A cut asked for in this frame is delivered in a later one, however fast it ran; one
        // that finished before an earlier cut waits for it, so callbacks come in the order asked.
        if (job->frame >= frame || job->sequence != nextDelivery_) {
            waiting_.push_back(std::move(job));
            continue;
        }
        nextDelivery_++;
        inFlight_--;
        // Each delivery is guarded on its own, so one failing callback does not hold up the rest.
        // A delivery may ask for new cuts; they land in the fresh queues, not in `ready`.
        std::shared_ptr<Job> done = std::move(job);
        if (done->deliver) RunGuarded([&done] { done->deliver(done->outcome); });
    }
}

}  // namespace platform
