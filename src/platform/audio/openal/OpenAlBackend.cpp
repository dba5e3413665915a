/*
 * Plays clips through a fixed pool of OpenAL sources, each serving as one voice. Create opens the
 * default device and makes up to kVoices of them. Play uploads a clip's samples the first time it
 * meets the clip's id, picks a voice and starts it. OpenAL calls act on the current context, so
 * the public methods make this backend's context current before touching voices. When no device
 * can be used, CreateAudioBackend falls back to the silent backend.
 */
#include "platform/audio/openal/OpenAlBackend.h"

#include <algorithm>

#include "platform/audio/NullAudioBackend.h"
#include "platform/log/Debug.h"

namespace platform {

std::unique_ptr<OpenAlBackend> OpenAlBackend::Create() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // From here the backend owns the device and context, so the later return of null releases both
    // through the destructor.
    std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
    backend->device_ = device;
    backend->context_ = context;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    backend->deviceName_ = name ? name : "default";
    // Clears any earlier error, so the check in the loop sees only what alGenSources reports.
    alGetError();
    for (int i = 0; i < kVoices; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // The device may offer fewer sources than kVoices; the ones made so far are kept.
        if (alGetError() != AL_NO_ERROR) break;
        // Voices are not placed in space: every one-shot sounds at the listener.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        backend->sources_.push_back(source);
        backend->startedAt_.push_back(0);
    }
    if (backend->sources_.empty()) return nullptr;
    Debug::Log("audio: OpenAL on " + backend->deviceName_ + ", " + std::to_string(backend->sources_.size()) + " voices");
    return backend;
}

OpenAlBackend::~OpenAlBackend() {
    MakeCurrent();
    for (ALuint s : sources_) alSourceStop(s);
    if (!sources_.empty()) alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    // Buffers go after the sources, because OpenAL refuses to delete a buffer still attached to
    // one.
    for (auto& [id, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenAlBackend::MakeCurrent() const {
    // Only one context is current per process; a second backend (tests) must not steal it.
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

ALuint OpenAlBackend::BufferFor(const AudioClip& clip) {
    // Copies of a clip share its id and so its buffer, which stays loaded until the backend is
    // destroyed.
    auto it = buffers_.find(clip.id());
    if (it != buffers_.end()) return it->second;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, clip.samples().data(), static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)),
                 clip.sampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        // Play shares this flag, so a backend logs at most one warning for failed uploads and
        // failed plays together.
        if (!errorLogged_) Debug::LogWarning("audio: cannot load " + clip.name() + " into OpenAL");
        errorLogged_ = true;
        return 0;
    }
    buffers_.emplace(clip.id(), buffer);
    return buffer;
}

void OpenAlBackend::Play(const AudioClip& clip, float volume, float pitch) {
    if (clip.frameCount() == 0 || volume <= 0.0f) return;
    MakeCurrent();
    alGetError();
    ALuint buffer = BufferFor(clip);
    if (buffer == 0) return;
    size_t voice = 0;
    bool found = false;
    for (size_t i = 0; i < sources_.size() && !found; ++i) {
        ALint state = AL_STOPPED;
        alGetSourcei(sources_[i], AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED) {
            voice = i;
            found = true;
        }
    }
    // With every voice busy, the smallest start number marks the oldest: {7, 5, 6} picks index 1.
    if (!found) voice = static_cast<size_t>(std::min_element(startedAt_.begin(), startedAt_.end()) - startedAt_.begin());
    ALuint source = sources_[voice];
    // OpenAL rejects a new buffer on a playing or paused source, so a reused voice must stop
    // first.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_GAIN, std::min(volume, 1.0f));
    alSourcef(source, AL_PITCH, std::clamp(pitch, 0.5f, 2.0f));
    alSourcePlay(source);
    startedAt_[voice] = ++plays_;
    if (alGetError() != AL_NO_ERROR && !errorLogged_) {
        errorLogged_ = true;
        Debug::LogWarning("audio: OpenAL could not play " + clip.name());
    }
}

void OpenAlBackend::SetMasterVolume(float volume) {
    MakeCurrent();
    // The listener's gain scales all voices, including those already sounding.
    alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenAlBackend::StopAll() {
    MakeCurrent();
    for (ALuint s : sources_) alSourceStop(s);
}

int OpenAlBackend::ActiveVoices() const {
    MakeCurrent();
    int n = 0;
    for (ALuint s : sources_) {
        ALint state = AL_STOPPED;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        // Paused voices are not counted here, though Play treats them as busy.
        n += state == AL_PLAYING ? 1 : 0;
    }
    return n;
}

std::unique_ptr<AudioBackend> CreateOpenAlBackend() { return OpenAlBackend::Create(); }

std::unique_ptr<AudioBackend> CreateAudioBackend() {
    if (auto openAl = OpenAlBackend::Create()) return openAl;
    Debug::Log("audio: no device, sound is off");
    return std::make_unique<NullAudioBackend>();
}

}  // namespace platform
