#include <emscripten/emscripten.h>

#include <string>

#include "app/AutoPlayer.h"
#include "app/GameBoot.h"
#include "app/WebHost.h"
#include "app/WebProbe.h"
#include "platform/app/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace {

// "?autoplay" in the page's address: the bot plays on, as with --autoplay.
bool AutoplayAsked() {
    return EM_ASM_INT({ return new URLSearchParams(location.search).has("autoplay") ? 1 : 0; }) != 0;
}

}  // namespace

// The page's entry: the content comes with the page (mounted at /content), the save folder
// lives in IndexedDB. main returns once the browser runs the loop; the engine and the host live
// as long as the page.
int main() {
    platform::Application::SetContentPath("/content");
    platform::Application::SetPersistentDataPath("/save");
    platform::Application::SetHeadless(false);
    auto* engine = new platform::Engine();
    const bool autoplay = AutoplayAsked();
    auto* host = new WebHost(*engine, [autoplay] {
        GameBoot::BuildStartScene();
        if (!autoplay) return;
        platform::GameObject* bot = platform::GameObject::Create("AutoPlayer");
        bot->SetDontDestroyOnLoad();
        bot->AddComponent<AutoPlayer>();
    });
    WebHost::Options options;
    options.saveFolder = platform::Application::persistentDataPath();
    return host->Start(options) ? 0 : 1;
}

// The browser test's view of the game (see WebProbe); the text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orchard_probe() {
    static std::string text;
    text = WebProbe::Json();
    return text.c_str();
}
