#include "app/HeadlessHost.h"

#include "app/QuitSignal.h"
#include "platform/content/ContentStore.h"

int HeadlessHost::Run(int frames) {
    engine_.SetClockMode(platform::Engine::ClockMode::Simulated);
    // The simulated clock runs frames as fast as the machine allows, so a file read on a worker
    // would finish in a frame that depends on the machine. Reading on the main thread in the next
    // frame keeps every headless run the same.
    engine_.GetSystem<platform::ContentStore>().SetWorkerThreads(false);
    if (bootScene_) bootScene_();
    for (int i = 0; frames < 0 || i < frames; ++i) {
        if (QuitSignal::Raised() || engine_.quitRequested()) break;
        engine_.Frame();
    }
    engine_.Quit();
    return 0;
}
