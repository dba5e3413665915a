// Writes the slice sound: a short swoosh of band-passed noise whose band sweeps downward,
// with a fast attack and an exponential decay, as 16-bit mono 44.1 kHz WAV peaking at -3 dBFS.
//
// usage: make_sound [OUT.wav]   (default content/resources/sound.wav, run from the repository root)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace {

constexpr int kRate = 44100;
constexpr float kDuration = 0.25f;
constexpr float kPi = 3.14159265f;
constexpr float kPeak = 0.7079f;  // -3 dBFS

/// Deterministic white noise in [-1, 1] (xorshift32), so the committed file is reproducible.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

/// Band-pass biquad (constant 0 dB peak gain) whose centre frequency may change per sample.
struct BandPass {
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float Process(float x, float centreHz, float q) {
        float w = 2.0f * kPi * centreHz / kRate;
        float alpha = std::sin(w) / (2.0f * q);
        float a0 = 1.0f + alpha;
        float b0 = alpha / a0, b2 = -alpha / a0;
        float a1 = -2.0f * std::cos(w) / a0, a2 = (1.0f - alpha) / a0;
        float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : "content/resources/sound.wav";
    const int frames = static_cast<int>(kDuration * kRate);
    Noise noise;
    BandPass wide, narrow;
    std::vector<float> signal(frames);
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / kRate;
        float progress = t / kDuration;
        // The band falls from a bright hiss to a low whoosh, like air torn by a passing blade.
        float centre = 4800.0f * std::pow(900.0f / 4800.0f, progress);
        float x = noise.Next();
        float y = wide.Process(x, centre, 0.9f) * 0.6f + narrow.Process(x, centre * 1.15f, 4.0f) * 0.8f;
        float attack = t < 0.012f ? std::sin(0.5f * kPi * t / 0.012f) : 1.0f;
        float decay = std::exp(-std::max(0.0f, t - 0.012f) / 0.055f);
        float tail = std::min(1.0f, (kDuration - t) / 0.02f);  // ends exactly at silence
        signal[i] = y * attack * decay * tail;
    }
    float peak = 0.0f;
    for (float s : signal) peak = std::max(peak, std::fabs(s));
    std::vector<int16_t> samples(frames);
    for (int i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>(std::lround(signal[i] / peak * kPeak * 32767.0f));

    platform::AudioClip clip = platform::AudioClip::FromSamples(std::move(samples), 1, kRate, "slice");
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(out).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!clip.SaveWav(out)) {
        std::fprintf(stderr, "make_sound: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("make_sound: wrote %s (%.3f s, peak %.1f dBFS)\n", out.c_str(), clip.length(),
                20.0 * std::log10(clip.Peak()));
    return 0;
}
