#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {

/// The application's named built-in resources: text files under <contentPath>/resources/.
class Resources {
public:
    /// The text of resource `name`, read from <contentPath>/resources/<name>.txt; empty when there
    /// is no such file. Throws std::invalid_argument for a name that would leave the folder ("..",
    /// an absolute path, a backslash) and std::runtime_error when the file exists but cannot be read.
    static std::optional<std::string> LoadText(const std::string& name);
    /// The bytes of resource `name` stored with `extension` (".wav" for the sound), read from
    /// <contentPath>/resources/<name><extension>; empty when there is no such file. Refuses names
    /// and fails like LoadText.
    static std::optional<std::vector<uint8_t>> LoadBytes(const std::string& name, const std::string& extension);
    /// The sound resource `name`, read from <contentPath>/resources/<name>.wav; null when there is
    /// no such file. Same key rules as LoadText; a file that is not a valid WAV throws.
    static std::shared_ptr<const AudioClip> LoadSound(const std::string& name);
};

}  // namespace platform
