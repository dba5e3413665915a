/*
 * Checks reading, writing and refusing WAV files, then the sounds in the content folder.
 * WavBuilder assembles files by hand: Format and Chunk append chunks, and Finish puts the RIFF
 * header in front. That keeps the parser's tests independent of AudioClip's own writer, which the
 * round-trip test covers. The content tests measure length, peak level and how quietly a sound
 * ends.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"

using platform::AudioClip;

namespace {

/// Builds WAV files byte by byte, independent of AudioClip's own writer.
struct WavBuilder {
    // Holds the chunks without the file header, whose size field can be filled in only once they
    // are complete.
    std::vector<uint8_t> bytes;
    void Tag(const char* t) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(t[i]));
    }
    // Low byte first, as WAV requires; the cast drops the upper bits.
    void U16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The plain form has a 16-byte body. The extensible form has 40: those 16, a 2-byte size field
    // holding 22, and 22 more for valid bits (2), channel mask (4) and sub-format GUID (16). Its
    // main tag is 0xFFFE and the real one moves into the GUID.
    void Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, bool extensible = false) {
        Tag("fmt ");
        U32(extensible ? 40 : 16);
        U16(extensible ? 0xFFFE : tag);
        U16(channels);
        U32(rate);
        // Bytes per second, then bytes per sample frame: 22050 Hz mono with 16 bits gives 44100
        // and 2.
        U32(rate * channels * bits / 8);
        U16(static_cast<uint16_t>(channels * bits / 8));
        U16(bits);
        if (extensible) {
            U16(22);
            U16(bits);
            // Speaker mask: 3 is front left plus front right, 4 is front centre.
            U32(channels == 2 ? 3 : 4);
            U16(tag);  // sub-format GUID: the tag, then the fixed tail
            const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
            bytes.insert(bytes.end(), tail, tail + 14);
        }
    }
    // The size field holds the true length without the padding byte: three bytes are stored as
    // size 3 followed by four bytes. A reader that trusts the size alone would start the next
    // chunk one byte early.
    void Chunk(const char* tag, const std::vector<uint8_t>& body) {
        Tag(tag);
        U32(static_cast<uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        if (body.size() & 1) bytes.push_back(0);
    }
    // The RIFF size counts what follows it, hence the 4 added for the WAVE tag. The builder itself
    // is left unchanged.
    std::vector<uint8_t> Finish() {
        WavBuilder out;
        out.Tag("RIFF");
        out.U32(static_cast<uint32_t>(bytes.size() + 4));
        out.Tag("WAVE");
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
        return out.bytes;
    }
};

// Turns samples into little-endian bytes: -1000 is 0xFC18 and becomes 0x18, 0xFC. The cast to
// unsigned before the shift keeps the sign out of it.
std::vector<uint8_t> Le16(std::initializer_list<int16_t> samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(s & 0xFF));
        out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    return out;
}

}  // namespace

TEST(AudioClip, ParsesPcmOf8And16BitsMonoAndStereoAtAnyRate) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int channels, rate;
        std::vector<int16_t> samples;
    };
    std::vector<Case> cases;
    {
        WavBuilder w;
        w.Format(1, 1, 22050, 16);
        w.Chunk("data", Le16({0, 1000, -1000, 32767, -32768}));
        cases.push_back({"16-bit mono", w.Finish(), 1, 22050, {0, 1000, -1000, 32767, -32768}});
    }
    {
        WavBuilder w;
        w.Format(1, 2, 11025, 8);
        // Expected results are (value - 128) * 256: 0 gives -32768, 255 gives 32512 and 192 gives
        // 16384.
        w.Chunk("data", {128, 0, 255, 192});  // unsigned bytes, 128 is silence
        cases.push_back({"8-bit stereo", w.Finish(), 2, 11025, {0, -32768, 32512, 16384}});
    }
    {
        WavBuilder w;
        w.Chunk("LIST", {'a', 'b', 'c'});  // an odd-sized chunk first: padding must be skipped
        w.Format(1, 2, 48000, 16, true);
        w.Chunk("data", Le16({5, -5, 7, -7}));
        cases.push_back({"extensible stereo after an odd chunk", w.Finish(), 2, 48000, {5, -5, 7, -7}});
    }
    for (const Case& c : cases) {
        AudioClip clip = AudioClip::ParseWav(c.file, c.what);
        EXPECT_EQ(clip.channels(), c.channels) << c.what;
        EXPECT_EQ(clip.sampleRate(), c.rate) << c.what;
        EXPECT_EQ(clip.samples(), c.samples) << c.what;
        // The sample list holds both channels interleaved, so it is divided by the channel count
        // first: four stereo samples last 2 / 11025 s.
        EXPECT_FLOAT_EQ(clip.length(), float(c.samples.size() / c.channels) / c.rate) << c.what;
        EXPECT_NE(clip.id(), 0u);
    }
}

TEST(AudioClip, BadFilesAreRefusedWithTheFileName) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    // Right length and WAVE tag, but the last letter of the first tag is wrong.
    cases.push_back({"not riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}});
    {
        WavBuilder w;
        w.Chunk("data", Le16({1, 2}));
        cases.push_back({"no format", w.Finish()});
    }
    {
        WavBuilder w;
        w.Format(1, 1, 8000, 16);
        cases.push_back({"no data", w.Finish()});
    }
    {
        WavBuilder w;
        w.Format(3, 1, 8000, 32);  // IEEE float
        w.Chunk("data", std::vector<uint8_t>(8));
        cases.push_back({"float samples", w.Finish()});
    }
    {
        WavBuilder w;
        w.Format(1, 1, 8000, 24);
        w.Chunk("data", std::vector<uint8_t>(6));
        cases.push_back({"24-bit", w.Finish()});
    }
    {
        WavBuilder w;
        w.Format(1, 3, 8000, 16);
        w.Chunk("data", std::vector<uint8_t>(6));
        cases.push_back({"three channels", w.Finish()});
    }
    {
        WavBuilder w;
        w.Format(1, 1, 8000, 16);
        w.Chunk("data", Le16({1, 2, 3, 4}));
        std::vector<uint8_t> file = w.Finish();
        // The data chunk still claims 8 bytes while 5 are left, so the parser must compare the
        // claimed size with what is there.
        file.resize(file.size() - 3);  // cut off mid-chunk
        cases.push_back({"truncated", file});
    }
    for (const Case& c : cases) {
        const std::string name = std::string("/sounds/") + c.what + ".wav";
        try {
            AudioClip::ParseWav(c.file, name);
            // Reached only if the parser did not throw; it records the failure and the loop goes
            // on with the next case.
            ADD_FAILURE() << "accepted " << c.what;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    // A file that cannot be opened has to be reported with its path as well.
    try {
        AudioClip::LoadWav("/no/such/sound.wav");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/no/such/sound.wav"), std::string::npos);
    }
}

TEST(AudioClip, SavedFilesReadBackTheSame) {
    std::vector<int16_t> samples;
    // 300 values for two channels make 150 frames; the sine gives both signs and stays within
    // 12000, well inside the 16-bit range.
    for (int i = 0; i < 300; ++i) samples.push_back(static_cast<int16_t>(std::lround(12000 * std::sin(i * 0.1))));
    AudioClip clip = AudioClip::FromSamples(samples, 2, 32000, "tone");
    const std::string path = (std::filesystem::temp_directory_path() / "orchard_clip_roundtrip.wav").string();
    ASSERT_TRUE(clip.SaveWav(path));
    AudioClip back = AudioClip::LoadWav(path);
    std::filesystem::remove(path);
    EXPECT_EQ(back.samples(), samples);
    EXPECT_EQ(back.channels(), 2);
    EXPECT_EQ(back.sampleRate(), 32000);
    // A loaded clip is named by its path, so the name "tone" is not expected to survive the round
    // trip.
    EXPECT_EQ(back.name(), path);
    // Three samples cannot be split evenly between two channels.
    EXPECT_THROW(AudioClip::FromSamples({1, 2, 3}, 2, 8000, "odd"), std::invalid_argument);
}

TEST(AudioClip, TheSliceSoundIsAShortLoudSwoosh) {
    AudioClip clip = AudioClip::LoadWav(std::string(ORCHARD_TEST_CONTENT_DIR) + "/resources/sound.wav");
    EXPECT_EQ(clip.channels(), 1);
    EXPECT_EQ(clip.sampleRate(), 22050);
    EXPECT_NEAR(clip.length(), 0.32f, 0.01f);
    // Decibels relative to full scale: -3 dB is a peak of about 0.71, and the tolerance allows
    // roughly 0.67 to 0.75.
    const float peakDb = 20.0f * std::log10(clip.Peak());
    EXPECT_NEAR(peakDb, -3.0f, 0.5f);
    // Loud at the start, silent at the end: most of the energy is in the first third.
    const auto& s = clip.samples();
    double early = 0, late = 0;
    // Energy is the sum of squared samples. Asking for more than four times the rest means that
    // over 80 percent lies in the first third.
    for (size_t i = 0; i < s.size(); ++i) (i < s.size() / 3 ? early : late) += double(s[i]) * s[i];
    EXPECT_GT(early, late * 4);
    EXPECT_LT(std::abs(s.back()), 50) << "ends in silence, no click";
}

TEST(AudioClip, EverySoundTheContentNamesIsShortAndBelowFullScale) {
    std::ifstream in(std::string(ORCHARD_TEST_CONTENT_DIR) + "/resources/Sounds.json");
    ASSERT_TRUE(in) << "content/resources/Sounds.json is missing";
    nlohmann::json table = nlohmann::json::parse(in);
    ASSERT_FALSE(table.empty());
    // These effects must be present; the loop below also checks whatever else the table holds.
    for (const char* effect : {"cut", "throw", "gift_hit", "gift_burst", "win", "lose", "coin", "button", "slow"})
        EXPECT_TRUE(table.contains(effect)) << effect;
    // An effect maps to a list of sound names, given relative to the resources folder and without
    // the .wav ending.
    for (const auto& [effect, names] : table.items()) {
        ASSERT_FALSE(names.empty()) << effect;
        for (const auto& name : names) {
            const std::string file = std::string(ORCHARD_TEST_CONTENT_DIR) + "/resources/" + name.get<std::string>() + ".wav";
            SCOPED_TRACE(file);
            AudioClip clip = AudioClip::LoadWav(file);
            EXPECT_EQ(clip.channels(), 1);
            EXPECT_GT(clip.length(), 0.03f);
            EXPECT_LT(clip.length(), 1.5f);
            // Together the two limits keep the peak between about 0.1 (-20 dB) and 0.89 (-1 dB) of
            // full scale.
            EXPECT_LT(20.0f * std::log10(clip.Peak()), -1.0f) << "a single play stays below full scale";
            EXPECT_GT(20.0f * std::log10(clip.Peak()), -20.0f) << "audible";
            EXPECT_LT(std::abs(clip.samples().back()), 50) << "ends in silence, no click";
        }
    }
}
