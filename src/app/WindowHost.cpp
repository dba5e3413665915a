/*
 * Runs the game in a desktop window: Run opens the window, makes the renderer, boots the scene and
 * loops until a frame limit, a closed window, a signal or the game itself ends it. Startup and
 * frame statistics are optional, and each is used only when its pointer is set. Everything Run
 * creates depends on the GL context, so the order of set-up and teardown matters.
 */
#include "app/WindowHost.h"

#include <cstdio>
#include <memory>

#include "app/FrameStats.h"
#include "app/FrameStep.h"
#include "app/QuitSignal.h"
#include "app/StartupSplit.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/openal/OpenAlBackend.h"
#include "platform/content/ContentStore.h"
#include "platform/log/Debug.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/WindowContext.h"
#include "platform/scene/Screen.h"

WindowHost::WindowHost(platform::Engine& engine, std::function<void()> bootScene)
    : engine_(engine), bootScene_(std::move(bootScene)) {}

int WindowHost::Run(const Options& options) {
    using Phase = StartupSplit::Phase;
    auto lap = [this](Phase phase) {
        if (startup_) startup_->Lap(phase);
    };
    // Charges the time since the previous lap to the game, so that the Context lap below covers
    // only the opening of the window.
    lap(Phase::Game);
    framesRun_ = 0;
    platform::WindowContext::Options windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.vsync = options.vsync;
    windowOptions.title = platform::Application::name();
    std::string error;
    std::unique_ptr<platform::WindowContext> window = platform::WindowContext::Create(windowOptions, &error);
    if (!window) {
        std::fprintf(stderr, "orchard: cannot open a window: %s; run with --headless (or --screenshot FILE.png)\n",
                     error.c_str());
        return 1;
    }
    lap(Phase::Context);
    std::unique_ptr<platform::GlRenderer> renderer = platform::GlRenderer::Create(&error);
    if (!renderer) {
        std::fprintf(stderr, "orchard: cannot draw in the window: %s; run with --headless\n", error.c_str());
        return 1;
    }
    // Programs built by Create are already in the Shaders lap. Subtracting this base later moves
    // only those the first frame built: 40 ms here and 65 ms after that frame give 25 ms.
    const double programSecondsAtStart = renderer->ProgramSeconds();
    lap(Phase::Shaders);

    engine_.SetClockMode(platform::Engine::ClockMode::Steady);
    engine_.GetSystem<platform::AudioSystem>().SetBackend(platform::CreateAudioBackend());
    // Set before the boot, so the scene is built for the real framebuffer size.
    platform::Screen::SetSize(window->framebufferWidth(), window->framebufferHeight());
    window->SetFocusCallback([this](bool focused) { engine_.SetFocus(focused); });
    {
        // The inner scope ends the step's life before the renderer it refers to is reset.
        FrameStep step(engine_, *renderer);
        platform::ContentStore& content = engine_.GetSystem<platform::ContentStore>();
        // Decoding may have happened before this point, so only the difference across the boot is
        // moved from game to content.
        const double decodedBefore = content.decodeSeconds();
        if (bootScene_) bootScene_();
        if (startup_) startup_->BootDone(content.decodeSeconds() - decodedBefore);

        // A negative limit runs until something else stops the loop; 0 boots the scene but draws
        // no frame.
        while (options.frames < 0 || framesRun_ < options.frames) {
            window->PollEvents();
            // Checked right after polling, so a close request takes effect before another frame is
            // run.
            if (window->ShouldClose() || QuitSignal::Raised() || engine_.quitRequested()) break;
            for (const auto& e : window->TakePointerEvents()) {
                using Type = platform::WindowContext::PointerEvent::Type;
                const FrameStep::PointerChange change = e.type == Type::Down ? FrameStep::PointerChange::Down
                                                        : e.type == Type::Up ? FrameStep::PointerChange::Up
                                                                             : FrameStep::PointerChange::Move;
                step.Pointer(change, e.x, e.y);
            }
            if (stats_) stats_->BeginFrame();
            step.Step(window->framebufferWidth(), window->framebufferHeight());
            framesRun_ = step.frames();
            if (stats_) stats_->EndFrame(renderer->LastStats().drawCalls, renderer->LastStats().textureUploads);
            // The swap comes after EndFrame, so a wait for vsync does not count in the frame's
            // time.
            window->SwapBuffers();
            // The first frame is on screen.
            if (startup_) startup_->FirstFrameDone(renderer->ProgramSeconds() - programSecondsAtStart);
            // Outside the frames timed and the start-up measured.
            if (framesRun_ == 1) renderer->BuildAllPrograms();
        }
        // The engine quits while the window and the renderer still exist.
        engine_.Quit();
    }
    // No focus change may reach the engine once it has quit.
    window->SetFocusCallback(nullptr);
    renderer.reset();  // GL objects go before their context
    return 0;
}
