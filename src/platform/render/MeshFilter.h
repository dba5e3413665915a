#pragma once

#include <memory>
#include <string>

#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace platform {

/// The shape an object shows: a mesh of its own, or a procedural primitive by name (see
/// MeshLibrary). A MeshRenderer on the same object draws it.
class MeshFilter final : public Component {
    PLATFORM_COMPONENT(MeshFilter)

public:
    /// The mesh to draw; when set it wins over `primitive`.
    std::shared_ptr<const Mesh> mesh;
    /// Name of a procedural mesh ("box", "sphere", "capsule", "cylinder", "cone"), used when
    /// `mesh` is empty.
    std::string primitive;

    /// The mesh drawn: `mesh`, else the primitive's shared mesh, else null. An unknown primitive
    /// name is reported once in the log, naming the object.
    const std::shared_ptr<const Mesh>& sharedMesh();

private:
    std::shared_ptr<const Mesh> resolved_;
    std::string resolvedName_;
};

}  // namespace platform
