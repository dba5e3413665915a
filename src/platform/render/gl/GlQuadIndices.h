#pragma once

#include <GLES3/gl3.h>

#include <cstddef>

namespace platform {

/// One element buffer of quads (0,1,2, 0,2,3 per four vertices) shared by the vertex arrays of
/// blob shadows, particles and the interface. It grows, never shrinks; the buffer's name stays
/// the same, so vertex arrays that bound it keep it.
class GlQuadIndices {
public:
    /// Creates the buffer with room for `quads` quads; the GL context must be current.
    explicit GlQuadIndices(size_t quads);
    ~GlQuadIndices();
    GlQuadIndices(const GlQuadIndices&) = delete;
    GlQuadIndices& operator=(const GlQuadIndices&) = delete;

    /// Makes room for at least `quads` quads (doubling, so growth is rare).
    void Ensure(size_t quads);
    /// The element buffer, to bind into a vertex array.
    GLuint Buffer() const { return buffer_; }

private:
    GLuint buffer_ = 0;
    /// Bound while the buffer is filled, so no other vertex array's element binding changes.
    GLuint emptyVao_ = 0;
    size_t quads_ = 0;
};

}  // namespace platform
