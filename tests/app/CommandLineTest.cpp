/*
 * Checks which option values CommandLine::Parse accepts and how its error messages read. Each test
 * passes its words through ParseArgs, which puts a program name in front; a rejection comes back
 * as an empty optional with the reason in the error string.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "core/GameDataStruct.h"

namespace {

std::optional<CommandLine> ParseArgs(std::vector<std::string> args, std::string& error) {
    // The name goes in before the pointers are collected, because inserting later could move the
    // strings and leave argv dangling.
    args.insert(args.begin(), "orchard");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return CommandLine::Parse(static_cast<int>(argv.size()), argv.data(), error);
}

}  // namespace

TEST(CommandLine, NumbersArePlainDecimalDigitsInRange) {
    struct Case {
        std::vector<std::string> args;
        bool accepted;
    };
    // The limit is taken from the game data, so the boundary cases follow it when it changes.
    const std::string maxLevel = std::to_string(GameDataStruct::kMaxLevel);
    // The cases sit on both sides of each boundary: 2147483647 is the largest 32-bit int and the
    // next number must fail, while the 23-digit value overflows 64 bits too. Zero is a valid frame
    // count but not a valid level count.
    const Case cases[] = {
        {{"--levels", "5"}, true},
        {{"--levels", "007"}, true},
        {{"--levels", " 5"}, false},
        {{"--levels", "5 "}, false},
        {{"--levels", "+5"}, false},
        {{"--levels", "-5"}, false},
        {{"--levels", "0"}, false},
        {{"--levels", "5e2"}, false},
        {{"--levels", "0x10"}, false},
        {{"--levels", ""}, false},
        {{"--frames", "0"}, true},
        {{"--frames", "2147483647"}, true},
        {{"--frames", "2147483648"}, false},
        {{"--frames", "99999999999999999999999"}, false},
        {{"--level", maxLevel}, true},
        {{"--level", std::to_string(GameDataStruct::kMaxLevel + 1)}, false},
        {{"--level", "2147483647"}, false},
        {{"--dump-level", "21474837"}, false},
        {{"--dump-level", maxLevel}, true},
        {{"--size", "540x1080"}, true},
        {{"--size", "+540x1080"}, false},
        {{"--size", "540x 1080"}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool accepted = ParseArgs(c.args, error).has_value();
        EXPECT_EQ(accepted, c.accepted) << c.args[0] << " [" << c.args[1] << "] " << error;
        // Whatever the argument, a rejection has to fit on one line.
        if (!accepted) {
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

// A control character must come out as visible text: the newline byte becomes the four characters
// \x0a. Quotes and backslashes gain a backslash, so a\b is quoted as 'a\\b'.
TEST(CommandLine, ArgumentsAreEchoedOnOneLineWithControlCharactersEscaped) {
    std::string error;
    EXPECT_FALSE(ParseArgs({"--bad\n\x1b[31mred"}, error));
    EXPECT_EQ(error, "orchard: unknown argument '--bad\\x0a\\x1b[31mred' (see --help)");
    EXPECT_FALSE(ParseArgs({"--ads", "it's\r"}, error));
    EXPECT_EQ(error, "orchard: --ads expects ready, none or fail, not 'it\\'s\\x0d'");
    EXPECT_EQ(CommandLine::Quote("a\\b"), "'a\\\\b'");
}

TEST(CommandLine, AMomentToShootAtGoesWithAScreenshot) {
    std::string error;
    std::optional<CommandLine> cl = ParseArgs({"--screenshot", "s.png", "--at", "cut+8"}, error);
    ASSERT_TRUE(cl) << error;
    // The moment is optional as well, so it is asserted before the fields are read; "cut+8" splits
    // into the kind cut and the offset 8.
    ASSERT_TRUE(cl->at);
    EXPECT_EQ(cl->at->kind, ShotMoment::Kind::cut);
    EXPECT_EQ(cl->at->after, 8);
    EXPECT_FALSE(ParseArgs({"--at", "cut+8"}, error));
    EXPECT_EQ(error, "orchard: --at goes with --screenshot FILE.png");
    EXPECT_FALSE(ParseArgs({"--screenshot", "s.png", "--at", "cutt\x1b"}, error));
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the explanation after the colon free to change.
    EXPECT_EQ(error.rfind("orchard: --at expects a moment, not 'cutt\\x1b': ", 0), 0u) << error;
}
