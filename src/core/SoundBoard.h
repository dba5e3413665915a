#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

/// The game's sound effects by name ("cut", "throw", "gift_hit", "gift_burst", "win", "lose",
/// "coin", "button", "slow"), read from the resource "Sounds" (content/resources/Sounds.json:
/// each effect names a list of sound resources). The variants of an effect take turns, each
/// played a little higher or lower, so a run of cuts does not repeat one sound. The pitch comes
/// from a sequence of the board's own: the game's shared random generator is never drawn from,
/// so sounds change nothing about how a level plays.
class SoundBoard {
public:
    /// Reads the table and its clips. A missing table leaves the board empty; a clip that cannot
    /// be read plays as silence, with one warning naming it.
    void Load();
    /// Plays `effect` once through `source` at `volume`; an effect the board lacks does nothing.
    /// Returns the name of the clip started, or an empty string.
    std::string Play(const std::string& effect, platform::AudioSource& source, float volume = 1.0f);
    /// True when the board holds at least one clip for `effect`.
    bool Has(const std::string& effect) const;
    /// The sound resource `name`: the clip the table's loading read, or else read now and kept.
    /// Null when there is no such resource.
    std::shared_ptr<const platform::AudioClip> Sound(const std::string& name);

private:
    struct Effect {
        std::vector<std::shared_ptr<const platform::AudioClip>> clips;
        size_t next = 0;
    };
    std::map<std::string, Effect> effects_;
    std::map<std::string, std::shared_ptr<const platform::AudioClip>> loaded_;  // by resource name
    uint32_t pitchState_ = 0x2545F491u;
};
