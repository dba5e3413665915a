#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

/// The engine's log: one plain line per call, to an in-memory buffer that tests read, to a file
/// when one is open, and to stderr: warnings and errors always, information lines only when
/// verbose. Warnings and errors are marked with a prefix. stdout is never written here; it
/// belongs to what the command line asked for.
class Debug {
public:
    enum class Level { Info, Warning, Error };

    /// One captured line.
    struct Line {
        Level level;
        std::string text;
    };

    /// Writes an information line.
    static void Log(const std::string& line);
    /// Writes a line marked "warning: ".
    static void LogWarning(const std::string& line);
    /// Writes a line marked "error: ".
    static void LogError(const std::string& line);

    /// Lines captured since the last ClearCapture (all levels, without prefixes).
    static std::vector<Line> Captured();
    /// Captured texts only, for simple assertions.
    static std::vector<std::string> CapturedTexts();
    /// Number of captured error lines.
    static int ErrorCount();
    /// Drops the captured lines.
    static void ClearCapture();
    /// Turns the stderr echo on or off (tests switch it off to keep output short).
    static void SetEcho(bool on);
    /// With verbose on, the stderr echo carries information lines too, not only warnings and
    /// errors (the command line's --verbose).
    static void SetVerbose(bool on);
    /// Also appends every line to this file; an empty path stops the file output.
    static void SetLogFile(const std::string& path);
    /// Starts a fresh log file at `path` for this run, keeping the last run's file as `previous`
    /// (an older previous file is replaced). False, with the file output off, when it cannot be
    /// opened.
    static bool StartLogFile(const std::string& path, const std::string& previous);
    /// Secrets shorter than this are never used as masks: they would hide ordinary words and
    /// numbers all over the log, and are too short to be keys anyway.
    static constexpr size_t kMinSecretLength = 6;
    /// Registers a text that must never appear in the log; occurrences are masked, the longest
    /// secrets first. A text shorter than kMinSecretLength is ignored.
    static void AddSecret(const std::string& secret);

private:
    static void Write(Level level, const std::string& line);
};

}  // namespace platform
