/*
 * Turns argv into a CommandLine record in one pass from left to right, stopping at the first bad
 * argument with a one-line message. Small helpers inside the parser fetch an option's value, check
 * it and fill the record, so a failed helper means the whole parse returns nothing. Options that
 * depend on each other are checked after the pass, so their order on the command line is free.
 * Text taken from the user goes through the quoting function before it enters a message.
 */
#include "app/CommandLine.h"

#include <climits>
#include <cstring>

#include "core/GameDataStruct.h"

namespace {

// A number is plain decimal digits (no sign, no spaces) no larger than `maxValue`.
bool ParseCount(const char* text, int minValue, int maxValue, int& out) {
    // An empty text is refused here because the loop below would otherwise let it through as 0.
    if (!text || !*text) return false;
    long long v = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        v = v * 10 + (*c - '0');
        // Checking after every digit keeps v from overflowing however long the text is: v is at
        // most maxValue before the next digit, and ten times an int fits a long long. With a
        // maximum of 8192, "8193" passes 819 and is refused at 8193.
        if (v > maxValue) return false;
    }
    // The minimum can only be judged once all digits are read, since a prefix such as the 5 of
    // "540" may lie below it. `out` is written only on success.
    if (v < minValue) return false;
    out = static_cast<int>(v);
    return true;
}

// Splits at the first 'x': "540x1080" gives 540 and 1080. In "540x1080x2" the second part is
// "1080x2", which fails because 'x' is no digit. The width may already be written when the height
// fails, so the caller must drop the record then.
bool ParseSize(const char* text, int& w, int& h) {
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    std::string ws(text, x);
    return ParseCount(ws.c_str(), 16, 8192, w) && ParseCount(x + 1, 16, 8192, h);
}

}  // namespace

std::string CommandLine::Quote(const std::string& argument) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "'";
    // The characters are read as unsigned so that bytes from 0x80 up are not negative. They then
    // miss the control range and pass unchanged, which keeps UTF-8 text readable, and the shift
    // below stays within the 16 hex digits.
    for (unsigned char c : argument) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // Always two hex digits: a newline (0x0A) becomes \x0a.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "'";
}

const char* CommandLine::Usage() {
    return "usage: orchard [options]\n"
           "  (no options)                play in a window\n"
           "  --headless [--frames N]     run without a window (null renderer, simulated clock)\n"
           "  --autoplay                  a bot plays; with --headless, as fast as it can\n"
           "    --levels N                stop after N levels; one line per level and a summary\n"
           "    --miss                    the bot never cuts (to reach losses)\n"
           "    --json                    machine-readable lines instead of text\n"
           "    --events                  with --json, also one line per game event\n"
           "  --dump-level N              print the course of level N as JSON\n"
           "  --screenshot FILE.png       render offscreen; --level N, --frames K, --size WxH\n"
           "    --at MOMENT[+K]           take the picture K frames after a moment of the game instead\n"
           "                              (ready|run|throw|cut|slow|gift|burst|win|lose|shop|trails|\n"
           "                              next; --frames is then the most to wait, 18000 unless told)\n"
           "common: --data-dir DIR, --content DIR, --ads ready|none|fail, --help, --version\n"
           "  --stats                     one JSON line at the end: frames, CPU ms per frame, draw calls, uploads\n"
           "  --verbose                   the whole log on stderr (else warnings and errors; the log\n"
           "                              file orchard.log in the data folder has every line)\n";
}

std::optional<CommandLine> CommandLine::Parse(int argc, const char* const* argv, std::string& error) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value and moves `i` past it, so the main loop does not
        // read it as an option. It is taken whatever it looks like: in "--frames --json" the value
        // is "--json", which the number check then refuses.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = "orchard: " + Quote(a) + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        // Fills the slot only when the number is in range, so an empty optional still means the
        // option was not given. The range in the message is the one that was checked.
        auto count = [&](std::optional<int>& slot, int minValue, int maxValue = INT_MAX) -> bool {
            const char* v = value("a number");
            if (!v) return false;
            int n = 0;
            if (!ParseCount(v, minValue, maxValue, n)) {
                // The option name needs no quoting here, as this helper is called only after it
                // matched a known option.
                error = "orchard: " + a + " expects a whole number from " + std::to_string(minValue) + " to " +
                        std::to_string(maxValue) + ", not " + Quote(v);
                return false;
            }
            slot = n;
            return true;
        };
        // An empty value, as a shell passes for "", is refused just like a missing one.
        auto text = [&](std::optional<std::string>& slot, const char* what) -> bool {
            const char* v = value(what);
            if (!v) return false;
            if (!*v) {
                error = "orchard: " + Quote(a) + " needs " + what;
                return false;
            }
            slot = v;
            return true;
        };
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--autoplay") {
            cl.autoplay = true;
        } else if (a == "--miss") {
            cl.miss = true;
        } else if (a == "--json") {
            cl.json = true;
        } else if (a == "--verbose") {
            cl.verbose = true;
        } else if (a == "--events") {
            cl.events = true;
        } else if (a == "--stats") {
            cl.stats = true;
        } else if (a == "--frames") {
            if (!count(cl.frames, 0)) return std::nullopt;
        } else if (a == "--levels") {
            if (!count(cl.levels, 1, GameDataStruct::kMaxLevel)) return std::nullopt;
        } else if (a == "--dump-level") {
            if (!count(cl.dumpLevel, 1, GameDataStruct::kMaxLevel)) return std::nullopt;
        } else if (a == "--level") {
            if (!count(cl.level, 1, GameDataStruct::kMaxLevel)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!text(cl.screenshot, "a file name")) return std::nullopt;
        } else if (a == "--at") {
            const char* v = value("a moment like cut+8");
            if (!v) return std::nullopt;
            std::string why;
            cl.at = ShotMoment::Parse(v, why);
            // The parser's own reason is added to the message. The text is kept below only once
            // the moment has been accepted.
            if (!cl.at) {
                error = "orchard: --at expects a moment, not " + Quote(v) + ": " + why;
                return std::nullopt;
            }
            cl.atText = v;
        } else if (a == "--size") {
            const char* v = value("a size like 540x1080");
            if (!v) return std::nullopt;
            // Width and height have no optional around them: they stay 0 unless this option sets
            // them, and 0 can't be given because the least is 16.
            if (!ParseSize(v, cl.width, cl.height)) {
                error = "orchard: --size expects WIDTHxHEIGHT between 16 and 8192, not " + Quote(v);
                return std::nullopt;
            }
        } else if (a == "--data-dir") {
            if (!text(cl.dataDir, "a folder")) return std::nullopt;
        } else if (a == "--content") {
            if (!text(cl.contentDir, "a folder")) return std::nullopt;
        } else if (a == "--ads") {
            if (!text(cl.ads, "ready, none or fail")) return std::nullopt;
            if (*cl.ads != "ready" && *cl.ads != "none" && *cl.ads != "fail") {
                error = "orchard: --ads expects ready, none or fail, not " + Quote(*cl.ads);
                return std::nullopt;
            }
        } else {
            error = "orchard: unknown argument " + Quote(a) + " (see --help)";
            return std::nullopt;
        }
    }
    // Checked after the loop because --screenshot may come after --at.
    if (cl.at && !cl.screenshot) {
        error = "orchard: --at goes with --screenshot FILE.png";
        return std::nullopt;
    }
    return cl;
}
