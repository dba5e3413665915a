#pragma once

#include <string_view>

namespace platform {

/// The text of a shader file of src/platform/render/gl/shaders ("mesh.vert"), embedded at build
/// time; empty when there is no such file.
std::string_view GlShaderSource(std::string_view file);

}  // namespace platform
