#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/FontCheck.h"
#include "platform/render/ScreenRect.h"

using namespace platform;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadFont(const std::string& file) { return ReadFile(std::string(ORCHARD_TEST_CONTENT_DIR) + "/fonts/" + file); }

// Everything the game asks of a font: glyph lookup, advances, kerning, and baked outlines.
void UseFont(const std::shared_ptr<Font>& font) {
    const std::string text = "AVAWAY To, fi %@ 19 Ünïcödé \xE2\x82\xAC";
    font->Layout(text, 32, ScreenRect{0, 0, 400, 200}, HorizontalAlign::Center, VerticalAlign::Middle, true);
    font->Measure(text, 20, 100);
}

TEST(FontCheck, ShippedFontsPass) {
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const std::vector<uint8_t> bytes = ReadFont(file);
        ASSERT_GT(bytes.size(), 10000u) << file;
        EXPECT_EQ(FontCheck::Problem(bytes.data(), bytes.size()), "") << file;
    }
}

TEST(FontCheck, EveryCutOfTheFontIsRefusedWithTheFileNamed) {
    const std::vector<uint8_t> whole = ReadFont("DejaVuSans.ttf");
    std::vector<size_t> lengths = {0, 3, 4, 11, 12, 13, 100, 300, whole.size() / 10, whole.size() - 1};
    for (size_t i = 1; i < 32; ++i) lengths.push_back(whole.size() * i / 32);
    for (size_t length : lengths) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        EXPECT_NE(FontCheck::Problem(cut.data(), cut.size()), "") << length << " bytes";
        try {
            Font::FromBytes(cut, "cut.ttf");
            ADD_FAILURE() << "a font cut to " << length << " bytes loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("font cut.ttf ", 0), 0u) << e.what();
        }
    }
}

// Bytes changed at random places: the check refuses the font, or the font is safe to use (the
// asan preset turns any read outside the file into a failure here).
TEST(FontCheck, DamagedBytesAreRefusedOrSafeToUse) {
    const std::vector<uint8_t> whole = ReadFont("DejaVuSans.ttf");
    uint32_t state = 12345;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int refused = 0;
    for (int variant = 0; variant < 120; ++variant) {
        std::vector<uint8_t> bytes = whole;
        // Half the variants hit the table directory and headers, where offsets live.
        const size_t span = variant % 2 ? bytes.size() : 1024;
        for (int k = 0; k < 4; ++k) bytes[next() % span] = static_cast<uint8_t>(next());
        if (!FontCheck::Problem(bytes.data(), bytes.size()).empty()) {
            ++refused;
            continue;
        }
        try {
            UseFont(Font::FromBytes(std::move(bytes), "damaged.ttf"));
        } catch (const std::runtime_error&) {
        }
    }
    EXPECT_GT(refused, 0);
}

// Hand-made faults the decoder would follow out of the file or forever.
TEST(FontCheck, OffsetsOutsideTheFileAndComponentCyclesAreRefused) {
    // The whole system font: the shipped ones are cut to the game's characters, none of which
    // is drawn from other glyphs, and the cycle below needs a composite glyph.
    const std::vector<uint8_t> whole = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(whole.empty()) << "fonts-dejavu-core is installed";
    auto u16 = [](const std::vector<uint8_t>& b, size_t p) { return static_cast<uint32_t>(b[p] << 8 | b[p + 1]); };
    auto u32 = [&](const std::vector<uint8_t>& b, size_t p) { return u16(b, p) << 16 | u16(b, p + 2); };
    auto put32 = [](std::vector<uint8_t>& b, size_t p, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[p + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    auto entry = [&](const char* tag) {
        for (size_t i = 0, n = u16(whole, 4); i < n; ++i)
            if (std::string(whole.begin() + 12 + 16 * i, whole.begin() + 16 + 16 * i) == tag) return 12 + 16 * i;
        return size_t(0);
    };
    ASSERT_NE(entry("glyf"), 0u);

    std::vector<uint8_t> farTable = whole;
    put32(farTable, entry("cmap") + 8, static_cast<uint32_t>(whole.size() - 2));
    EXPECT_NE(FontCheck::Problem(farTable.data(), farTable.size()), "");

    std::vector<uint8_t> longTable = whole;
    put32(longTable, entry("hmtx") + 12, 0xFFFFFFF0u);
    EXPECT_NE(FontCheck::Problem(longTable.data(), longTable.size()), "");

    // The first composite glyph made to draw itself.
    const size_t loca = u32(whole, entry("loca") + 8), glyf = u32(whole, entry("glyf") + 8);
    const bool longOffsets = u16(whole, u32(whole, entry("head") + 8) + 50) == 1;
    const uint32_t glyphs = u16(whole, u32(whole, entry("maxp") + 8) + 4);
    std::vector<uint8_t> cycle = whole;
    bool made = false;
    for (uint32_t g = 0; g < glyphs && !made; ++g) {
        const size_t at = glyf + (longOffsets ? u32(whole, loca + 4 * g) : 2 * u16(whole, loca + 2 * g));
        const size_t next = glyf + (longOffsets ? u32(whole, loca + 4 * g + 4) : 2 * u16(whole, loca + 2 * g + 2));
        if (next > at && (whole[at] & 0x80)) {
            cycle[at + 12] = static_cast<uint8_t>(g >> 8);
            cycle[at + 13] = static_cast<uint8_t>(g);
            made = true;
        }
    }
    ASSERT_TRUE(made) << "the font has a composite glyph";
    EXPECT_NE(FontCheck::Problem(cycle.data(), cycle.size()).find("cycle"), std::string::npos);
}

}  // namespace
