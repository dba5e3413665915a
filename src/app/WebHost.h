#pragma once

#include <emscripten/html5.h>

#include <functional>
#include <memory>
#include <string>

#include "app/FrameStep.h"
#include "app/WebCanvas.h"
#include "platform/scene/Engine.h"

namespace platform {
class GlRenderer;
}

/// Plays the game in a browser page: WebGL 2 on the page's canvas, the steady clock, OpenAL on
/// Web Audio, the first touch (or the left mouse button) as pointer 0, and the save folder kept
/// in IndexedDB.
///
/// The browser runs the loop: each animation frame the canvas is fitted to its box on the page
/// (WebCanvas), the pointer changes since the last frame and one FrameStep run. The page being
/// hidden or shown is the game's focus (so the game saves when the player leaves the tab); the
/// save folder is written back to IndexedDB whenever a file in it changes, and at once when the
/// page is hidden. The game's start-up waits until the save folder has been read back.
class WebHost {
public:
    /// Where the page puts things.
    struct Options {
        /// The canvas drawn on (a CSS selector).
        std::string canvas = "#canvas";
        /// The box the canvas is fitted into.
        std::string stage = "#stage";
        /// The save folder in the page's file system, mounted on IndexedDB.
        std::string saveFolder = "/save";
    };

    /// A host for `engine`; `bootScene` builds the first scene once WebGL, sound and the save
    /// folder are up (the game's start-up).
    WebHost(platform::Engine& engine, std::function<void()> bootScene);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    /// Makes the WebGL 2 context and the renderer, mounts the save folder and hands the loop to
    /// the browser; returns at once. False, after one line on stderr, when WebGL 2 or the renderer
    /// cannot start. The host must live as long as the page.
    bool Start(const Options& options);
    /// Frames run so far.
    int frames() const { return step_ ? step_->frames() : 0; }

private:
    static void Loop(void* self);
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);

    void Frame();
    void FitCanvas();
    void Pointer(FrameStep::PointerChange change, double cssX, double cssY);
    // The save folder's file names, sizes and change times.
    std::string SaveFolderStamp() const;
    // Writes the save folder back to IndexedDB when a file in it changed since the last look;
    // true when it did.
    bool SyncIfSaved();

    platform::Engine& engine_;
    std::function<void()> bootScene_;
    Options options_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<platform::GlRenderer> renderer_;
    std::unique_ptr<FrameStep> step_;
    WebCanvas::Fit fit_;
    bool booted_ = false;
    bool mouseDown_ = false;
    // The touch that is pointer 0, or -1.
    long touchId_ = -1;
    // What the save folder looked like at the last look: names, sizes and change times.
    std::string saveStamp_;
};
