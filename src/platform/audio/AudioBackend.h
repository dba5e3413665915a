#pragma once

#include <string>

#include "platform/audio/AudioClip.h"

namespace platform {

/// Plays sounds. One-shot plays overlap: each Play starts a new voice and leaves the ones
/// already sounding alone (up to the backend's voice count, after which the oldest is cut).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts the clip once at `volume` (0..1) and `pitch` (1 plays it as recorded; 1.1 a tenth
    /// higher and shorter).
    virtual void Play(const AudioClip& clip, float volume, float pitch) = 0;
    /// Volume applied to every voice (0..1).
    virtual void SetMasterVolume(float volume) = 0;
    /// Cuts every sounding voice.
    virtual void StopAll() = 0;
    /// Voices sounding right now.
    virtual int ActiveVoices() const = 0;
    /// Short name for logs ("openal", "null").
    virtual std::string Name() const = 0;
};

}  // namespace platform
