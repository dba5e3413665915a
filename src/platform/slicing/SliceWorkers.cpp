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

SliceWorkers::~SliceWorkers() = default;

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
    return work_ ? work_->runningThreads() : 0;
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
        if (!work_) work_ = std::make_unique<WorkQueue<Job>>(&SliceWorkers::Execute, WorkerCount());
        work_->Push(std::move(job));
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
    if (work_) work_->TakeFinished(ready);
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
