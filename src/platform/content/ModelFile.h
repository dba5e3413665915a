#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace platform {

/// Reads meshes from glTF 2.0 binary files (.glb).
///
/// Every triangle primitive of every node of the file's default scene (or of all root nodes when
/// the file names none) is baked with its node's transform into one mesh with one sub-mesh, so
/// the slicer can add the cut face as sub-mesh 1. glTF is right-handed with counter-clockwise
/// front faces and images whose first row is the top; the engine is left-handed with clockwise
/// front faces and textures whose v runs upward. The loader mirrors z (a model's +z side comes
/// out on the engine's -z side), swaps each triangle's last two corners so its front stays
/// outside, and flips v. Materials and images in the file are not read: a model's look comes
/// from the MeshRenderer of the template that shows it.
class ModelFile {
public:
    /// The mesh held by the .glb bytes; throws ContentError naming `name` when the bytes are not
    /// a glTF binary, a primitive is not triangles, or an accessor is missing or out of range.
    static Mesh ParseGlb(const std::vector<uint8_t>& bytes, const std::string& name);
};

}  // namespace platform
