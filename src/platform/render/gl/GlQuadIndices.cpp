/*
 * Fills one static element buffer with two triangles per quad and rebuilds it whole when more
 * quads are asked for.
 */
#include "platform/render/gl/GlQuadIndices.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

GlQuadIndices::GlQuadIndices(size_t quads) {
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &buffer_);
    Ensure(quads);
}

GlQuadIndices::~GlQuadIndices() {
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &emptyVao_);
}

void GlQuadIndices::Ensure(size_t quads) {
    if (quads <= quads_) return;
    // Holding 256, a request for 300 makes 512 and one for 600 makes 600.
    size_t n = std::max(quads, quads_ * 2);
    std::vector<uint32_t> idx(n * 6);
    for (size_t q = 0; q < n; ++q) {
        // Quad 2 starts at vertex 8 and gets 8, 9, 10, 8, 10, 11.
        uint32_t b = static_cast<uint32_t>(q * 4);
        uint32_t* o = &idx[q * 6];
        o[0] = b, o[1] = b + 1, o[2] = b + 2, o[3] = b, o[4] = b + 2, o[5] = b + 3;
    }
    glBindVertexArray(emptyVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    quads_ = n;
}

}  // namespace platform
