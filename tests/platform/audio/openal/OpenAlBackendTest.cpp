/*
 * Plays generated clips through the OpenAL backend and checks its voice and cache counts, then
 * checks which backend the factory picks with and without a device. The fixture makes a new
 * backend for each test and skips the test when none can be made. The case without a device runs
 * in a child process, since it changes the environment before any backend exists there. The last
 * test covers the null backend alone, which needs no fixture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/openal/OpenAlBackend.h"
#include "platform/log/Debug.h"

using namespace platform;

namespace {

// Builds a mono sawtooth that climbs from -10000 to 9600 in steps of 400 and repeats every 50
// samples, which is 441 Hz at the default rate. Tone(2.0f) gives 44100 samples.
AudioClip Tone(float seconds, int rate = 22050) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
    return AudioClip::FromSamples(std::move(s), 1, rate, "tone");
}

// The test environment sets ALSOFT_DRIVERS=null: OpenAL Soft opens a silent device that still
// mixes in real time, so every call below runs the real code path.
class OpenAlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing comes before Create, so errors and warnings logged while the device opens count
        // against the test too.
        Debug::ClearCapture();
        backend_ = OpenAlBackend::Create();
        if (!backend_) GTEST_SKIP() << "OpenAL has no device here (is ALSOFT_DRIVERS=null set?)";
    }
    std::unique_ptr<OpenAlBackend> backend_;
};

TEST_F(OpenAlBackendTest, OverlappingPlaysSoundTogetherUpToTheVoiceCount) {
    AudioClip clip = Tone(2.0f);
    for (int i = 0; i < 3; ++i) backend_->Play(clip, 0.5f, 1.0f);
    EXPECT_EQ(backend_->ActiveVoices(), 3) << "a new play does not cut the ones still sounding";
    // With the three above this makes 33 plays of a two-second clip, so the loop is over long
    // before a voice could finish by itself.
    for (int i = 0; i < 30; ++i) backend_->Play(clip, 1.0f, 1.0f);
    EXPECT_EQ(backend_->ActiveVoices(), OpenAlBackend::kVoices) << "the oldest voices are reused";
    EXPECT_EQ(backend_->CachedClipCount(), 1u) << "one upload per clip";
    backend_->SetMasterVolume(0.3f);
    backend_->StopAll();
    EXPECT_EQ(backend_->ActiveVoices(), 0);
    EXPECT_EQ(Debug::ErrorCount(), 0);
    for (const auto& line : Debug::Captured()) EXPECT_NE(line.level, Debug::Level::Warning) << line.text;
}

TEST_F(OpenAlBackendTest, FinishedVoicesAreFreeAgain) {
    AudioClip blip = Tone(0.02f);
    for (int i = 0; i < OpenAlBackend::kVoices; ++i) backend_->Play(blip, 1.0f, 1.0f);
    // The null driver mixes in real time, so the test has to wait; the deadline turns a voice that
    // never ends into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (backend_->ActiveVoices() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(backend_->ActiveVoices(), 0) << "short clips end by themselves";
    AudioClip longer = Tone(2.0f);
    backend_->Play(longer, 1.0f, 1.0f);
    backend_->Play(blip, 0.0f, 1.0f);            // silent plays are skipped
    // An upload here would show as a third cached clip next to blip and longer.
    backend_->Play(AudioClip(), 1.0f, 1.0f);   // so are empty clips
    EXPECT_EQ(backend_->ActiveVoices(), 1);
    EXPECT_EQ(backend_->CachedClipCount(), 2u);
}

TEST_F(OpenAlBackendTest, TheFactoryPicksOpenAlWhenADeviceOpens) {
    backend_.reset();  // one device at a time keeps the null driver simple
    auto chosen = CreateAudioBackend();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Name(), "openal");
}

TEST(OpenAlFallback, WithoutADeviceTheNullBackendSaysSoInOneLine) {
    // OpenAL reads its driver list once per process, so this runs in a fresh child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the exit code gets back to the parent, so the checks are gathered into flags and 0
    // means that all of them held. The log lines are copied before the second attempt to open
    // OpenAL, so its messages cannot spoil the one-line check.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            setenv("ALSOFT_LOGLEVEL", "0", 1);
            Debug::ClearCapture();
            auto backend = CreateAudioBackend();
            bool isNull = backend && backend->Name() == "null" && dynamic_cast<NullAudioBackend*>(backend.get());
            auto lines = Debug::CapturedTexts();
            bool oneLine = lines.size() == 1 && lines[0] == "audio: no device, sound is off";
            backend->Play(AudioClip::FromSamples({1, 2}, 1, 8000, "x"), 1.0f, 1.0f);
            std::exit(isNull && oneLine && !CreateOpenAlBackend() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(NullAudioBackend, CountsPlaysAndMakesNoSound) {
    NullAudioBackend backend;
    AudioClip clip = AudioClip::FromSamples({1, 2, 3}, 1, 8000, "click");
    backend.Play(clip, 1.0f, 1.0f);
    backend.Play(clip, 0.5f, 1.0f);
    // Plays are counted although no voice ever becomes active.
    EXPECT_EQ(backend.PlayCount(), 2);
    EXPECT_EQ(backend.LastClipName(), "click");
    EXPECT_EQ(backend.ActiveVoices(), 0);
}

}  // namespace
