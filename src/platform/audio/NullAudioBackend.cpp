/*
 * Counts plays and remembers the last clip's name, without sound.
 */
#include "platform/audio/NullAudioBackend.h"

namespace platform {

void NullAudioBackend::Play(const AudioClip& clip, float, float) {
    ++plays_;
    lastClip_ = clip.name();
}

}  // namespace platform
