/*
 * Connects the engine to the browser through callbacks that carry the host as a raw pointer. Start
 * sets up drawing, sound, the save folder and the input listeners, then returns; the rest happens
 * in Frame, which polls until the save folder is read back, boots the scene once, and from then on
 * fits the canvas, steps the game and looks for changed save files. The input handlers reduce
 * touch and mouse to one pointer and place it with the fit of the latest frame. The JavaScript
 * helpers keep their state on Module, where the page can reach it too.
 */
#include "app/WebHost.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <filesystem>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/openal/OpenAlBackend.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/Screen.h"

namespace {

// Mounts `folder` on IndexedDB and reads it back; Module.orchardSaveReady turns true when done.
// Module.orchardSync() writes the folder back, one write at a time (a request during a write
// runs after it); Module.orchardSyncs counts the writes done.
EM_JS(void, orchard_mount_save_folder, (const char* folder), {
    var path = UTF8ToString(folder);
    Module.orchardSaveReady = false;
    Module.orchardSyncs = 0;
    try {
        if (!FS.analyzePath(path).exists) FS.mkdir(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        // Without IndexedDB the game still starts: ready is set and the sync becomes a no-op, so
        // saves last only as long as the page.
        console.warn("save folder: cannot mount " + path + " on IndexedDB: " + e);
        Module.orchardSaveReady = true;
        Module.orchardSync = function() {};
        return;
    }
    FS.syncfs(true, function(err) {
        // A failed read also ends in ready, as Frame would otherwise wait forever.
        if (err) console.warn("save folder: cannot read IndexedDB: " + err);
        Module.orchardSaveReady = true;
    });
    var busy = false, again = false;
    Module.orchardSync = function() {
        // Requests made during a write collapse into one: if two more arrive while the first is
        // running, two writes happen in all, and the second picks up the latest files.
        if (busy) { again = true; return; }
        busy = true;
        FS.syncfs(false, function(err) {
            busy = false;
            if (err) console.warn("save folder: cannot write IndexedDB: " + err);
            else Module.orchardSyncs++;
            // The flag is cleared before the call, so only a request made during the new write
            // asks for another.
            if (again) { again = false; Module.orchardSync(); }
        });
    };
});

// Polled once per animation frame, as the read finishes in a callback that can run only after
// control is back with the browser.
EM_JS(int, orchard_save_folder_ready, (), { return Module.orchardSaveReady ? 1 : 0; });

EM_JS(void, orchard_sync_save_folder, (), { if (Module.orchardSync) Module.orchardSync(); });

// Browsers start Web Audio suspended until the player touches the page. emscripten resumes it on
// the first touchstart, mousedown or keydown; some browsers only allow it on touchend or
// pointerup, so the page calls Module.orchardResumeAudio on those too.
EM_JS(void, orchard_install_audio_hooks, (), {
    Module.orchardAudioContexts = function() {
        // The list is built anew on each call, so contexts opened after the hooks were installed
        // are found as well.
        var out = [];
        if (typeof AL !== "undefined" && AL.contexts) {
            for (var id in AL.contexts) {
                var c = AL.contexts[id];
                if (c && c.audioCtx) out.push(c.audioCtx);
            }
        }
        return out;
    };
    Module.orchardResumeAudio = function() {
        Module.orchardAudioContexts().forEach(function(ctx) {
            if (ctx.state === "suspended") ctx.resume();
        });
    };
    Module.orchardAudioSuspended = function() {
        return Module.orchardAudioContexts().some(function(ctx) { return ctx.state === "suspended"; });
    };
});

EM_JS(void, orchard_frame_done, (int frames), {
    if (frames === 1) {
        // Frame returns early until the boot is done, so the count of 1 marks the first stepped
        // frame, not the first animation frame.
        Module.orchardFirstFrameAt = performance.now();
        if (Module.onFirstFrame) Module.onFirstFrame();
    }
    Module.orchardFrames = frames;
});

}  // namespace

WebHost::WebHost(platform::Engine& engine, std::function<void()> bootScene)
    : engine_(engine), bootScene_(std::move(bootScene)) {}

WebHost::~WebHost() {
    // The loop and the listeners hold `this`, so they go before anything they use. The second call
    // removes all HTML5 listeners registered through emscripten, not just those of this host.
    emscripten_cancel_main_loop();
    emscripten_html5_remove_all_event_listeners();
    // The step was built on the renderer and goes before it.
    step_.reset();
    renderer_.reset();  // GL objects go before their context
    if (context_) emscripten_webgl_destroy_context(context_);
}

bool WebHost::Start(const Options& options) {
    options_ = options;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_TRUE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context_ = emscripten_webgl_create_context(options_.canvas.c_str(), &attributes);
    // Failures come back as zero or a negative code; resetting the handle to 0 keeps the
    // destructor from destroying a context that was never made.
    if (context_ <= 0) {
        std::fprintf(stderr, "orchard: this browser cannot draw with WebGL 2 (error %d)\n", static_cast<int>(context_));
        context_ = 0;
        return false;
    }
    // The renderer makes its GL objects in the current context, so this has to come before Create.
    emscripten_webgl_make_context_current(context_);
    std::string error;
    renderer_ = platform::GlRenderer::Create(&error);
    if (!renderer_) {
        std::fprintf(stderr, "orchard: cannot draw on the page: %s\n", error.c_str());
        return false;
    }

    engine_.SetClockMode(platform::Engine::ClockMode::Steady);
    engine_.GetSystem<platform::AudioSystem>().SetBackend(platform::CreateAudioBackend());
    orchard_install_audio_hooks();
    // This only starts the read from IndexedDB; Frame holds the boot back until it has finished.
    orchard_mount_save_folder(options_.saveFolder.c_str());
    step_ = std::make_unique<FrameStep>(engine_, *renderer_);

    const char* canvas = options_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_mouseleave_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);

    // The browser calls Loop once per animation frame; Start returns and the page lives on.
    emscripten_set_main_loop_arg(Loop, this, 0, EM_FALSE);
    return true;
}

void WebHost::Loop(void* self) { static_cast<WebHost*>(self)->Frame(); }

void WebHost::Frame() {
    if (!booted_) {
        if (!orchard_save_folder_ready()) return;  // the save is still being read back
        // The scene is built against the real screen size, so the fit comes before the boot.
        FitCanvas();
        platform::Screen::SetSize(fit_.pixelWidth, fit_.pixelHeight);
        if (bootScene_) bootScene_();
        booted_ = true;
        // The starting point for SyncIfSaved. Against an empty stamp, the first frame would take
        // the files just read back for a change and write them out again.
        saveStamp_ = SaveFolderStamp();
    }
    // Fitting on each frame picks up window resizes and changes of the pixel ratio without a
    // resize listener.
    FitCanvas();
    emscripten_webgl_make_context_current(context_);
    step_->Step(fit_.pixelWidth, fit_.pixelHeight);
    SyncIfSaved();
    orchard_frame_done(step_->frames());
}

void WebHost::FitCanvas() {
    double boxWidth = 0.0, boxHeight = 0.0;
    emscripten_get_element_css_size(options_.stage.c_str(), &boxWidth, &boxHeight);
    const WebCanvas::Fit fit = WebCanvas::FitWindow(boxWidth, boxHeight, emscripten_get_device_pixel_ratio());
    // Sizes are set only when they differ, because setting a canvas's pixel size clears it and
    // reallocates its drawing buffer, even at the same values.
    if (fit.cssWidth != fit_.cssWidth || fit.cssHeight != fit_.cssHeight)
        emscripten_set_element_css_size(options_.canvas.c_str(), fit.cssWidth, fit.cssHeight);
    if (fit.pixelWidth != fit_.pixelWidth || fit.pixelHeight != fit_.pixelHeight)
        emscripten_set_canvas_element_size(options_.canvas.c_str(), fit.pixelWidth, fit.pixelHeight);
    fit_ = fit;
}

void WebHost::Pointer(FrameStep::PointerChange change, double cssX, double cssY) {
    // Before the boot there is no scene to take the input, and fit_ may still be empty.
    if (!booted_) return;
    const platform::Vector2 at = WebCanvas::ToScreen(cssX, cssY, fit_);
    step_->Pointer(change, at.x, at.y);
}

EM_BOOL WebHost::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* host = static_cast<WebHost*>(self);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHEND) {
        EM_ASM({ if (Module.orchardResumeAudio) Module.orchardResumeAudio(); });
    }
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that did not cause this event.
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (host->touchId_ >= 0) continue;  // a second finger does not move the sword
            host->touchId_ = t.identifier;
            host->Pointer(FrameStep::PointerChange::Down, t.targetX, t.targetY);
        } else if (t.identifier == host->touchId_) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                host->Pointer(FrameStep::PointerChange::Move, t.targetX, t.targetY);
            } else {
                // Both touchend and touchcancel arrive here, so a touch the browser takes away
                // still releases the pointer. If finger 5 steers and finger 6 rests on the canvas,
                // lifting 5 sets the id to -1; 6 stays ignored until it is lifted and put down
                // again.
                host->touchId_ = -1;
                host->Pointer(FrameStep::PointerChange::Up, t.targetX, t.targetY);
            }
        }
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL WebHost::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* host = static_cast<WebHost*>(self);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0) return EM_FALSE;
            host->mouseDown_ = true;
            host->Pointer(FrameStep::PointerChange::Down, e->targetX, e->targetY);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            // Moves are passed on with the button up as well; it is up to the step what a hover
            // means.
            host->Pointer(FrameStep::PointerChange::Move, e->targetX, e->targetY);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            // After a mouseleave has ended the press, mouseDown_ is false and a later release does
            // not send a second Up.
            if (e->button != 0 || !host->mouseDown_) return EM_FALSE;
            host->mouseDown_ = false;
            host->Pointer(FrameStep::PointerChange::Up, e->targetX, e->targetY);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSELEAVE:
            // A press that leaves the canvas ends there, as its release would not reach it.
            if (!host->mouseDown_) return EM_FALSE;
            host->mouseDown_ = false;
            host->Pointer(FrameStep::PointerChange::Up, e->targetX, e->targetY);
            return EM_TRUE;
        default: return EM_FALSE;
    }
}

EM_BOOL WebHost::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* host = static_cast<WebHost*>(self);
    if (!host->booted_) return EM_FALSE;
    // The focus change comes first, so files the game writes in response are already there when
    // the folder is looked at below.
    host->engine_.SetFocus(!e->hidden);
    // The page may be closing: what the game saved on losing focus goes to IndexedDB now.
    if (e->hidden && !host->SyncIfSaved()) orchard_sync_save_folder();
    return EM_FALSE;
}

std::string WebHost::SaveFolderStamp() const {
    std::string stamp;
    std::error_code ec;
    // With the error code, a missing folder gives an empty stamp instead of an exception. Only
    // direct entries are looked at, each as name:size:time; so that a new, removed, resized or
    // rewritten file changes the text.
    for (const auto& entry : std::filesystem::directory_iterator(options_.saveFolder, ec)) {
        std::error_code fileError;
        stamp += entry.path().filename().string();
        stamp += ':' + std::to_string(entry.file_size(fileError));
        stamp += ':' + std::to_string(static_cast<long long>(entry.last_write_time(fileError).time_since_epoch().count())) + ';';
    }
    return stamp;
}

bool WebHost::SyncIfSaved() {
    std::string stamp = SaveFolderStamp();
    if (stamp == saveStamp_) return false;
    // The stamp is stored before the write is known to succeed, so a failed write is not repeated
    // until a file changes again or the page is hidden.
    saveStamp_ = std::move(stamp);
    orchard_sync_save_folder();
    return true;
}
