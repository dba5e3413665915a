/*
 * Scales each one-shot by the source's own volume and passes it to the current engine's
 * AudioSystem.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/scene/Engine.h"

namespace platform {

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale, float pitch) {
    Engine::Current().GetSystem<AudioSystem>().Play(clip, volume * volumeScale, pitch);
}

}  // namespace platform
