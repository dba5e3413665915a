#include "app/HeadlessHost.h"

#include "app/FrameStats.h"
#include "app/QuitSignal.h"
#include "platform/content/ContentStore.h"
#include "platform/slicing/SliceWorkers.h"

int HeadlessHost::Run(int frames) {
    engine_.SetClockMode(platform::Engine::ClockMode::Simulated);
    // Background work lands on fixed frames, so a headless run replays exactly.
    platform::ContentStore::Current().SetWorkerThreads(false);
    platform::SliceWorkers::Current().SetWorkerThreads(false);
    if (bootScene_) bootScene_();
    for (int i = 0; frames < 0 || i < frames; ++i) {
        if (QuitSignal::Raised() || engine_.quitRequested()) break;
        if (stats_) stats_->BeginFrame();
        engine_.Frame();
        if (stats_) stats_->EndFrame(0, 0);
    }
    engine_.Quit();
    return 0;
}
