/*
 * Turns a resource name into the contents of a file in the resources folder under the content
 * path, as text, raw bytes or a sound clip. The public loaders reach the disk through one shared
 * reader, which vets the name before it builds a path. A missing file gives an empty result, while
 * one that exists but cannot be opened or read throws. Nothing is cached, so a repeated call reads
 * the file again.
 */
#include "platform/content/Resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/app/Application.h"
#include "platform/log/Debug.h"

namespace platform {

namespace {

// Resource names are plain relative keys; anything that could climb out of resources/ is refused.
void CheckName(const std::string& name) {
    // Refuses "a/../b", "/a" and "C:a", and also "a..b", since two dots count anywhere in the
    // name. Subfolders such as "ui/title" pass.
    const bool bad = name.find("..") != std::string::npos || name.find('\\') != std::string::npos ||
                     name.find('\0') != std::string::npos || (!name.empty() && name.front() == '/') ||
                     (name.size() >= 2 && name[1] == ':');
    if (bad) throw std::invalid_argument("refused resource key \"" + name + "\": it must stay inside resources/");
}

std::optional<std::string> ReadResource(const std::string& name, const std::string& extension) {
    CheckName(name);
    const std::filesystem::path path =
        std::filesystem::path(Application::contentPath()) / "resources" / (name + extension);
    // With the error code overload a failed status check does not throw; it counts as a missing
    // file, as a directory does.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    // Binary mode keeps line endings untranslated, which the byte and sound loaders depend on.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open resource \"" + name + "\" at " + path.string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read resource \"" + name + "\" at " + path.string());
    return text;
}

}  // namespace

std::optional<std::string> Resources::LoadText(const std::string& name) { return ReadResource(name, ".txt"); }

std::optional<std::vector<uint8_t>> Resources::LoadBytes(const std::string& name, const std::string& extension) {
    if (extension.find('/') != std::string::npos || extension.find('\\') != std::string::npos)
        throw std::invalid_argument("refused resource extension \"" + extension + "\"");
    std::optional<std::string> bytes = ReadResource(name, extension);
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

std::shared_ptr<const AudioClip> Resources::LoadSound(const std::string& name) {
    std::optional<std::vector<uint8_t>> bytes = LoadBytes(name, ".wav");
    if (!bytes) return nullptr;
    // Only parsing is guarded: a refused name or a failed read in LoadBytes still throws to the
    // caller.
    try {
        return std::make_shared<const AudioClip>(AudioClip::ParseWav(*bytes, name + ".wav"));
    } catch (const std::runtime_error& e) {
        // A sound is never worth stopping the game for: a clip without samples plays silence.
        Debug::LogWarning(Application::contentPath() + "/resources/" + name + ".wav cannot be read (" + e.what() +
                          "); it plays as silence");
        return std::make_shared<const AudioClip>();
    }
}

}  // namespace platform
