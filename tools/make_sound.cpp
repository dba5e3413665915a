// Writes the game's sounds, all synthesised here (no recorded files), as 16-bit mono WAV:
// the slice sound "sound" and the effect set "sfx_<name>" that content/resources/Sounds.json names.
// Every sound is scaled to its own peak below full scale, so one play never clips; the mixer keeps
// overlapping plays in range. The cuts' bright swish needs 22.05 kHz; every other sound has
// nothing above 4 kHz and is made at 11.025 kHz, half the bytes for the browser to download.
//
// usage: make_sound [OUT_DIR]   (default content/resources, run from the repository root)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace {

constexpr int kFullRate = 22050;
constexpr int kLowRate = 11025;
/// The rate of the sound being made; the filters, oscillators and Render read it.
int sampleRate = kFullRate;
constexpr float kPi = 3.14159265f;

/// Deterministic white noise in [-1, 1] (xorshift32), so the committed files are reproducible.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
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
        float w = 2.0f * kPi * std::min(centreHz, 0.45f * sampleRate) / sampleRate;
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

/// One-pole low-pass, for softening noise into thuds and splats.
struct LowPass {
    float y = 0;
    float Process(float x, float cutoffHz) {
        float a = 1.0f - std::exp(-2.0f * kPi * cutoffHz / sampleRate);
        y += a * (x - y);
        return y;
    }
};

/// A sine oscillator whose frequency may glide; keeps its phase continuous.
struct Osc {
    float phase = 0;
    float Sine(float hz) {
        phase += 2.0f * kPi * hz / sampleRate;
        if (phase > 2.0f * kPi) phase -= 2.0f * kPi;
        return std::sin(phase);
    }
    /// A soft triangle-like tone: the sine plus a little of its third harmonic.
    float Soft(float hz) {
        float s = Sine(hz);
        return s - 0.12f * std::sin(3.0f * phase);
    }
};

float Attack(float t, float seconds) { return t < seconds ? std::sin(0.5f * kPi * t / seconds) : 1.0f; }
float Decay(float t, float start, float seconds) { return std::exp(-std::max(0.0f, t - start) / seconds); }
/// Fades the last 20 ms so every sound ends exactly at silence.
float Tail(float t, float duration) { return std::clamp((duration - t) / 0.02f, 0.0f, 1.0f); }

using Synth = std::function<float(float t)>;

std::vector<float> Render(float duration, const Synth& synth) {
    std::vector<float> out(static_cast<size_t>(duration * sampleRate));
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / sampleRate;
        out[i] = synth(t) * Tail(t, duration);
    }
    return out;
}

/// A blade tearing the air and then through wet flesh: a falling band of noise and a short squelch.
/// Variants differ in pitch and noise so repeated cuts do not sound alike.
std::vector<float> Cut(uint32_t seed, float pitch) {
    Noise noise(seed);
    BandPass wide, narrow;
    LowPass body;
    Osc squelch;
    const float duration = 0.32f;
    return Render(duration, [=](float t) mutable {
        float progress = std::min(1.0f, t / 0.25f);
        float centre = 4800.0f * pitch * std::pow(900.0f / 4800.0f, progress);
        float x = noise.Next();
        float swish = wide.Process(x, centre, 0.9f) * 0.6f + narrow.Process(x, centre * 1.15f, 4.0f) * 0.8f;
        swish *= Attack(t, 0.012f) * Decay(t, 0.012f, 0.055f);
        float wet = body.Process(x, 900.0f) * 2.2f * Decay(t, 0.04f, 0.05f) * (t > 0.03f ? 1.0f : 0.0f);
        float pop = squelch.Sine(420.0f * pitch * std::exp(-t * 9.0f)) * 0.35f * Decay(t, 0.035f, 0.04f) *
                    (t > 0.03f ? 1.0f : 0.0f);
        return swish + wet + pop;
    });
}

/// A soft whoosh whose band rises: fruit leaving a hand.
std::vector<float> Throw() {
    Noise noise(0x1234567u);
    BandPass band;
    const float duration = 0.35f;
    return Render(duration, [=](float t) mutable {
        float centre = 500.0f * std::pow(4.0f, t / duration);
        float env = std::sin(kPi * std::min(1.0f, t / duration));
        return band.Process(noise.Next(), centre, 1.4f) * env * env;
    });
}

/// A deep thump with a click on top: the sword striking the big gift.
std::vector<float> GiftHit() {
    Noise noise(0xBEEF01u);
    LowPass click;
    Osc body;
    const float duration = 0.3f;
    return Render(duration, [=](float t) mutable {
        float thump = body.Sine(160.0f * std::exp(-t * 7.0f) + 55.0f) * Decay(t, 0.0f, 0.08f);
        float snap = click.Process(noise.Next(), 2500.0f) * Decay(t, 0.0f, 0.012f) * 1.5f;
        return (thump + snap) * Attack(t, 0.003f);
    });
}

/// The gift bursting: a boom, a spray of noise and a few bright chimes for the coins it gives.
std::vector<float> GiftBurst() {
    Noise noise(0xB00Bu);
    LowPass spray;
    Osc boom, chime1, chime2, chime3;
    const float duration = 1.1f;
    return Render(duration, [=](float t) mutable {
        float low = boom.Sine(90.0f * std::exp(-t * 2.5f) + 35.0f) * Decay(t, 0.0f, 0.25f);
        float hiss = spray.Process(noise.Next(), 3000.0f * std::exp(-t * 2.0f) + 300.0f) * Decay(t, 0.0f, 0.18f) * 1.6f;
        float sparkle = 0.0f;
        if (t > 0.15f) sparkle += chime1.Sine(1568.0f) * Decay(t, 0.15f, 0.18f);
        if (t > 0.27f) sparkle += chime2.Sine(2093.0f) * Decay(t, 0.27f, 0.18f);
        if (t > 0.39f) sparkle += chime3.Sine(2637.0f) * Decay(t, 0.39f, 0.25f);
        return (low + hiss) * Attack(t, 0.004f) + sparkle * 0.25f;
    });
}

/// Notes started one after another, `step` seconds apart; `voice` gives note i's sample `local`
/// seconds after it started, from that note's own oscillator.
using Voice = std::function<float(size_t i, float local, Osc& osc)>;

std::vector<float> Sequence(size_t count, float step, float duration, const Voice& voice) {
    std::vector<Osc> oscs(count);
    return Render(duration, [=](float t) mutable {
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            float start = step * static_cast<float>(i);
            if (t < start) continue;
            sum += voice(i, t - start, oscs[i]);
        }
        return sum;
    });
}

/// Notes played one after another, each a soft tone with a bell-like decay.
std::vector<float> Melody(const std::vector<float>& notesHz, float step, float ring, float duration) {
    return Sequence(notesHz.size(), step, duration, [=](size_t i, float local, Osc& osc) {
        float tone = osc.Soft(notesHz[i]) + 0.3f * std::sin(2.0f * osc.phase);
        return tone * Attack(local, 0.008f) * Decay(local, 0.0f, ring);
    });
}

/// A falling minor line with a slight wobble: the run is over.
std::vector<float> Lose() {
    const std::vector<float> notes{392.0f, 311.1f, 261.6f, 196.0f};
    return Sequence(notes.size(), 0.16f, 1.1f, [=](size_t i, float local, Osc& osc) {
        float wobble = 1.0f + 0.012f * std::sin(2.0f * kPi * 5.0f * local);
        float ring = i + 1 == notes.size() ? 0.35f : 0.16f;
        return osc.Soft(notes[i] * wobble) * Attack(local, 0.02f) * Decay(local, 0.0f, ring);
    });
}

/// A short two-tone ping: one coin counted.
std::vector<float> Coin() {
    Osc a, b;
    const float duration = 0.16f;
    return Render(duration, [=](float t) mutable {
        float tone = t < 0.045f ? a.Sine(1976.0f) : b.Sine(2637.0f);
        return tone * Attack(t, 0.002f) * Decay(t, 0.0f, 0.06f);
    });
}

/// A soft pop: a button pressed.
std::vector<float> Button() {
    Osc pop;
    Noise noise(0xC11Cu);
    LowPass soft;
    const float duration = 0.08f;
    return Render(duration, [=](float t) mutable {
        float body = pop.Sine(700.0f * std::exp(-t * 30.0f) + 250.0f) * Decay(t, 0.0f, 0.02f);
        float tick = soft.Process(noise.Next(), 4000.0f) * Decay(t, 0.0f, 0.004f);
        return body + tick;
    });
}

/// Time slowing down: a deep whoosh whose band and a low hum both fall.
std::vector<float> SlowStart() {
    Noise noise(0x51035u);
    BandPass band;
    Osc hum;
    const float duration = 0.7f;
    return Render(duration, [=](float t) mutable {
        float centre = 1400.0f * std::pow(160.0f / 1400.0f, t / duration);
        float env = Attack(t, 0.05f) * Decay(t, 0.1f, 0.25f);
        float whoosh = band.Process(noise.Next(), centre, 1.2f) * 1.4f;
        float low = hum.Sine(110.0f * std::pow(0.5f, t / duration)) * 0.5f;
        return (whoosh + low) * env;
    });
}

struct Sound {
    std::string name;
    std::function<std::vector<float>()> make;
    float peakDb;  ///< Loudness of the sound relative to full scale; the cut is the loudest.
    int rate = kLowRate;
};

bool Write(const std::string& dir, const Sound& sound) {
    sampleRate = sound.rate;
    const std::vector<float> signal = sound.make();
    float peak = 0.0f;
    for (float s : signal) peak = std::max(peak, std::fabs(s));
    if (peak <= 0.0f) peak = 1.0f;
    const float target = std::pow(10.0f, sound.peakDb / 20.0f);
    std::vector<int16_t> samples(signal.size());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(signal[i] / peak * target * 32767.0f));
    platform::AudioClip clip = platform::AudioClip::FromSamples(std::move(samples), 1, sampleRate, sound.name);
    std::string path = dir + "/" + sound.name + ".wav";
    if (!clip.SaveWav(path)) {
        std::fprintf(stderr, "make_sound: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("make_sound: wrote %s (%.3f s, peak %.1f dBFS)\n", path.c_str(), clip.length(),
                20.0 * std::log10(clip.Peak()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "content/resources";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<Sound> sounds{
        {"sound", [] { return Cut(0x9E3779B9u, 1.0f); }, -3.0f, kFullRate},
        {"sfx_cut_1", [] { return Cut(0x2545F491u, 0.92f); }, -3.0f, kFullRate},
        {"sfx_cut_2", [] { return Cut(0x6C8E9CF5u, 1.08f); }, -3.0f, kFullRate},
        {"sfx_throw", Throw, -9.0f},
        {"sfx_gift_hit", GiftHit, -4.0f},
        {"sfx_gift_burst", GiftBurst, -3.0f},
        {"sfx_win", [] { return Melody({523.3f, 659.3f, 784.0f, 1046.5f}, 0.11f, 0.28f, 1.0f); }, -6.0f},
        {"sfx_lose", Lose, -6.0f},
        {"sfx_coin", Coin, -12.0f},
        {"sfx_button", Button, -9.0f},
        {"sfx_slow", SlowStart, -7.0f},
    };
    bool ok = true;
    for (const Sound& sound : sounds) ok = Write(dir, sound) && ok;
    return ok ? 0 : 1;
}
