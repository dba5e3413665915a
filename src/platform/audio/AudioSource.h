#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

namespace platform {

/// Plays sounds from its object through the engine's audio system.
class AudioSource final : public Component {
    PLATFORM_COMPONENT(AudioSource)

public:
    /// Loudness of this source (0..1).
    float volume = 1.0f;

    /// Plays the clip once at volumeScale × volume and `pitch` (1: as recorded), overlapping any
    /// earlier plays.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f, float pitch = 1.0f);
};

}  // namespace platform
