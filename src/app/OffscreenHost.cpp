/*
 * Draws the simulated game into an offscreen context and saves a picture of it. Start makes the
 * context, the renderer and the scene renderer in that order, each needing the one before, and
 * boots the scene last. Run calls Start, loops over the frames, then reads back and saves the last
 * drawing. With stats set each frame of the loop is drawn; otherwise the scene is drawn once,
 * after the loop.
 */
#include "app/OffscreenHost.h"

#include <cstdio>

#include "app/FrameStats.h"
#include "app/QuitSignal.h"
#include "app/StartupSplit.h"
#include "platform/content/ContentStore.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/Screen.h"
#include "platform/slicing/SliceWorkers.h"

OffscreenHost::OffscreenHost(platform::Engine& engine, int width, int height, std::function<void()> bootScene)
    : engine_(engine), width_(width), height_(height), bootScene_(std::move(bootScene)) {}

OffscreenHost::~OffscreenHost() {
    // The scene renderer was built on renderer_, so it goes first. GL deletes act on the current
    // context, which is why this host's own is made current before renderer_ goes.
    scene_.reset();
    if (context_) context_->MakeCurrent();
    renderer_.reset();  // GL objects go before their context
    context_.reset();
}

bool OffscreenHost::Start(std::string* error) {
    using Phase = StartupSplit::Phase;
    // Each lap comes after the work it names: Context once the context exists, Shaders once the
    // renderer does.
    auto lap = [this](Phase phase) {
        if (startup_) startup_->Lap(phase);
    };
    lap(Phase::Game);
    std::string why;
    context_ = platform::OffscreenContext::Create(width_, height_, 4, &why);
    if (!context_) {
        if (error) *error = why;
        return false;
    }
    lap(Phase::Context);
    renderer_ = platform::GlRenderer::Create(&why);
    if (!renderer_) {
        // Dropping the context too makes ReadPixels return false after a failed Start, since it
        // tests only context_ before using the renderer.
        context_.reset();
        if (error) *error = why;
        return false;
    }
    // FinishStartup subtracts this, which leaves the program time added by the boot and the first
    // drawing.
    programSecondsAtStart_ = renderer_->ProgramSeconds();
    lap(Phase::Shaders);
    engine_.SetClockMode(platform::Engine::ClockMode::Simulated);
    // As in headless runs: loads and cuts finish in the next frame, so a screenshot after N frames
    // shows the same picture on every run and every machine.
    engine_.GetSystem<platform::ContentStore>().SetWorkerThreads(false);
    engine_.GetSystem<platform::SliceWorkers>().SetWorkerThreads(false);
    platform::Screen::SetSize(width_, height_);
    scene_ = std::make_unique<platform::SceneRenderer>(engine_, *renderer_);
    platform::ContentStore& content = engine_.GetSystem<platform::ContentStore>();
    const double decodedBefore = content.decodeSeconds();
    if (bootScene_) bootScene_();
    if (startup_) startup_->BootDone(content.decodeSeconds() - decodedBefore);
    return true;
}

void OffscreenHost::FinishStartup() {
    if (startup_) startup_->FirstFrameDone(renderer_->ProgramSeconds() - programSecondsAtStart_);
}

void OffscreenHost::Step(int count) {
    for (int i = 0; i < count; ++i) engine_.Frame();
}

void OffscreenHost::Render() {
    // scene_ is made only after the context and the renderer, so this one test covers all three.
    if (!scene_) return;
    context_->MakeCurrent();
    scene_->Render(width_, height_);
}

bool OffscreenHost::ReadPixels(std::vector<uint8_t>& rgba) {
    if (!context_) return false;
    context_->MakeCurrent();
    return renderer_->ReadPixels(rgba);
}

bool OffscreenHost::SavePng(const std::string& path) {
    std::vector<uint8_t> rgba;
    return ReadPixels(rgba) && platform::Picture::SavePng(path, width_, height_, rgba);
}

int OffscreenHost::lastDrawCalls() const { return renderer_ ? renderer_->LastDrawCalls() : 0; }

int OffscreenHost::lastTextureUploads() const { return renderer_ ? renderer_->LastStats().textureUploads : 0; }

// Run asks `ready` once after each frame, and does not take the picture if it never says true.
void OffscreenHost::ShootWhen(std::function<bool()> ready, std::string what) {
    shootWhen_ = std::move(ready);
    moment_ = std::move(what);
}

int OffscreenHost::Run(const std::string& path, int frames) {
    std::string error;
    if (!Start(&error)) {
        std::fprintf(stderr, "orchard: cannot render offscreen: %s\n", error.c_str());
        return 1;
    }
    int run = 0;
    bool drawn = false;
    bool moment = false;
    // With 0 frames the loop is skipped, and the booted scene is still drawn and saved unless a
    // moment is awaited.
    while (run < frames && !QuitSignal::Raised() && !engine_.quitRequested()) {
        ++run;
        if (!stats_) {
            engine_.Frame();
        } else {
            stats_->BeginFrame();
            engine_.Frame();
            if (startup_ && run == 1) startup_->Lap(StartupSplit::Phase::Game);
            Render();
            stats_->EndFrame(lastDrawCalls(), lastTextureUploads());
            if (!drawn && startup_) {
                renderer_->Finish();
                FinishStartup();
            }
            // Outside the frames timed and the start-up measured.
            if (!drawn) renderer_->BuildAllPrograms();
            drawn = true;
        }
        // Tested after the frame has run, and after its drawing when stats are on, so the picture
        // shows this same frame.
        if (shootWhen_ && shootWhen_()) {
            moment = true;
            break;
        }
    }
    // Also reached when a quit request ends the loop early; the line then names the frames really
    // run, not the number asked for.
    if (shootWhen_ && !moment) {
        engine_.Quit();
        std::fprintf(stderr, "orchard: %s did not come within %d frames\n", moment_.c_str(), run);
        return 1;
    }
    std::vector<uint8_t> rgba;
    // Nothing is drawn yet when stats are off, or when the loop ran no frame.
    if (!drawn) {
        if (startup_) startup_->Lap(StartupSplit::Phase::Game);
        Render();
    }
    // The pixels are read back before the start-up split is closed, and the PNG is written after
    // it, so the file's cost stays out of the figure.
    bool saved = ReadPixels(rgba);
    FinishStartup();
    saved = saved && platform::Picture::SavePng(path, width_, height_, rgba);
    engine_.Quit();
    if (!saved) {
        std::fprintf(stderr, "orchard: cannot write the screenshot %s\n", path.c_str());
        return 1;
    }
    std::printf("orchard: wrote %s (%dx%d, %d frames, %d draw calls)\n", path.c_str(), width_, height_, run,
                lastDrawCalls());
    return 0;
}
