/*
 * Counts each play, forwards it to the one installed backend, then tells the listener.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/NullAudioBackend.h"

namespace platform {

AudioSystem::AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {}
AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Null is ignored, so Play can use backend_ without a check.
    if (backend) backend_ = std::move(backend);
}

void AudioSystem::Play(const AudioClip& clip, float volume, float pitch) {
    ++playCount_;
    backend_->Play(clip, volume, pitch);
    if (listener_) listener_(clip);
}

}  // namespace platform
