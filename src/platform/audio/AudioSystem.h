#pragma once

#include <functional>
#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/scene/EngineSystem.h"

namespace platform {

/// The current engine's sound output. Silent (the null backend) until a host installs a real
/// backend, so headless runs and tests play through the same code without a device.
class AudioSystem : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;
    /// Replaces the backend (the window host installs OpenAL).
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    /// The backend in use.
    AudioBackend& backend() { return *backend_; }
    /// One-shots started so far (tests and the bot read it).
    int playCount() const { return playCount_; }
    /// Called with every clip as it starts (the bot reports sounds by name); empty to stop.
    void SetPlayListener(std::function<void(const AudioClip&)> listener) { listener_ = std::move(listener); }
    /// Plays a clip once, overlapping earlier plays, at `pitch` (1: as recorded).
    void Play(const AudioClip& clip, float volume, float pitch = 1.0f);

private:
    std::unique_ptr<AudioBackend> backend_;
    int playCount_ = 0;
    std::function<void(const AudioClip&)> listener_;
};

}  // namespace platform
