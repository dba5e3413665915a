#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace platform {

/// The procedural meshes a MeshFilter or a template can name: "box" (1 x 1 x 1), "sphere"
/// (radius 0.5), "capsule" (radius 0.5, height 2, along Y), "cylinder" (radius 0.5, height 2,
/// along Y) and "cone" (base radius 0.5 at y = -0.5, apex at y = 0.5). Each is centred at the
/// origin, wound clockwise seen from outside with outward normals, has one sub-mesh and its
/// bounds set.
///
/// Every name is built once per process and shared, so all objects showing a box use the same
/// mesh and the renderer can draw them in one instanced call.
class MeshLibrary {
public:
    /// The shared mesh for a primitive name, or null when the name is not one of Names().
    static std::shared_ptr<const Mesh> Get(const std::string& name);
    /// Every primitive name, in a fixed order.
    static const std::vector<std::string>& Names();
};

}  // namespace platform
