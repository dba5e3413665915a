#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>

#include "platform/render/Color.h"

namespace platform {

/// Attribute locations shared by the shaders' `layout(location = …)` and the vertex arrays.
/// (The particle program numbers its own four attributes 0..3.)
struct GlVertexAttributes {
    static constexpr GLuint kPosition = 0, kNormal = 1, kUv = 2, kModel0 = 3, kColor = 7, kEmission = 8;

    /// Turns on attribute `index` of the bound vertex array and points it into the bound array
    /// buffer: `count` components of `type` at `offset` in records of `stride` bytes. Bytes are
    /// colours, read as 0..1. A per-instance attribute steps once per instance.
    static void Point(GLuint index, GLint count, GLenum type, size_t stride, size_t offset, bool perInstance = false);

    /// A colour as four bytes, for vertex records.
    static void PackColor(const Color& c, uint8_t out[4]);
};

}  // namespace platform
