#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/render/Color.h"

using platform::Color;

TEST(Color, FromHexReadsSixAndEightDigitsWithOrWithoutHash) {
    struct Case {
        const char* text;
        Color expected;
    };
    const Case cases[] = {
        {"#FF8000", Color::FromBytes(255, 128, 0)},
        {"ff8000", Color::FromBytes(255, 128, 0)},
        {"#00000080", Color::FromBytes(0, 0, 0, 128)},
        {"#aBcDeF", Color::FromBytes(0xAB, 0xCD, 0xEF)},
    };
    for (const Case& c : cases) EXPECT_EQ(Color::FromHex(c.text), c.expected) << c.text;
}

TEST(Color, FromHexRefusesOtherTextsNamingThem) {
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
    EXPECT_EQ(Color(2.0f, -1.0f, 0.5f, 1.0f).ToHex(), "#FF0080FF");
}
