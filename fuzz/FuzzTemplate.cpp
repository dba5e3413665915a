// Template loader with the game's component registry: any text builds a template or fails with
// an error, and leaves no objects behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "platform/app/Application.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/TemplateLoader.h"
#include "platform/log/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

// Each input is built and torn down in the same engine, so one input must not change what the next
// one sees. The object count taken before the build is the baseline for the check at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The lambda runs on the first input only. The engine is never deleted and serves the whole
    // run.
    static platform::Engine* engine = [] {
        platform::Debug::SetEcho(false);
        platform::Application::SetHeadless(true);
        platform::Application::SetContentPath(ORCHARD_SOURCE_CONTENT_DIR);
        RegisterGameComponents(platform::ComponentRegistry::Instance());
        return new platform::Engine();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t before = engine->objectCount();
    try {
        platform::GameObject* root =
            platform::TemplateLoader::Build(platform::TemplateLoader::Parse(text, "fuzz.json"), "fuzz.json");
        platform::Object::DestroyImmediate(root);
    } catch (const std::exception&) {
    }
    // This is reached after a throw as well, so a build that gives up halfway must already have
    // removed what it made.
    if (engine->objectCount() != before) std::abort();
    platform::Debug::ClearCapture();
    return 0;
}
