/*
 * Recycles mesh buffers: Take pops a kept mesh or makes one, and the deleter it attaches sends the
 * mesh to Give, which keeps or frees it. The free list and bytes_ change together under mutex_.
 */
#include "platform/slicing/MeshPool.h"

namespace platform::slicing {

MeshPool& MeshPool::Get() {
    static MeshPool* pool = new MeshPool;
    return *pool;
}

std::shared_ptr<Mesh> MeshPool::Take() {
    Mesh* mesh = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!free_.empty()) {
            mesh = free_.back();
            free_.pop_back();
            bytes_ -= Bytes(*mesh);
        }
    }
    if (!mesh) mesh = new Mesh;
    return std::shared_ptr<Mesh>(mesh, [](Mesh* m) { Get().Give(m); });
}

size_t MeshPool::Bytes(const Mesh& m) {
    return m.vertices.capacity() * sizeof(MeshVertex) + m.indices.capacity() * sizeof(uint32_t) +
           m.subMeshes.capacity() * sizeof(Mesh::SubMesh);
}

void MeshPool::Give(Mesh* mesh) {
    mesh->subMeshes.clear();
    mesh->bounds = Bounds{};
    mesh->version = 0;
    // Counted by capacity rather than size, since clear() above leaves the sub-mesh buffer
    // allocated; Take subtracts the same sum.
    const size_t bytes = Bytes(*mesh);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_.size() < kMaxMeshes && bytes_ + bytes <= kMaxBytes) {
            free_.push_back(mesh);
            bytes_ += bytes;
            return;
        }
    }
    delete mesh;
}

}  // namespace platform::slicing
