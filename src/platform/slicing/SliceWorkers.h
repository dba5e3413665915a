#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/async/FrameJobs.h"
#include "platform/render/Mesh.h"
#include "platform/scene/EngineSystem.h"
#include "platform/slicing/MeshSlicer.h"

namespace platform {

/// What a finished cut hands back on the main thread: the two meshes (either may be null), or
/// the error the slicer threw (a malformed mesh).
struct SliceOutcome {
    SliceResult pieces;
    std::exception_ptr error;
};

/// The engine's mesh-cutting pool: a small set of worker threads (one or two, started with the
/// first cut) that run MeshSlicer::Slice and hand each result back on the main thread in the
/// async phase of a later frame, never in the frame the cut was asked for.
///
/// Workers see only the job's mesh (shared, immutable) and plane; the delivery function is
/// made, called and destroyed on the main thread. Results are delivered in the order the cuts
/// were asked for (a cut that finished early waits for the ones before it). Built with ORCHARD_NO_THREADS (or with
/// worker threads switched off) the cut runs on the main thread in the next frame's async
/// phase instead. One pool per engine: `Engine::Current().GetSystem<SliceWorkers>()`.
class SliceWorkers : public EngineSystem {
public:
    /// Called on the main thread with the outcome of one cut.
    using Delivery = std::function<void(SliceOutcome&)>;

    SliceWorkers();
    /// Stops and joins the workers; cuts still queued or running are dropped undelivered.
    ~SliceWorkers() override;
    SliceWorkers(const SliceWorkers&) = delete;
    SliceWorkers& operator=(const SliceWorkers&) = delete;

    /// The current engine's pool.
    static SliceWorkers& Current();

    /// Queues a cut of `mesh` (null gives no pieces) by `plane`, both in the mesh's local space.
    /// The mesh must not be changed while the cut runs (meshes are shared as const values).
    void Submit(std::shared_ptr<const Mesh> mesh, const SlicePlane& plane, Delivery deliver);

    /// Runs cuts on worker threads (the default unless built with ORCHARD_NO_THREADS) or on the
    /// main thread in the next frame. Cuts already queued keep their way.
    void SetWorkerThreads(bool on) { jobs_.SetWorkerThreads(on); }
    /// Whether new cuts go to worker threads.
    bool workerThreads() const { return jobs_.workerThreads(); }
    /// Cuts asked for and not yet delivered.
    int jobsInFlight() const { return inFlight_; }
    /// Number of worker threads running (0 until the first threaded cut).
    int threadCount() const { return jobs_.runningThreads(); }

    void OnAsyncPhase() override;

private:
    struct Job;

    static void Execute(Job& job);

    int inFlight_ = 0;
    uint64_t nextSequence_ = 0;
    uint64_t nextDelivery_ = 0;
    // Main thread only: finished cuts waiting for an earlier one to be delivered first.
    std::vector<std::shared_ptr<Job>> waiting_;
    FrameJobs<Job> jobs_;
};

}  // namespace platform
