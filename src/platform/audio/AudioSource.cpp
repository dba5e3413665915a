#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/scene/Engine.h"

namespace platform {

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    Engine::Current().GetSystem<AudioSystem>().Play(clip, volume * volumeScale);
}

}  // namespace platform
