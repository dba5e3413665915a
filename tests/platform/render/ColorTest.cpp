#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/render/Color.h"

using platform::Color;

TEST(ColorTest, FromHexReadsSixAndEightDigits) {
    EXPECT_EQ(Color::FromHex("#FF8000"), Color::FromBytes(255, 128, 0));
    EXPECT_EQ(Color::FromHex("#ff800040"), Color::FromBytes(255, 128, 0, 64));
    EXPECT_EQ(Color::FromHex("#00000000"), (Color{0, 0, 0, 0}));
}

TEST(ColorTest, FromHexRefusesOtherTextsNamingThem) {
    for (const std::string bad : {"", "#", "FF8000", "#FF800", "#FF80001", "#GG8000", "#FF8000 ", "red"}) {
        try {
            Color::FromHex(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + bad + "\""), std::string::npos) << e.what();
        }
    }
}
