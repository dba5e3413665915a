// Content keys: a key is refused, or the file it names lies inside the assets folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/app/Application.h"
#include "platform/content/ContentStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser runs on the first input only, so the content root is set once, before
    // any key is resolved.
    static const bool ready = [] {
        platform::Application::SetContentPath("/fuzz/content");
        return true;
    }();
    (void)ready;
    const std::string key(reinterpret_cast<const char*>(data), size);
    try {
        platform::ContentStore::CheckKey(key);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    const std::string file = platform::ContentStore::TemplateFile(key);
    const std::string inside = std::filesystem::path(file).lexically_normal().string();
    // Normalising first folds "..", so "/fuzz/content/assets/../x" becomes "/fuzz/content/x" and
    // aborts. The trailing slash in the prefix also rejects a sibling such as "assets2".
    if (inside.rfind("/fuzz/content/assets/", 0) != 0) std::abort();
    return 0;
}
