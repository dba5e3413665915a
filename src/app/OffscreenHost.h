#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"

class FrameStats;
class StartupSplit;

namespace platform {
class GlRenderer;
class OffscreenContext;
class SceneRenderer;
}  // namespace platform

/// Runs the game with no display and draws it into an offscreen framebuffer (EGL): the
/// `--screenshot` command and the image tests. The clock is simulated (1/60 s a frame by
/// default), so the same frame count gives the same picture.
///
/// Frames only simulate; the scene is drawn on request (Render, or at the end of Run), so a
/// screenshot after 120 frames costs one drawing.
class OffscreenHost {
public:
    /// A host for `engine` drawing `width` x `height` pixels; `bootScene` builds the scene
    /// (after the screen size is set, before the first frame).
    OffscreenHost(platform::Engine& engine, int width, int height, std::function<void()> bootScene);
    ~OffscreenHost();
    OffscreenHost(const OffscreenHost&) = delete;
    OffscreenHost& operator=(const OffscreenHost&) = delete;

    /// Makes the context and renderer and boots the scene; false with a one-line reason in
    /// `error` when no EGL context can be made. Call once before the rest.
    bool Start(std::string* error = nullptr);
    /// Runs `count` frames without drawing.
    void Step(int count);
    /// Draws the scene as it is now.
    void Render();
    /// The last drawing as RGBA8, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgba);
    /// Writes the last drawing as a PNG; false when it cannot be written.
    bool SavePng(const std::string& path);
    /// Draw calls of the last drawing.
    int lastDrawCalls() const;
    /// Pictures uploaded to the GPU by the last drawing.
    int lastTextureUploads() const;
    /// Draws and times every frame of Run into `stats` (null: frames only simulate).
    void SetStats(FrameStats* stats) { stats_ = stats; }
    /// Makes Run take its picture at the end of the first frame for which `ready` says true,
    /// instead of after all its frames; `what` names the moment for the error line when it never
    /// comes.
    void ShootWhen(std::function<bool()> ready, std::string what);
    /// Laps `startup` at each step of Start and Run up to the first drawing read back (null: none).
    void SetStartup(StartupSplit* startup) { startup_ = startup; }
    int width() const { return width_; }
    int height() const { return height_; }

    /// The whole `--screenshot` run: Start, `frames` frames (fewer when the game or a signal asks
    /// to quit, or the moment of ShootWhen comes), draw, save to `path`, quit hooks.
    /// Returns the exit code: 0, or 1 after one line on stderr when the context cannot be made,
    /// the moment did not come within `frames` frames or the file cannot be written.
    int Run(const std::string& path, int frames);

private:
    // Ends the start-up split once the first drawing is done.
    void FinishStartup();

    platform::Engine& engine_;
    int width_;
    int height_;
    std::function<void()> bootScene_;
    std::unique_ptr<platform::OffscreenContext> context_;
    std::unique_ptr<platform::GlRenderer> renderer_;
    std::unique_ptr<platform::SceneRenderer> scene_;
    FrameStats* stats_ = nullptr;
    std::function<bool()> shootWhen_;
    std::string moment_;
    StartupSplit* startup_ = nullptr;
    double programSecondsAtStart_ = 0.0;
};
