/*
 * Describes the fields of vertex records to GL and packs colours into the four bytes those records
 * hold.
 */
#include "platform/render/gl/GlVertexAttributes.h"

namespace platform {

void GlVertexAttributes::Point(GLuint index, GLint count, GLenum type, size_t stride, size_t offset, bool perInstance) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<void*>(offset));
    // Otherwise the divisor is left untouched; in a new vertex array it is 0, which steps the
    // attribute once per vertex.
    if (perInstance) glVertexAttribDivisor(index, 1);
}

void GlVertexAttributes::PackColor(const Color& c, uint8_t out[4]) {
    out[0] = Color::ToByte(c.r);
    out[1] = Color::ToByte(c.g);
    out[2] = Color::ToByte(c.b);
    out[3] = Color::ToByte(c.a);
}

}  // namespace platform
