/*
 * Keeps GL copies of pictures, keyed by the picture's address, and works out for each request
 * whether the copy is current, needs some rows or must go up whole. TextureFor is the way in: it
 * finds or makes the slot, tries UploadChangedRows, and otherwise sends the flipped picture with,
 * if wanted, a mip chain built by HalveInto. BeginFrame sets the frame number that TextureFor
 * stamps on slots and Evict measures age against, so it comes before both in a frame.
 */
#include "platform/render/gl/GlTextures.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The next level of a mip chain: each pixel the rounded mean of the 2x2 block above it. A side
// of one pixel stays one pixel (its block repeats that column or row); an odd side drops its
// last column or row, as halving rounds down.
void HalveInto(const std::vector<uint8_t>& from, int w, int h, std::vector<uint8_t>& to, int& outW, int& outH) {
    // A 5x3 level gives 2x1: columns 0-3 and rows 0-1 are averaged, column 4 and row 2 are never
    // read.
    outW = w > 1 ? w / 2 : 1;
    outH = h > 1 ? h / 2 : 1;
    to.resize(static_cast<size_t>(outW) * outH * 4);
    const size_t stride = static_cast<size_t>(w) * 4;
    // A step of zero makes b equal a, so a one-pixel-wide level never reads past its only column.
    const size_t across = w > 1 ? 4 : 0;
    for (int y = 0; y < outH; ++y) {
        const uint8_t* row0 = &from[static_cast<size_t>(h > 1 ? 2 * y : 0) * stride];
        const uint8_t* row1 = h > 1 ? row0 + stride : row0;
        uint8_t* out = &to[static_cast<size_t>(y) * outW * 4];
        for (int x = 0; x < outW; ++x) {
            const size_t a = static_cast<size_t>(w > 1 ? 2 * x : 0) * 4;
            const size_t b = a + across;
            // Adding 2 before dividing by 4 rounds to nearest: 1+1+0+0 gives (2+2)/4 = 1 rather
            // than 0. The sum is done in int, so four bytes of 255 do not overflow.
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = static_cast<uint8_t>((row0[a + c] + row0[b + c] + row1[a + c] + row1[b + c] + 2) / 4);
        }
    }
}

}  // namespace

GlTextures::GlTextures() {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    // One pixel is a whole mip chain by itself, so this texture also works with the mesh sampler's
    // mipmap filter.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // A bound sampler overrides the texture's own filter and wrap settings, so one cached texture
    // can serve meshes and interface alike.
    glGenSamplers(1, &meshSampler_);
    glSamplerParameteri(meshSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(meshSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(meshSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(meshSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenSamplers(1, &uiSampler_);
    glSamplerParameteri(uiSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(uiSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(uiSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(uiSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Deleting GL names needs the context still current.
GlTextures::~GlTextures() {
    for (auto& [ptr, t] : textures_) glDeleteTextures(1, &t->texture);
    glDeleteTextures(1, &white_);
    glDeleteSamplers(1, &meshSampler_);
    glDeleteSamplers(1, &uiSampler_);
}

void GlTextures::BeginFrame(uint64_t frame) {
    frame_ = frame;
    uploads_ = 0;
    rowsUploaded_ = 0;
}

bool GlTextures::UploadChangedRows(const Picture& image, GpuTexture& t, bool mipmaps) {
    // Smaller levels would keep the old rows, so mipmaps on either side rule a refresh out. An
    // expired owner means a new slot, or a dead picture whose address may since have gone to
    // another one; its pixels cannot be built upon.
    if (mipmaps || t.mipmapped || t.owner.expired() || t.width != image.width || t.height != image.height ||
        image.rowVersions.size() != static_cast<size_t>(image.height))
        return false;
    int top = image.height, bottom = 0;
    for (int y = 0; y < image.height; ++y) {
        // Gives one span, not a list: with the copy at version 7 and rows at 7, 9, 7, 8, top is 1
        // and bottom is 4, and row 2 goes along unchanged.
        if (image.rowVersions[y] <= t.version) continue;
        top = std::min(top, y);
        bottom = y + 1;
    }
    // Must follow the loop, which compares against the old version. It is set even when no row is
    // newer, so the next request returns early.
    t.version = image.version;
    if (top >= bottom) return true;
    // Picture rows [top, bottom) are texture rows [height - bottom, height - top), bottom row first.
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> flipped(rowBytes * (bottom - top));
    for (int y = top; y < bottom; ++y)
        std::memcpy(&flipped[rowBytes * (bottom - 1 - y)], &image.pixels[rowBytes * y], rowBytes);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With height 10 and changed rows [2, 5), the update starts at texture row 5, and picture row
    // 4 is the first in the buffer.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, image.height - bottom, image.width, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE,
                    flipped.data());
    ++uploads_;
    rowsUploaded_ += bottom - top;
    return true;
}

GLuint GlTextures::TextureFor(const Picture* image, const std::shared_ptr<const Picture>& owner, bool upload,
                              bool mipmaps) {
    // The size check keeps the row copies below from reading past the end of the pixels.
    if (!image || image->Empty() || image->pixels.size() < static_cast<size_t>(image->width) * image->height * 4)
        return white_;
    auto& slot = textures_[image];
    if (!slot) {
        slot = std::make_unique<GpuTexture>();
        glGenTextures(1, &slot->texture);
    }
    GpuTexture& t = *slot;
    t.lastUsed = frame_;
    // A copy with smaller levels also serves a caller who wants none, but not the other way round.
    if (!t.owner.expired() && t.version == image->version && (t.mipmapped || !mipmaps)) return t.texture;
    // The version stays old here, so a later uploading call still sees the change. A new slot
    // already has its final texture name, though no pixels yet.
    if (!upload) return t.texture;
    if (UploadChangedRows(*image, t, mipmaps)) return t.texture;
    t.owner = owner;
    t.width = image->width;
    t.height = image->height;
    t.version = image->version;
    t.mipmapped = mipmaps;
    // Rows go up bottom row first so texture coordinate (0, 0) is the picture's bottom-left.
    const size_t rowBytes = static_cast<size_t>(image->width) * 4;
    std::vector<uint8_t> flipped(image->pixels.size());
    for (int y = 0; y < image->height; ++y)
        std::memcpy(&flipped[rowBytes * y], &image->pixels[rowBytes * (image->height - 1 - y)], rowBytes);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // With only level 0 present, a mipmap filter would find the texture incomplete unless the
    // maximum level is 0; 1000 is GL's default.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipmaps ? 1000 : 0);
    // The smaller levels are made here rather than by glGenerateMipmap: a software driver draws
    // those with shaders it compiles on the first call, which made the first frame ~0.2 s slower.
    std::vector<uint8_t> level;
    int w = image->width, h = image->height;
    // Each level is made from the one before until both sides are 1: 8x3 goes to 4x1, 2x1, 1x1.
    for (GLint n = 1; mipmaps && (w > 1 || h > 1); ++n) {
        int halfW = 0, halfH = 0;
        HalveInto(flipped, w, h, level, halfW, halfH);
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, halfW, halfH, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        flipped.swap(level);
        w = halfW;
        h = halfH;
    }
    ++uploads_;
    rowsUploaded_ += image->height;
    return t.texture;
}

void GlTextures::Evict(int keepFrames) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        GpuTexture& t = *it->second;
        // With frame 100 and keepFrames 60, a picture last used in frame 40 stays and one from
        // frame 39 goes.
        if (t.owner.expired() || frame_ - t.lastUsed > static_cast<uint64_t>(keepFrames)) {
            glDeleteTextures(1, &t.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
