#include "app/HeadlessHost.h"

#include "app/QuitSignal.h"

int HeadlessHost::Run(int frames) {
    engine_.SetClockMode(platform::Engine::ClockMode::Simulated);
    if (bootScene_) bootScene_();
    for (int i = 0; frames < 0 || i < frames; ++i) {
        if (QuitSignal::Raised() || engine_.quitRequested()) break;
        engine_.Frame();
    }
    engine_.Quit();
    return 0;
}
