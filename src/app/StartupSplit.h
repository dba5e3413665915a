#pragma once

#include <array>
#include <chrono>
#include <string>

/// Where the time from the start of the program to its first drawn frame goes: making the GL
/// context, building the shader programs, reading and decoding content files, the game's own
/// start-up (everything else before the first drawing, the first Engine::Frame included) and the
/// first drawing itself (until its pixels are done). The hosts call Lap as each step ends; the
/// split goes to the log and, with `--stats`, into the report line.
class StartupSplit {
public:
    enum class Phase { Context, Shaders, Content, Game, FirstFrame, Count };

    /// Starts the clock: make it first thing in main.
    StartupSplit();

    /// Gives the time since the last lap (or the start) to `phase`.
    void Lap(Phase phase);
    /// Moves `seconds` measured inside the last laps of `from` over to `to` (content decoded
    /// during the game's start-up), never leaving `from` below zero.
    void Move(Phase from, Phase to, double seconds);
    /// Ends the split at the first drawn frame (one last lap to FirstFrame) and logs it; later
    /// calls do nothing.
    void Finish();
    /// Ends the game's step after the boot scene ran: the content decoded meanwhile
    /// (`decodedSeconds`) counts as content, the rest as the game's own.
    void BootDone(double decodedSeconds);
    /// Ends the split when the first frame's pixels are done: the programs it built
    /// (`programSeconds`) count as shader time, the rest as the drawing. Later calls do nothing.
    void FirstFrameDone(double programSeconds);

    bool finished() const { return finished_; }
    double Ms(Phase phase) const { return ms_[static_cast<size_t>(phase)]; }
    /// All phases together: the start to the first frame.
    double TotalMs() const;
    /// The split as JSON fields without braces, for the report line: "startup_ms":N,
    /// "startup_context_ms":N, ... (milliseconds, one decimal).
    std::string JsonFields() const;

private:
    std::chrono::steady_clock::time_point last_;
    std::array<double, static_cast<size_t>(Phase::Count)> ms_{};
    bool finished_ = false;
};
