/*
 * Opens a GLFW window with an OpenGL ES 3.0 context and turns GLFW's callbacks into state the host
 * reads each frame. Create starts GLFW, opens the window and installs the callbacks; PollEvents
 * lets them run, and they update the framebuffer size, focus flag, pointer and event queue. The
 * host drains that queue with TakePointerEvents, draws, then calls SwapBuffers, which also paces
 * the frames. GLFW's state is process-wide and both the destructor and DisplayAvailable shut it
 * down, so neither may run while another window is in use.
 */
#include "platform/render/gl/WindowContext.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <thread>

namespace platform {

namespace {

// glfwInit can fail before there is a window or object to hold the message, so the last error is
// kept in a static that Create reads.
std::string& LastGlfwError() {
    static std::string error;
    return error;
}

void OnGlfwError(int code, const char* description) {
    LastGlfwError() = std::string(description ? description : "unknown") + " (GLFW error " + std::to_string(code) + ")";
}

// A variable set to an empty string counts as unset.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

// Starts GLFW and shuts it down again at once. Call it before Create: glfwTerminate destroys
// windows that are still open.
bool WindowContext::DisplayAvailable() {
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return false;
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) return false;
    glfwTerminate();
    return true;
}

std::unique_ptr<WindowContext> WindowContext::Create(const Options& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<WindowContext> {
        if (error) *error = why;
        return nullptr;
    };
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return fail("no display (DISPLAY and WAYLAND_DISPLAY are unset)");
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) return fail("GLFW cannot start: " + LastGlfwError());

    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_SAMPLES, options.samples);
    glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (!window && options.samples > 0) {
        // Hints persist between glfwCreateWindow calls, so only the sample count has to change for
        // the second try.
        glfwWindowHint(GLFW_SAMPLES, 0);  // some servers offer no multisampled configs
        window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    }
    if (!window) {
        // The text is copied before glfwTerminate, because an error raised during shutdown would
        // overwrite the stored one.
        std::string why = "cannot open an OpenGL ES 3.0 window: " + LastGlfwError();
        glfwTerminate();
        return fail(why);
    }
    std::unique_ptr<WindowContext> ctx(new WindowContext());
    ctx->window_ = window;
    ctx->maxFps_ = options.maxFps;
    // The callbacks find their object through this pointer, so it is set before they are
    // installed. The object keeps its heap address when the unique_ptr is moved.
    glfwSetWindowUserPointer(window, ctx.get());
    glfwMakeContextCurrent(window);
    glfwSwapInterval(options.vsync ? 1 : 0);
    // The callbacks report only changes, so the starting size and focus are read here.
    glfwGetFramebufferSize(window, &ctx->fbWidth_, &ctx->fbHeight_);
    ctx->focused_ = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
    glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
    glfwSetWindowFocusCallback(window, OnFocus);
    glfwSetMouseButtonCallback(window, OnMouseButton);
    glfwSetCursorPosCallback(window, OnCursor);
    ctx->lastSwap_ = std::chrono::steady_clock::now();
    return ctx;
}

WindowContext::~WindowContext() {
    if (window_) glfwDestroyWindow(window_);
    glfwTerminate();
}

void WindowContext::MakeCurrent() { glfwMakeContextCurrent(window_); }

void WindowContext::PollEvents() { glfwPollEvents(); }

void WindowContext::SwapBuffers() {
    glfwSwapBuffers(window_);
    if (maxFps_ > 0) {
        const auto frame = std::chrono::nanoseconds(1000000000LL / maxFps_);
        // lastSwap_ normally advances by whole frames, so small delays do not add up. At maxFps 60
        // a frame is about 16.7 ms: a swap done 20 ms after lastSwap_ moves it on by 16.7, leaving
        // 13.3 ms until the next is due. One done after 40 ms is past due + frame (33.3 ms), so
        // lastSwap_ becomes now.
        const auto due = lastSwap_ + frame;
        const auto now = std::chrono::steady_clock::now();
        if (now < due) std::this_thread::sleep_until(due);
        // After a long stall start counting afresh rather than rushing frames to catch up.
        lastSwap_ = now > due + frame ? now : due;
    }
}

// The swap interval applies to the current context, so this one is made current first and stays
// so.
void WindowContext::SetVsync(bool on) {
    MakeCurrent();
    glfwSwapInterval(on ? 1 : 0);
}

bool WindowContext::ShouldClose() const { return closeRequested_ || glfwWindowShouldClose(window_); }

void WindowContext::RequestClose() {
    closeRequested_ = true;
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

std::vector<WindowContext::PointerEvent> WindowContext::TakePointerEvents() {
    std::vector<PointerEvent> out;
    out.swap(events_);
    return out;
}

void WindowContext::PushEvent(const PointerEvent& e) {
    // Moves between presses collapse into the latest one, and a host that never takes the
    // events does not grow the queue without bound.
    if (e.type == PointerEvent::Type::Move && !events_.empty() && events_.back().type == PointerEvent::Type::Move) {
        events_.back() = e;
        return;
    }
    // At 256 entries the oldest 128 go in one erase, so a full queue does not shift its contents
    // on every push.
    if (events_.size() >= kMaxQueuedEvents) events_.erase(events_.begin(), events_.begin() + kMaxQueuedEvents / 2);
    events_.push_back(e);
}

// Scales by framebuffer over window size, then flips y. With a 540 x 1080 window and a 1080 x 2160
// framebuffer, cursor (100, 200) gives x = 200 and y = 2160 - 400 = 1760. A window size of zero
// uses a scale of 1 to avoid dividing by zero.
Vector2 WindowContext::WindowToScreen(double wx, double wy, int windowWidth, int windowHeight, int fbWidth,
                                      int fbHeight) {
    // On high-density screens the framebuffer has more pixels than the window has units.
    double sx = windowWidth > 0 ? static_cast<double>(fbWidth) / windowWidth : 1.0;
    double sy = windowHeight > 0 ? static_cast<double>(fbHeight) / windowHeight : 1.0;
    return {static_cast<float>(wx * sx), static_cast<float>(fbHeight - wy * sy)};
}

void WindowContext::ToFramebuffer(double wx, double wy, float& x, float& y) const {
    int ww = 0, wh = 0;
    glfwGetWindowSize(window_, &ww, &wh);
    Vector2 p = WindowToScreen(wx, wy, ww, wh, fbWidth_, fbHeight_);
    x = p.x;
    y = p.y;
}

void WindowContext::OnFramebufferSize(GLFWwindow* w, int width, int height) {
    auto* self = static_cast<WindowContext*>(glfwGetWindowUserPointer(w));
    self->fbWidth_ = width;
    self->fbHeight_ = height;
}

void WindowContext::OnFocus(GLFWwindow* w, int focused) {
    auto* self = static_cast<WindowContext*>(glfwGetWindowUserPointer(w));
    self->focused_ = focused == GLFW_TRUE;
    if (self->onFocus_) self->onFocus_(self->focused_);
}

void WindowContext::OnMouseButton(GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    auto* self = static_cast<WindowContext*>(glfwGetWindowUserPointer(w));
    double cx = 0, cy = 0;
    // The button callback carries no position, so the cursor is queried to place the press or
    // release.
    glfwGetCursorPos(w, &cx, &cy);
    self->ToFramebuffer(cx, cy, self->pointer_.x, self->pointer_.y);
    self->pointer_.down = action == GLFW_PRESS;
    self->PushEvent({action == GLFW_PRESS ? PointerEvent::Type::Down : PointerEvent::Type::Up, self->pointer_.x,
                     self->pointer_.y});
}

void WindowContext::OnCursor(GLFWwindow* w, double x, double y) {
    auto* self = static_cast<WindowContext*>(glfwGetWindowUserPointer(w));
    self->ToFramebuffer(x, y, self->pointer_.x, self->pointer_.y);
    self->PushEvent({PointerEvent::Type::Move, self->pointer_.x, self->pointer_.y});
}

}  // namespace platform
