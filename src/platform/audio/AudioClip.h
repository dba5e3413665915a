#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// A sound held in memory as signed 16-bit samples, channels interleaved. Clips do not change
/// after they are made; every clip made by a factory gets its own id, which copies share, so
/// audio backends can cache their upload of it.
class AudioClip {
public:
    AudioClip() = default;

    /// Reads a RIFF/WAVE file with PCM samples (8 or 16 bits, mono or stereo, any rate);
    /// throws std::runtime_error naming the file on any problem.
    static AudioClip LoadWav(const std::string& path);
    /// Parses WAV bytes held in memory; errors name `name`.
    static AudioClip ParseWav(const std::vector<uint8_t>& bytes, const std::string& name);
    /// A clip from interleaved samples; throws std::invalid_argument for a channel count other
    /// than 1 or 2, a rate that is not positive, or a sample count that is not whole frames.
    static AudioClip FromSamples(std::vector<int16_t> samples, int channels, int sampleRate, std::string name);

    /// The clip as a 16-bit PCM WAV file.
    std::vector<uint8_t> EncodeWav() const;
    /// Writes EncodeWav() to a file; false when it cannot be written.
    bool SaveWav(const std::string& path) const;

    /// File or name the clip came from.
    const std::string& name() const { return name_; }
    /// 1 (mono) or 2 (stereo); 0 for an empty clip.
    int channels() const { return channels_; }
    /// Frames per second.
    int sampleRate() const { return sampleRate_; }
    /// Samples per channel.
    size_t frameCount() const { return channels_ > 0 ? samples_.size() / channels_ : 0; }
    /// Duration in seconds.
    float length() const { return sampleRate_ > 0 ? static_cast<float>(frameCount()) / sampleRate_ : 0.0f; }
    /// Interleaved samples.
    const std::vector<int16_t>& samples() const { return samples_; }
    /// Largest absolute sample as a fraction of full scale (0..1).
    float Peak() const;
    /// Identity of the clip's data for caches; 0 for an empty clip.
    uint64_t id() const { return id_; }

private:
    std::string name_;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::vector<int16_t> samples_;
    uint64_t id_ = 0;
};

}  // namespace platform
