/*
 * Runs OpenGL ES 3 without a window or an EGL surface, drawing into renderbuffers that can be read
 * back or saved as a PNG. Create takes a share in the process-wide display, makes a context
 * current and then builds the framebuffers; the destructor undoes this in reverse. With
 * multisampling, drawing goes to one framebuffer and ReadPixels resolves it into a second before
 * reading. MakeCurrent puts the drawing framebuffer and viewport back, and Resize and ReadPixels
 * begin with it.
 */
#include "platform/render/gl/OffscreenContext.h"

#include <EGL/eglext.h>

#include <cstring>
#include <mutex>

#include "platform/render/Picture.h"

namespace platform {

namespace {

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

// Matches whole names between spaces, since strstr alone would find "EGL_EXT_platform" inside
// "EGL_EXT_platform_base". A null list, which eglQueryString returns on failure, has no
// extensions.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// EGL displays are shared per process and eglTerminate ends them for every user, so the
// contexts count their users and the last one out terminates.
struct DisplayUsers {
    // Guards the fields below, and is held while the display is opened or terminated.
    std::mutex mutex;
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string platform;
    int users = 0;
};

DisplayUsers& Users() {
    // A local static is initialised once, even when several threads arrive here first.
    static DisplayUsers users;
    return users;
}

// Tries the surfaceless platform, then the first EGL device. Sets platform only on success; error
// may be null. Runs under the mutex held by AcquireDisplay.
EGLDisplay OpenDisplay(std::string& platform, std::string* error) {
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // eglGetProcAddress may return an address for a function that is not supported, so the
    // extension is checked as well.
    if (!getPlatformDisplay || !HasExtension(clientExts, "EGL_EXT_platform_base")) {
        if (error) *error = "EGL has no platform displays (EGL_EXT_platform_base missing)";
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (HasExtension(clientExts, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // If initialising fails, the device route below still gets its turn.
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) {
            platform = "surfaceless";
            return d;
        }
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (queryDevices && HasExtension(clientExts, "EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices(8, devices, &count) && count > 0) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) {
                platform = "device";
                return d;
            }
        }
    }
    if (error) *error = "no EGL display: neither the surfaceless platform nor an EGL device could be opened";
    return EGL_NO_DISPLAY;
}

// The lock covers the opening too, so two threads cannot both find zero users and open the display
// twice.
EGLDisplay AcquireDisplay(std::string& platform, std::string* error) {
    DisplayUsers& u = Users();
    std::lock_guard<std::mutex> lock(u.mutex);
    if (u.users == 0) {
        u.display = OpenDisplay(u.platform, error);
        // The count stays at zero, so the next caller tries to open it again.
        if (u.display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    }
    ++u.users;
    platform = u.platform;
    return u.display;
}

void ReleaseDisplay() {
    DisplayUsers& u = Users();
    std::lock_guard<std::mutex> lock(u.mutex);
    // Terminates only when the last user leaves; the next AcquireDisplay then opens a fresh
    // display.
    if (u.users > 0 && --u.users == 0) {
        eglTerminate(u.display);
        u.display = EGL_NO_DISPLAY;
    }
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, int samples, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "offscreen size must be positive";
        return nullptr;
    }
    std::unique_ptr<OffscreenContext> ctx(new OffscreenContext());
    // From here on an early return destroys ctx, and its destructor gives back just what was
    // acquired so far. If this call itself fails, display_ is EGL_NO_DISPLAY and no share is
    // released.
    ctx->display_ = AcquireDisplay(ctx->platformName_, error);
    if (ctx->display_ == EGL_NO_DISPLAY) return nullptr;

    // eglCreateContext makes a context for the API bound on the calling thread, so this comes
    // first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        if (error) *error = "EGL cannot bind the OpenGL ES API";
        return nullptr;
    }
    // We draw into our own framebuffer, so the config only needs ES 3 support; 8-bit RGBA is
    // asked for anyway because surfaceless lists 10-bit configs first.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_DONT_CARE,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed with no match, so the count is checked too. A null config is still
    // usable below when the display can make contexts without one.
    if (!eglChooseConfig(ctx->display_, configAttribs, &config, 1, &count) || count == 0) config = nullptr;
    const char* displayExts = eglQueryString(ctx->display_, EGL_EXTENSIONS);
    if (!config && !HasExtension(displayExts, "EGL_KHR_no_config_context")) {
        if (error) *error = "no EGL config with OpenGL ES 3";
        return nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    ctx->context_ = eglCreateContext(ctx->display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx->context_ == EGL_NO_CONTEXT) {
        if (error) *error = "cannot create an OpenGL ES 3.0 context (EGL error " + std::to_string(eglGetError()) + ")";
        return nullptr;
    }
    // With no surface there is no default framebuffer to draw on, hence the ones built below.
    if (!eglMakeCurrent(ctx->display_, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx->context_)) {
        if (error) *error = "cannot make the context current without a surface (EGL_KHR_surfaceless_context)";
        return nullptr;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Clamped to what the driver offers: with a maximum of 4, a request for 8 gives 4 and -1 gives
    // 0, meaning no multisampling. The limit can only be asked for once the context is current.
    ctx->samples_ = samples < 0 ? 0 : (samples > maxSamples ? maxSamples : samples);
    ctx->width_ = width;
    ctx->height_ = height;
    if (!ctx->CreateFramebuffers(error)) return nullptr;
    return ctx;
}

OffscreenContext::~OffscreenContext() {
    if (display_ == EGL_NO_DISPLAY) return;
    if (context_ != EGL_NO_CONTEXT) {
        // Deleting framebuffers acts on the current context, so this one is made current first,
        // then detached, because EGL puts off destroying a context that is still current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        DestroyFramebuffers();
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    // Comes last, since the final user's release terminates the display the context lived on.
    ReleaseDisplay();
}

bool OffscreenContext::CreateFramebuffers(std::string* error) {
    // Builds one framebuffer and reports whether it is complete. Zero samples give ordinary
    // storage, and a null depth leaves the depth buffer out, as the resolve target only receives
    // colour.
    auto makeTarget = [&](GLuint& fbo, GLuint& color, GLuint* depth, int samples) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        if (depth) {
            glGenRenderbuffers(1, depth);
            glBindRenderbuffer(GL_RENDERBUFFER, *depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    bool ok = makeTarget(drawFbo_, colorRb_, &depthRb_, samples_);
    // glReadPixels cannot read a multisampled framebuffer, so a single-sampled twin is needed, but
    // only then.
    if (ok && samples_ > 0) ok = makeTarget(resolveFbo_, resolveRb_, nullptr, 0);
    // makeTarget leaves its own framebuffer bound, so the drawing one is bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glViewport(0, 0, width_, height_);
    if (!ok && error) *error = "offscreen framebuffer is incomplete";
    return ok;
}

// GL ignores the name 0 when deleting, so targets never made, such as the resolve pair without
// multisampling, need no check.
void OffscreenContext::DestroyFramebuffers() {
    GLuint fbos[] = {drawFbo_, resolveFbo_};
    GLuint rbs[] = {colorRb_, depthRb_, resolveRb_};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbs);
    drawFbo_ = colorRb_ = depthRb_ = resolveFbo_ = resolveRb_ = 0;
}

bool OffscreenContext::MakeCurrent() {
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glViewport(0, 0, width_, height_);
    return true;
}

bool OffscreenContext::Resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (width == width_ && height == height_) return true;
    if (!MakeCurrent()) return false;
    // The new targets start with undefined contents, so a resized context must be drawn again
    // before it is read.
    DestroyFramebuffers();
    width_ = width;
    height_ = height;
    return CreateFramebuffers(nullptr);
}

std::string OffscreenContext::RendererName() const {
    const GLubyte* s = glGetString(GL_RENDERER);
    // glGetString gives null when no context is current, and a std::string must not be built from
    // null.
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool OffscreenContext::ReadPixels(std::vector<uint8_t>& rgba) {
    if (!MakeCurrent()) return false;
    GLuint readFbo = drawFbo_;
    if (samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // A multisampled blit needs the same rectangle on both sides.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        readFbo = resolveFbo_;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    // Clears errors left by earlier calls, so the check after glReadPixels does not blame it for
    // them.
    while (glGetError() != GL_NO_ERROR) {
    }
    size_t rowBytes = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    bool ok = glGetError() == GL_NO_ERROR;
    // Comes before the failure return, so drawing can go on either way; on failure rgba is left
    // unchanged.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    if (!ok) return false;
    rgba.resize(bottomUp.size());
    // GL returns the bottom row first, while the result starts at the top: with height 3, row 0
    // comes from row 2.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&rgba[rowBytes * y], &bottomUp[rowBytes * (height_ - 1 - y)], rowBytes);
    return true;
}

bool OffscreenContext::SavePng(const std::string& path) {
    std::vector<uint8_t> rgba;
    // Nothing is written when reading the pixels fails.
    return ReadPixels(rgba) && Picture::SavePng(path, width_, height_, rgba);
}

}  // namespace platform
