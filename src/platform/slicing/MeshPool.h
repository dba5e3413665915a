#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/render/Mesh.h"

namespace platform::slicing {

// Pieces whose last owner let go, kept with their buffers for the next cuts: a cut's output then
// lands in memory that is already mapped (and often still cached) rather than in fresh pages
// the system has to fault in. Bounded in count and bytes; anything beyond is freed. The pool
// is never destroyed, so a piece released during shutdown still finds it. Used by MeshSlicer;
// safe to use from several threads.
class MeshPool {
public:
    /// The process's pool.
    static MeshPool& Get();

    /// A mesh, recycled when one is at hand, that returns here when released. A recycled one
    /// still holds its last vertices and indices, for the caller to size and overwrite.
    std::shared_ptr<Mesh> Take();

private:
    static constexpr size_t kMaxMeshes = 8;
    static constexpr size_t kMaxBytes = size_t{8} << 20;

    static size_t Bytes(const Mesh& m);

    // Vertices and indices keep their size and stale contents: the next cut overwrites them,
    // and a vector resized within its old size fills nothing.
    void Give(Mesh* mesh);

    MeshPool() { free_.reserve(kMaxMeshes); }

    std::mutex mutex_;
    std::vector<Mesh*> free_;
    size_t bytes_ = 0;
};

}  // namespace platform::slicing
