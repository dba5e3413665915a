#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/Picture.h"

namespace platform {

/// The renderer's picture cache: each picture goes up once per (object, version) and leaves when
/// its last owner is gone or it went unused for a while. Also the 1x1 white texture that stands in
/// for no picture, and the two samplers meshes and the interface read through.
class GlTextures {
public:
    /// Creates the white texture and the samplers; the GL context must be current.
    GlTextures();
    ~GlTextures();
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;

    /// Starts frame `frame`: pictures used from now on are marked used in it.
    void BeginFrame(uint64_t frame);
    /// The GL texture of a picture, uploaded first when new or changed; with `upload` false a
    /// changed picture keeps its old pixels until a later call uploads it. No picture, or one
    /// without its pixels, gives the white texture. With `mipmaps` false only the picture itself
    /// goes up, without its smaller levels (the interface's sampler never reads them); a later
    /// call wanting them uploads it again with them.
    GLuint TextureFor(const Picture* image, const std::shared_ptr<const Picture>& owner, bool upload = true,
                      bool mipmaps = true);
    GLuint TextureFor(const std::shared_ptr<const Picture>& picture, bool mipmaps = true) {
        return TextureFor(picture.get(), picture, true, mipmaps);
    }
    /// Drops pictures whose owner is gone or that were not used in the last `keepFrames` frames.
    void Evict(int keepFrames);

    GLuint White() const { return white_; }
    /// Mipmapped and repeating: meshes tile and minify their pictures.
    GLuint MeshSampler() const { return meshSampler_; }
    /// Linear and clamped: the interface shows pictures once, at about their size.
    GLuint UiSampler() const { return uiSampler_; }
    /// Pictures uploaded since BeginFrame (a refresh of some rows counts as one).
    int Uploads() const { return uploads_; }
    /// Rows sent since BeginFrame, whole pictures and refreshed rows alike.
    int RowsUploaded() const { return rowsUploaded_; }
    size_t Cached() const { return textures_.size(); }

private:
    struct GpuTexture {
        std::weak_ptr<const Picture> owner;
        uint64_t version = 0;
        GLuint texture = 0;
        uint64_t lastUsed = 0;
        bool mipmapped = false;
        int width = 0, height = 0;
    };

    /// Sends only the rows of `image` newer than the copy's version, when the picture tracks
    /// its rows and the copy can take them; false when the whole picture must go up.
    bool UploadChangedRows(const Picture& image, GpuTexture& t, bool mipmaps);

    std::unordered_map<const Picture*, std::unique_ptr<GpuTexture>> textures_;
    GLuint white_ = 0;
    GLuint meshSampler_ = 0, uiSampler_ = 0;
    uint64_t frame_ = 0;
    int uploads_ = 0;
    int rowsUploaded_ = 0;
};

}  // namespace platform
