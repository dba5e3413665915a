/*
 * Builds the named primitive meshes on first request and hands out the same shared instance
 * afterwards. Lookups go through one mutex-guarded cache, which turns to the builder on a miss.
 */
#include "platform/render/MeshLibrary.h"

#include <mutex>
#include <unordered_map>

#include "platform/render/Primitives.h"

namespace platform {

namespace {

// A name added here also belongs in Names(), a separate list.
std::shared_ptr<const Mesh> Build(const std::string& name) {
    if (name == "box") return std::make_shared<const Mesh>(Primitives::Box());
    if (name == "sphere") return std::make_shared<const Mesh>(Primitives::Sphere());
    if (name == "capsule") return std::make_shared<const Mesh>(Primitives::Capsule());
    if (name == "cylinder") return std::make_shared<const Mesh>(Primitives::Cylinder());
    if (name == "cone") return std::make_shared<const Mesh>(Primitives::Cone());
    return nullptr;
}

}  // namespace

std::shared_ptr<const Mesh> MeshLibrary::Get(const std::string& name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const Mesh>> cache;
    // Held through Build as well, so two threads asking for the same new name cannot build it
    // twice.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::shared_ptr<const Mesh> mesh = Build(name);
    // Unknown names are not stored, so they cannot grow the cache.
    if (mesh) cache.emplace(name, mesh);
    return mesh;
}

const std::vector<std::string>& MeshLibrary::Names() {
    static const std::vector<std::string> names = {"box", "sphere", "capsule", "cylinder", "cone"};
    return names;
}

}  // namespace platform
