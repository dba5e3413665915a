/*
 * Converts between WAV bytes and clips of 16-bit samples held in memory. Loading reads the whole
 * file, walks its chunks, checks the format, brings the samples to 16 bits and ends in
 * FromSamples, which checks the shape and gives the clip its id. Saving writes a 44-byte header
 * followed by the samples. Parsing problems throw std::runtime_error, while bad arguments to
 * FromSamples throw std::invalid_argument.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Ids start at 1 because 0 marks an empty clip; the atomic counter keeps them distinct even when
// clips are made on several threads.
uint64_t NextClipId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
/// Writes little-endian fields into a buffer sized up front.
struct Writer {
    // Moves forward with each write and checks no bounds, so the buffer must already have room for
    // every field.
    uint8_t* p;
    void U16(uint16_t v) {
        *p++ = static_cast<uint8_t>(v & 0xFF);
        *p++ = static_cast<uint8_t>(v >> 8);
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
    }
    void Tag(const char* tag) {
        std::memcpy(p, tag, 4);
        p += 4;
    }
};

[[noreturn]] void Fail(const std::string& name, const std::string& what) {
    throw std::runtime_error("bad WAV file " + name + ": " + what);
}

}  // namespace

AudioClip AudioClip::LoadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open sound " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseWav(bytes, path);
}

AudioClip AudioClip::ParseWav(const std::vector<uint8_t>& bytes, const std::string& name) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        Fail(name, "not a RIFF/WAVE file");
    bool haveFormat = false;
    uint16_t channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        uint32_t size = ReadU32(chunk + 4);
        // The loop condition leaves at least 8 bytes after pos, so this subtraction cannot wrap
        // below zero.
        if (size > bytes.size() - pos - 8) Fail(name, std::string(reinterpret_cast<const char*>(chunk), 4) + " chunk runs past the end of the file");
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) Fail(name, "format chunk too short");
            uint16_t format = ReadU16(body);
            if (format == kFormatExtensible && size >= 40) format = ReadU16(body + 24);  // sub-format GUID starts with the tag
            if (format != kFormatPcm) Fail(name, "only PCM samples are supported (format " + std::to_string(format) + ")");
            channels = ReadU16(body + 2);
            rate = ReadU32(body + 4);
            blockAlign = ReadU16(body + 12);
            bits = ReadU16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Only remembers where the samples are; converting them after the loop lets the data
            // chunk come before the format chunk.
            data = body;
            dataSize = size;
        }
        // A 5-byte chunk at offset 12 puts the next one at 12 + 8 + 5 + 1 = 26.
        pos += 8 + static_cast<size_t>(size) + (size & 1);  // chunks are padded to an even size
    }
    if (!haveFormat) Fail(name, "no format chunk");
    if (!data) Fail(name, "no data chunk");
    if (channels != 1 && channels != 2) Fail(name, std::to_string(channels) + " channels (want 1 or 2)");
    if (bits != 8 && bits != 16) Fail(name, std::to_string(bits) + "-bit samples (want 8 or 16)");
    if (rate == 0 || rate > 384000) Fail(name, "sample rate " + std::to_string(rate));
    // For 16-bit stereo a block is 2 * 16 / 8 = 4 bytes.
    if (blockAlign != channels * bits / 8) Fail(name, "block size does not match channels and sample size");

    size_t count = dataSize / (bits / 8);
    // Drops a trailing partial frame, which FromSamples would reject: 7 stereo samples become 6.
    count -= count % channels;
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        // Shifting and scaling maps 8-bit 128 to 0, 0 to -32768 and 255 to 32512.
        if (bits == 8)
            samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);  // 8-bit WAV is unsigned
        else
            samples[i] = static_cast<int16_t>(ReadU16(data + i * 2));
    }
    return FromSamples(std::move(samples), channels, static_cast<int>(rate), name);
}

AudioClip AudioClip::FromSamples(std::vector<int16_t> samples, int channels, int sampleRate, std::string name) {
    if (channels != 1 && channels != 2) throw std::invalid_argument("sound " + name + ": channels must be 1 or 2");
    if (sampleRate <= 0) throw std::invalid_argument("sound " + name + ": sample rate must be positive");
    if (samples.size() % channels != 0) throw std::invalid_argument("sound " + name + ": samples are not whole frames");
    AudioClip clip;
    clip.name_ = std::move(name);
    clip.channels_ = channels;
    clip.sampleRate_ = sampleRate;
    clip.samples_ = std::move(samples);
    // Looks at the clip's own vector, since the parameter has been moved from by now.
    clip.id_ = clip.samples_.empty() ? 0 : NextClipId();
    return clip;
}

std::vector<uint8_t> AudioClip::EncodeWav() const {
    // A default-made clip has no channels or rate, so it is written as mono at 44100 with no
    // samples.
    int ch = channels_ > 0 ? channels_ : 1;
    int rate = sampleRate_ > 0 ? sampleRate_ : 44100;
    uint32_t dataBytes = static_cast<uint32_t>(samples_.size() * 2);
    std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
    Writer w{out.data()};
    w.Tag("RIFF");
    // Counts everything after this field: the 44 header bytes less the first 8, plus the samples.
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(kFormatPcm);
    w.U16(static_cast<uint16_t>(ch));
    w.U32(static_cast<uint32_t>(rate));
    w.U32(static_cast<uint32_t>(rate * ch * 2));
    w.U16(static_cast<uint16_t>(ch * 2));
    w.U16(16);
    w.Tag("data");
    w.U32(dataBytes);
    for (int16_t s : samples_) w.U16(static_cast<uint16_t>(s));
    return out;
}

bool AudioClip::SaveWav(const std::string& path) const {
    std::vector<uint8_t> bytes = EncodeWav();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

float AudioClip::Peak() const {
    int peak = 0;
    // Widening to int gives -32768 a positive magnitude, so the peak can reach exactly 1.0.
    for (int16_t s : samples_) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return static_cast<float>(peak) / 32768.0f;
}

}  // namespace platform
