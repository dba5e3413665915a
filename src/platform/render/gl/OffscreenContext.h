#pragma once

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// An OpenGL ES 3.0 context with no window and no display: EGL on Mesa's surfaceless platform
/// (or, failing that, the first EGL device), drawing into its own framebuffer of RGBA8 colour
/// and 24-bit depth, optionally multisampled. Used for screenshots and image tests.
///
/// Create it, then draw (the framebuffer is bound on creation and by MakeCurrent), then read
/// the pixels or save them. Destroy GL objects made in it (a GlRenderer) before the context.
class OffscreenContext {
public:
    /// A context with a width x height framebuffer and `samples` (0 = no multisampling);
    /// null with a one-line reason in `error` when no EGL display or ES 3 context can be made.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, int samples = 4, std::string* error = nullptr);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    /// Makes the context current on this thread and binds its framebuffer for drawing.
    bool MakeCurrent();
    /// Replaces the framebuffer with one of the new size (contents are lost).
    bool Resize(int width, int height);
    /// Framebuffer size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    /// The framebuffer object drawn into.
    GLuint framebuffer() const { return drawFbo_; }
    /// The platform EGL ended up on ("surfaceless" or "device").
    const std::string& platformName() const { return platformName_; }
    /// The GL_RENDERER string (e.g. "llvmpipe").
    std::string RendererName() const;

    /// Copies the framebuffer as RGBA8, top row first; resolves multisampling first.
    bool ReadPixels(std::vector<uint8_t>& rgba);
    /// Writes the framebuffer as a PNG; false when it cannot be read or written.
    bool SavePng(const std::string& path);

private:
    OffscreenContext() = default;
    bool CreateFramebuffers(std::string* error);
    void DestroyFramebuffers();

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    std::string platformName_;
    int width_ = 0, height_ = 0, samples_ = 0;
    GLuint drawFbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    GLuint resolveFbo_ = 0, resolveRb_ = 0;  // single-sample copy for reading when multisampled
};

}  // namespace platform
