#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"

struct GLFWwindow;

namespace platform {

/// The desktop window: GLFW with an OpenGL ES 3.0 context made through EGL, so the same
/// renderer and shaders run here as offscreen and in a browser.
///
/// Pointer 0 is the left mouse button. Pointer positions are framebuffer pixels with (0, 0) at
/// the bottom-left, like every screen point in the engine.
class WindowContext {
public:
    /// How the window opens.
    struct Options {
        int width = 540;
        int height = 1080;
        /// The host passes the game's name (Application::name()).
        std::string title;
        bool resizable = true;
        bool vsync = true;
        /// SwapBuffers never returns sooner than 1 / maxFps after the last one (Xvfb and some
        /// drivers ignore vsync); 0 for no cap.
        int maxFps = 60;
        /// Multisampling of the window's framebuffer (0 = none).
        int samples = 4;
    };

    /// Pointer 0 as last seen.
    struct PointerState {
        bool down = false;
        float x = 0.0f;
        float y = 0.0f;
    };

    /// A change of pointer 0, in the order it happened during the last PollEvents.
    struct PointerEvent {
        enum class Type { Down, Up, Move };
        Type type = Type::Move;
        float x = 0.0f;
        float y = 0.0f;
    };

    /// True when a display is there to open a window on: DISPLAY or WAYLAND_DISPLAY is set and
    /// GLFW starts. Without one the caller should say so in one line and suggest --headless.
    static bool DisplayAvailable();
    /// Opens the window and makes its context current; null with a one-line reason in `error`.
    static std::unique_ptr<WindowContext> Create(const Options& options, std::string* error = nullptr);
    /// Opens the window with the default options.
    static std::unique_ptr<WindowContext> Create(std::string* error = nullptr) { return Create(Options{}, error); }
    ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    /// Handles window events: pointer, focus, resize and close.
    void PollEvents();
    /// Shows the frame; waits for vsync and then, if it came too soon, sleeps to the frame cap.
    void SwapBuffers();
    /// Makes the window's context current on this thread.
    void MakeCurrent();

    /// True once the user closed the window or RequestClose was called.
    bool ShouldClose() const;
    /// Asks the main loop to end.
    void RequestClose();
    /// Size of the drawable area in pixels (differs from the window size on high-density screens).
    int framebufferWidth() const { return fbWidth_; }
    int framebufferHeight() const { return fbHeight_; }
    /// True while the window has the keyboard focus.
    bool focused() const { return focused_; }
    /// Called with true / false when the window gains / loses focus.
    void SetFocusCallback(std::function<void(bool)> callback) { onFocus_ = std::move(callback); }
    /// Pointer 0 now.
    const PointerState& pointer() const { return pointer_; }
    /// Pointer changes since the previous call (so a click shorter than a frame is not lost).
    std::vector<PointerEvent> TakePointerEvents();
    /// Turns vsync on or off.
    void SetVsync(bool on);

    /// Converts a GLFW cursor position (window coordinates from the top-left) into a screen
    /// point (framebuffer pixels from the bottom-left).
    static Vector2 WindowToScreen(double wx, double wy, int windowWidth, int windowHeight, int fbWidth, int fbHeight);

private:
    WindowContext() = default;
    static void OnFramebufferSize(GLFWwindow* w, int width, int height);
    static void OnFocus(GLFWwindow* w, int focused);
    static void OnMouseButton(GLFWwindow* w, int button, int action, int mods);
    static void OnCursor(GLFWwindow* w, double x, double y);
    void ToFramebuffer(double wx, double wy, float& x, float& y) const;
    void PushEvent(const PointerEvent& e);

    static constexpr size_t kMaxQueuedEvents = 256;

    GLFWwindow* window_ = nullptr;
    int fbWidth_ = 0, fbHeight_ = 0;
    bool focused_ = true;
    bool closeRequested_ = false;
    int maxFps_ = 60;
    std::function<void(bool)> onFocus_;
    PointerState pointer_;
    std::vector<PointerEvent> events_;
    std::chrono::steady_clock::time_point lastSwap_{};
};

}  // namespace platform
