/*
 * Resolves which mesh an object shows, caching the library lookup by primitive name.
 */
#include "platform/render/MeshFilter.h"

#include "platform/log/Debug.h"
#include "platform/render/MeshLibrary.h"

namespace platform {

const std::shared_ptr<const Mesh>& MeshFilter::sharedMesh() {
    if (mesh) return mesh;
    if (primitive != resolvedName_) {
        // Remembering the name even on failure keeps an unknown one from being looked up and
        // logged on each call.
        resolvedName_ = primitive;
        resolved_ = primitive.empty() ? nullptr : MeshLibrary::Get(primitive);
        if (!primitive.empty() && !resolved_)
            Debug::LogWarning("MeshFilter on '" + name() + "': unknown primitive '" + primitive + "'");
    }
    return resolved_;
}

}  // namespace platform
