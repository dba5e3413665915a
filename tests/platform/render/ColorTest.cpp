/*
 * Checks the conversions between hex text, bytes and float colour channels. Bad texts go through
 * both parsers: one returns false and keeps its output, the other throws with the text quoted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/render/Color.h"

using platform::Color;

TEST(Color, FromHexReadsSixAndEightDigitsWithOrWithoutHash) {
    struct Case {
        const char* text;
        Color expected;
    };
    // Six digits give the same colour as FromBytes without an alpha; a fourth pair is the alpha,
    // so 80 becomes 128.
    const Case cases[] = {
        {"#FF8000", Color::FromBytes(255, 128, 0)},
        {"ff8000", Color::FromBytes(255, 128, 0)},
        {"#00000080", Color::FromBytes(0, 0, 0, 128)},
        {"#aBcDeF", Color::FromBytes(0xAB, 0xCD, 0xEF)},
    };
    for (const Case& c : cases) EXPECT_EQ(Color::FromHex(c.text), c.expected) << c.text;
}

TEST(Color, FromHexRefusesOtherTextsNamingThem) {
    // Covers wrong lengths, letters that are not hex digits, and a space inside a text of the
    // right length.
    for (const char* bad : {"", "#", "#FFF", "#FF80001", "#GG0000", "#FF 000", "red"}) {
        Color out = Color::White();
        EXPECT_FALSE(Color::TryFromHex(bad, out)) << bad;
        EXPECT_EQ(out, Color::White()) << "a bad text leaves the colour alone";
        try {
            Color::FromHex(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(Color, ToHexRoundsAndClamps) {
    EXPECT_EQ(Color::FromHex("#12345678").ToHex(), "#12345678");
    // 2 clamps to FF, -1 to 00, and 0.5 * 255 = 127.5 rounds up to 80.
    EXPECT_EQ(Color(2.0f, -1.0f, 0.5f, 1.0f).ToHex(), "#FF0080FF");
}

TEST(Color, ToByteRoundsHalvesUpAndClampsWhatIsOutOfRange) {
    // The largest float below one half.
    const float below = std::nextafter(0.5f, 0.0f);
    struct Case {
        float value;
        int byte;
    };
    const Case cases[] = {
        {0.0f, 0},
        {1.0f, 255},
        {0.5f / 255.0f, 1},      // a half rounds up
        {below / 255.0f, 0},     // just under a half rounds down
        {127.5f / 255.0f, 128},
        {0.25f, 64},             // 63.75
        {-0.2f, 0},
        {1.7f, 255},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Color::ToByte(c.value), c.byte);
        // NaN fails both comparisons, so lround is never given it or an infinity, for which its
        // result is unspecified.
        if (c.value >= 0.0f && c.value <= 1.0f) {
            EXPECT_EQ(Color::ToByte(c.value), std::lround(c.value * 255.0f));
        }
    }
}
