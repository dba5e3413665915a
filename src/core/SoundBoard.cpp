/*
 * Reads the table of effects, keeps their clips and plays them in turn with a varied pitch. Load
 * fills effects_ through Sound, whose cache loaded_ lets effects that name the same resource share
 * one clip. Play then steps through an effect's clips and draws the pitch from pitchState_.
 */
#include "core/SoundBoard.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/content/Resources.h"
#include "platform/log/Debug.h"

namespace {

// Effects played at their variants' own pitch: a tune or a tick would sound out of key.
bool KeepsPitch(const std::string& effect) { return effect == "win" || effect == "lose" || effect == "coin"; }

}  // namespace

void SoundBoard::Load() {
    // Both maps are emptied first, so a reload that fails leaves an empty board, not the old
    // sounds.
    effects_.clear();
    loaded_.clear();
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = platform::Resources::LoadBytes("Sounds", ".json");
    } catch (const std::exception& e) {
        platform::Debug::LogWarning(std::string("sounds: ") + e.what());
    }
    if (!bytes) return;
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // fails the is_object test below.
    nlohmann::json table = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!table.is_object()) {
        platform::Debug::LogWarning("sounds: Sounds.json is not a JSON object; the game plays without effects");
        return;
    }
    for (const auto& [effect, names] : table.items()) {
        if (!names.is_array()) continue;
        // The entry exists even if none of its clips load, so Has and Play also test for an empty
        // list.
        Effect& slot = effects_[effect];
        for (const auto& name : names) {
            if (!name.is_string()) continue;
            try {
                if (auto clip = Sound(name.get<std::string>())) {
                    slot.clips.push_back(std::move(clip));
                    continue;
                }
                platform::Debug::LogWarning("sounds: no sound \"" + name.get<std::string>() + "\" for \"" + effect + "\"");
            } catch (const std::exception& e) {
                platform::Debug::LogWarning("sounds: " + std::string(e.what()));
            }
        }
    }
}

std::shared_ptr<const platform::AudioClip> SoundBoard::Sound(const std::string& name) {
    auto it = loaded_.find(name);
    if (it != loaded_.end()) return it->second;
    std::shared_ptr<const platform::AudioClip> clip = platform::Resources::LoadSound(name);
    // Only clips that were found are kept; a missing name is looked up again on each call.
    if (clip) loaded_.emplace(name, clip);
    return clip;
}

bool SoundBoard::Has(const std::string& effect) const {
    auto it = effects_.find(effect);
    return it != effects_.end() && !it->second.clips.empty();
}

std::string SoundBoard::Play(const std::string& effect, platform::AudioSource& source, float volume) {
    auto it = effects_.find(effect);
    if (it == effects_.end() || it->second.clips.empty()) return {};
    Effect& e = it->second;
    // The modulo wraps the turn counter: with three clips the plays use 0, 1, 2, then 0 again.
    const platform::AudioClip& clip = *e.clips[e.next % e.clips.size()];
    e.next++;
    float pitch = 1.0f;
    if (!KeepsPitch(effect)) {
        // Unsigned arithmetic wraps at 32 bits, which this sequence relies on.
        pitchState_ = pitchState_ * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly, and the division brings them into
        // 0 up to but not including 1. A state of 0x80000000 gives 0.5 and so pitch 1.0; the range
        // is about 0.92 to 1.08.
        pitch = 0.92f + 0.16f * static_cast<float>(pitchState_ >> 8) / 16777216.0f;
    }
    source.PlayOneShot(clip, volume, pitch);
    return clip.name();
}
