#include "platform/slicing/SliceWorkers.h"

#include <algorithm>
#ifndef ORCHARD_NO_THREADS
#include <thread>
#endif

#include "platform/scene/Engine.h"
#include "platform/scene/Guard.h"

namespace platform {

namespace {

int64_t CurrentFrame() { return Engine::Current().time().frameCount; }

// Two workers where the machine has cores to spare, else one: cuts are short, and the main
// thread and the renderer need the rest.
int WorkerCount() {
#ifdef ORCHARD_NO_THREADS
    return 0;
#else
    return std::thread::hardware_concurrency() >= 4 ? 2 : 1;
#endif
}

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

SliceWorkers::SliceWorkers() : jobs_(&SliceWorkers::Execute, WorkerCount()) {}

SliceWorkers::~SliceWorkers() = default;

SliceWorkers& SliceWorkers::Current() { return Engine::Current().GetSystem<SliceWorkers>(); }

void SliceWorkers::Submit(std::shared_ptr<const Mesh> mesh, const SlicePlane& plane, Delivery deliver) {
    auto job = std::make_shared<Job>();
    job->mesh = std::move(mesh);
    job->plane = plane;
    job->frame = CurrentFrame();
    job->sequence = nextSequence_++;
    job->deliver = std::move(deliver);
    inFlight_++;
    jobs_.Push(std::move(job));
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
    // A cut asked for in this frame comes back in a later one, however fast it ran.
    std::vector<std::shared_ptr<Job>> ready;
    ready.swap(waiting_);
    jobs_.TakeDue(CurrentFrame(), ready);
    std::sort(ready.begin(), ready.end(),
              [](const std::shared_ptr<Job>& a, const std::shared_ptr<Job>& b) { return a->sequence < b->sequence; });
    for (auto& job : ready) {
        // A cut that finished before an earlier one waits for it, so callbacks come in the
        // order asked.
        if (job->sequence != nextDelivery_) {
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
