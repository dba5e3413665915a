#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace platform {

/// Plays one-shots through OpenAL Soft on the default output device: a fixed pool of voices
/// (sources), one buffer per clip uploaded on its first play and kept for later plays.
class OpenAlBackend : public AudioBackend {
public:
    /// Number of voices that can sound at once.
    static constexpr int kVoices = 16;

    /// Opens the default device; null when there is none (or it cannot start).
    static std::unique_ptr<OpenAlBackend> Create();
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    /// Starts the clip on a free voice, or on the oldest one when all are sounding.
    void Play(const AudioClip& clip, float volume, float pitch) override;
    void SetMasterVolume(float volume) override;
    void StopAll() override;
    int ActiveVoices() const override;
    std::string Name() const override { return "openal"; }
    /// Name of the output device in use.
    const std::string& deviceName() const { return deviceName_; }
    /// Clips uploaded so far.
    size_t CachedClipCount() const { return buffers_.size(); }

private:
    OpenAlBackend() = default;
    void MakeCurrent() const;
    ALuint BufferFor(const AudioClip& clip);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::string deviceName_;
    std::vector<ALuint> sources_;
    std::vector<uint64_t> startedAt_;  // play counter when each voice last started
    uint64_t plays_ = 0;
    std::unordered_map<uint64_t, ALuint> buffers_;
    bool errorLogged_ = false;
};

/// The OpenAL backend, or null when no device opens.
std::unique_ptr<AudioBackend> CreateOpenAlBackend();

/// The OpenAL backend when a device opens; otherwise the null backend, announced with the
/// one log line "audio: no device, sound is off".
std::unique_ptr<AudioBackend> CreateAudioBackend();

}  // namespace platform
