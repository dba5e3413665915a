/*
 * Runs simulated frames without drawing them, building the boot scene before the first and running
 * the quit hooks after the last.
 */
#include "app/HeadlessHost.h"

#include "app/FrameStats.h"
#include "app/QuitSignal.h"
#include "app/StartupSplit.h"
#include "platform/content/ContentStore.h"
#include "platform/slicing/SliceWorkers.h"

int HeadlessHost::Run(int frames) {
    engine_.SetClockMode(platform::Engine::ClockMode::Simulated);
    // Background work lands on fixed frames, so a headless run replays exactly.
    platform::ContentStore::Current().SetWorkerThreads(false);
    platform::SliceWorkers::Current().SetWorkerThreads(false);
    using Phase = StartupSplit::Phase;
    if (startup_) startup_->Lap(Phase::Game);
    // The counter is read on both sides of the boot, so the difference is the decoding done during
    // the boot alone.
    const double decodedBefore = platform::ContentStore::Current().decodeSeconds();
    if (bootScene_) bootScene_();
    if (startup_) startup_->BootDone(platform::ContentStore::Current().decodeSeconds() - decodedBefore);
    // With 0 frames the scene is still booted and the quit hooks still run.
    for (int i = 0; frames < 0 || i < frames; ++i) {
        if (QuitSignal::Raised() || engine_.quitRequested()) break;
        if (stats_) stats_->BeginFrame();
        engine_.Frame();
        if (stats_) stats_->EndFrame(0, 0);
        if (startup_) startup_->Finish();
    }
    engine_.Quit();
    return 0;
}
