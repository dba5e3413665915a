/*
 * Splits the time since construction into consecutive laps, each charged to one phase, so the
 * phases add up to the time at the last lap. Work measured separately inside a lap is then shifted
 * between phases by Move, which leaves that sum alone. BootDone and FirstFrameDone pair the two
 * steps, and Finish freezes the numbers and logs them.
 */
#include "app/StartupSplit.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "platform/log/Debug.h"

namespace {

// In the order of StartupSplit::Phase.
constexpr const char* kPhaseNames[] = {"context", "shaders", "content", "game", "first_frame"};
static_assert(std::size(kPhaseNames) == static_cast<size_t>(StartupSplit::Phase::Count), "one name per phase");

}  // namespace

StartupSplit::StartupSplit() : last_(std::chrono::steady_clock::now()) {}

void StartupSplit::Lap(Phase phase) {
    const auto now = std::chrono::steady_clock::now();
    if (!finished_) ms_[static_cast<size_t>(phase)] += std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
}

void StartupSplit::Move(Phase from, Phase to, double seconds) {
    if (finished_) return;
    // The clamp keeps both phases from going negative: with 30 ms in `from`, a request for 0.05 s
    // (50 ms) moves just 30.
    const double moved = std::clamp(seconds * 1000.0, 0.0, ms_[static_cast<size_t>(from)]);
    ms_[static_cast<size_t>(from)] -= moved;
    ms_[static_cast<size_t>(to)] += moved;
}

void StartupSplit::BootDone(double decodedSeconds) {
    Lap(Phase::Game);
    Move(Phase::Game, Phase::Content, decodedSeconds);
}

void StartupSplit::FirstFrameDone(double programSeconds) {
    if (finished_) return;
    // The lap comes before Move, which can take only what FirstFrame already holds; Finish then
    // adds the small rest.
    Lap(Phase::FirstFrame);
    Move(Phase::FirstFrame, Phase::Shaders, programSeconds);
    Finish();
}

void StartupSplit::Finish() {
    if (finished_) return;
    Lap(Phase::FirstFrame);
    finished_ = true;
    char line[256];
    std::snprintf(line, sizeof line,
                  "start-up: first frame after %.1f ms (context %.1f, shaders %.1f, content %.1f, game %.1f, first "
                  "frame %.1f)",
                  TotalMs(), Ms(Phase::Context), Ms(Phase::Shaders), Ms(Phase::Content), Ms(Phase::Game),
                  Ms(Phase::FirstFrame));
    platform::Debug::Log(line);
}

double StartupSplit::TotalMs() const {
    double total = 0.0;
    for (double ms : ms_) total += ms;
    return total;
}

std::string StartupSplit::JsonFields() const {
    std::string fields;
    char field[64];
    std::snprintf(field, sizeof field, "\"startup_ms\":%.1f", TotalMs());
    fields += field;
    for (size_t i = 0; i < ms_.size(); ++i) {
        std::snprintf(field, sizeof field, ",\"startup_%s_ms\":%.1f", kPhaseNames[i], ms_[i]);
        fields += field;
    }
    return fields;
}
