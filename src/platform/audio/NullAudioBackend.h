#pragma once

#include "platform/audio/AudioBackend.h"

namespace platform {

/// The backend of silent runs (headless, or no sound device): accepts every play and makes
/// no sound, counting plays so tests can see what would have been heard.
class NullAudioBackend : public AudioBackend {
public:
    void Play(const AudioClip& clip, float volume, float pitch) override;
    void SetMasterVolume(float volume) override { masterVolume_ = volume; }
    void StopAll() override {}
    int ActiveVoices() const override { return 0; }
    std::string Name() const override { return "null"; }
    /// Plays asked for so far.
    long long PlayCount() const { return plays_; }
    /// Name of the last clip played.
    const std::string& LastClipName() const { return lastClip_; }
    /// The volume last set by SetMasterVolume.
    float masterVolume() const { return masterVolume_; }

private:
    long long plays_ = 0;
    std::string lastClip_;
    float masterVolume_ = 1.0f;
};

}  // namespace platform
