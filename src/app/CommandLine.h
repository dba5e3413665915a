#pragma once

#include <optional>
#include <string>

#include "app/ShotMoment.h"

/// What the command line asked for.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool autoplay = false;
    bool miss = false;
    bool json = false;
    bool verbose = false;
    bool events = false;
    bool stats = false;
    std::optional<int> frames;
    std::optional<int> levels;
    std::optional<int> dumpLevel;
    std::optional<std::string> screenshot;
    /// With --screenshot: the moment to take the picture at (`--at cut+8`).
    std::optional<ShotMoment::Spec> at;
    /// The --at argument as given, for messages.
    std::string atText;
    std::optional<int> level;
    int width = 0;
    int height = 0;
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
    std::optional<std::string> ads;

    /// Parses argv; on a bad argument returns nothing and sets `error` to one line.
    static std::optional<CommandLine> Parse(int argc, const char* const* argv, std::string& error);
    /// An argument as error messages show it: in single quotes, with control characters,
    /// quotes and backslashes escaped, so it stays one line and cannot steer the terminal.
    static std::string Quote(const std::string& argument);
    /// The --help text.
    static const char* Usage();
};
