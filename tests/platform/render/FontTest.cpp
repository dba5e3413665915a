/*
 * Exercises measuring, wrapping, UTF-8 decoding, glyph placement and the glyph atlas with the
 * DejaVu fonts. One font is loaded for the whole suite and shared by the tests; those that count
 * baked glyphs or compare atlas versions load their own, so that earlier layouts cannot disturb
 * the numbers. The content path is static state of the application, so code that changes it saves
 * the old value and puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/app/Application.h"
#include "platform/render/Font.h"

using namespace platform;

namespace {

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string saved = Application::contentPath();
        Application::SetContentPath(ORCHARD_TEST_CONTENT_DIR);
        // LoadDefault depends on the content path, so the path must be set before this call and
        // restored only after it.
        font_ = Font::LoadDefault();
        Application::SetContentPath(saved);
    }
    // Drops the suite's reference here instead of leaving it to static destruction at program
    // exit.
    static void TearDownTestSuite() { font_.reset(); }
    static std::shared_ptr<Font> font_;
};

std::shared_ptr<Font> FontTest::font_;

TEST_F(FontTest, TheShippedCopyIsPreferredOverTheSystemFont) {
    std::string saved = Application::contentPath();
    Application::SetContentPath(ORCHARD_TEST_CONTENT_DIR);
    EXPECT_EQ(Font::DefaultPath(false), std::string(ORCHARD_TEST_CONTENT_DIR) + "/fonts/DejaVuSans.ttf");
    EXPECT_EQ(Font::DefaultPath(true), std::string(ORCHARD_TEST_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf");
    Application::SetContentPath("/no/such/content");
    // rfind with position 0 is a prefix test. The path must either lie under the system font
    // folder or be empty, so the check holds with or without an installed system font.
    EXPECT_EQ(Font::DefaultPath(false).rfind("/usr/share/fonts/", 0) == 0, !Font::DefaultPath(false).empty());
    Application::SetContentPath(saved);
    EXPECT_EQ(font_->name(), std::string(ORCHARD_TEST_CONTENT_DIR) + "/fonts/DejaVuSans.ttf");
}

TEST_F(FontTest, MeasuresScaleWithSizeAndCountLines) {
    const float w32 = font_->MeasureLine("Orchard Blade", 32);
    EXPECT_GT(w32, 100.0f);
    EXPECT_LT(w32, 320.0f);
    EXPECT_NEAR(font_->MeasureLine("Orchard Blade", 64), 2 * w32, 0.5f);
    EXPECT_GT(font_->MeasureLine("a b", 32), font_->MeasureLine("ab", 32)) << "spaces take room";
    EXPECT_EQ(font_->MeasureLine("", 32), 0.0f);
    // DejaVu Sans: ascent 0.928 em, descent 0.236 em, no line gap.
    EXPECT_NEAR(font_->LineHeight(100), 116.4f, 0.5f);
    // With no line gap the two parts make up the whole line: 92.8 + 23.6 = 116.4 at size 100.
    EXPECT_NEAR(font_->Ascent(100) + font_->Descent(100), font_->LineHeight(100), 0.5f);
    Vector2 two = font_->Measure("short\na longer line", 20);
    EXPECT_FLOAT_EQ(two.x, font_->MeasureLine("a longer line", 20)) << "width of the widest line";
    EXPECT_FLOAT_EQ(two.y, 2 * font_->LineHeight(20));
    // Empty text has no lines, so its height is 0 and not one line height.
    EXPECT_EQ(font_->Measure("", 20).y, 0.0f);
}

TEST_F(FontTest, WrapBreaksAtSpacesInsideLongWordsAndAtNewlines) {
    const float size = 24;
    // Limits are measured with the font itself, so the cases need no fixed pixel widths.
    auto width = [&](const char* s) { return font_->MeasureLine(s, size); };
    struct Case {
        const char* text;
        float maxWidth;
        std::vector<std::string> lines;
    };
    // In the first case "one two" fits with one unit to spare and "three" moves down. Spaces at a
    // break are dropped, however many there are. A limit of 0 turns wrapping off. Empty text gives
    // no lines, yet an empty line between two newlines is kept.
    const Case cases[] = {
        {"one two three", width("one two") + 1, {"one two", "three"}},
        {"one two three", width("three") + 1, {"one", "two", "three"}},
        {"one   two", width("one") + 1, {"one", "two"}},
        {"abcdefghij", width("abcde") + 0.5f, {"abcde", "fghij"}},
        {"a\n\nb", 1000, {"a", "", "b"}},
        {"fits on one line", 1000, {"fits on one line"}},
        {"no wrapping asked", 0, {"no wrapping asked"}},
        {"", 100, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font_->WrapLines(c.text, size, c.maxWidth), c.lines) << '"' << c.text << "\" in " << c.maxWidth;
        // Lines of one byte are left out, because a single glyph may be wider than the limit and
        // still gets its line.
        for (const std::string& line : font_->WrapLines(c.text, size, c.maxWidth))
            if (c.maxWidth > 0 && line.size() > 1) {
                EXPECT_LE(width(line.c_str()), c.maxWidth) << line;
            }
    }
    // A single glyph wider than the line still goes on a line of its own rather than vanishing.
    EXPECT_EQ(font_->WrapLines("WW", size, 1), (std::vector<std::string>{"W", "W"}));
}

TEST_F(FontTest, Utf8DecodesEveryFormAndReplacesMalformedBytes) {
    struct Case {
        std::string bytes;
        std::vector<uint32_t> codepoints;
    };
    // C3 A9 carries the bits 3 and 29 hex, so it decodes to 3 * 64 + 41 = 233, which is E9. An
    // overlong form, a surrogate or a value past the end gives one replacement for the whole
    // sequence, not one per byte.
    const Case cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},                         // é
        {"\xE2\x82\xAC", {0x20AC}},                   // €
        {"\xF0\x9F\x98\x80", {0x1F600}},              // an emoji, four bytes
        {"\xC3", {0xFFFD}},                           // cut off at the end
        {"\xC3(", {0xFFFD, '('}},                     // cut off, next character kept
        {"\xC0\xAF", {0xFFFD}},                       // overlong '/'
        {"\xED\xA0\x80", {0xFFFD}},                   // a surrogate
        {"\xF4\x90\x80\x80", {0xFFFD}},               // past U+10FFFF
        {"\x80x\xFF", {0xFFFD, 'x', 0xFFFD}},         // stray continuation, invalid lead byte
    };
    for (const Case& c : cases) EXPECT_EQ(Font::DecodeUtf8(c.bytes), c.codepoints);
    EXPECT_EQ(font_->WrapLines("caf\xC3\xA9 cr\xC3\xA8me", 24, 0), (std::vector<std::string>{"caf\xC3\xA9 cr\xC3\xA8me"}))
        << "lines come back as the same UTF-8";
}

TEST_F(FontTest, LayoutPlacesGlyphsByAlignmentAndMissingGlyphsDrawNothing) {
    // y grows upwards here: the top edge is at 300, the bottom at 200, and the centre is (250,
    // 250).
    const ScreenRect rect{100, 200, 300, 100};
    // Finds the box around all quads. The start values lie far outside on the wrong side, so the
    // first quad replaces them; an empty list would leave them inverted.
    auto span = [](const std::vector<Font::GlyphQuad>& q, float& x0, float& x1, float& y0, float& y1) {
        x0 = y0 = 1e9f;
        x1 = y1 = -1e9f;
        for (const auto& g : q) {
            x0 = std::min(x0, g.x0), x1 = std::max(x1, g.x1), y0 = std::min(y0, g.y0), y1 = std::max(y1, g.y1);
        }
    };
    float x0, x1, y0, y1;
    auto left = font_->Layout("Hello", 32, rect, HorizontalAlign::Left, VerticalAlign::Top, false);
    ASSERT_EQ(left.size(), 5u);
    span(left, x0, x1, y0, y1);
    EXPECT_NEAR(x0, rect.x, 6.0f);
    // Capitals are taken as 0.73 em high. At size 32 the ascent is 29.7 and a capital 23.4, so the
    // top of the H is expected about 6.3 below the rectangle's top.
    EXPECT_NEAR(y1, rect.yMax() - (font_->Ascent(32) - 32 * 0.73f), 6.0f) << "capitals reach near the top";
    EXPECT_GT(y0, rect.y);

    auto centre = font_->Layout("Hello", 32, rect, HorizontalAlign::Center, VerticalAlign::Middle, false);
    span(centre, x0, x1, y0, y1);
    EXPECT_NEAR((x0 + x1) / 2, rect.x + rect.width / 2, 4.0f);
    EXPECT_NEAR((y0 + y1) / 2, rect.y + rect.height / 2, 8.0f);

    auto right = font_->Layout("Hello", 32, rect, HorizontalAlign::Right, VerticalAlign::Bottom, false);
    span(right, x0, x1, y0, y1);
    EXPECT_NEAR(x1, rect.xMax(), 6.0f);
    // "Hello" has nothing below the baseline, so its lowest edge is near 200 + 0.236 * 32 = 207.6.
    EXPECT_NEAR(y0, rect.y + font_->Descent(32), 8.0f) << "the baseline sits one descent above the bottom";

    // U+4E2D is not in DejaVu Sans: nothing drawn, no room taken.
    EXPECT_FALSE(font_->HasGlyph(0x4E2D));
    EXPECT_TRUE(font_->Layout("\xE4\xB8\xAD", 32, rect, HorizontalAlign::Left, VerticalAlign::Top, false).empty());
    // The literal is split before b because b is a hex digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(font_->Layout("a\xE4\xB8\xAD" "b", 32, rect, HorizontalAlign::Left, VerticalAlign::Top, false).size(), 2u);
    EXPECT_FLOAT_EQ(font_->MeasureLine("a\xE4\xB8\xAD" "b", 32), font_->MeasureLine("ab", 32));

    auto wrapped = font_->Layout("one two three four", 32, {0, 0, font_->MeasureLine("one two", 32) + 1, 400},
                                 HorizontalAlign::Left, VerticalAlign::Top, true);
    span(wrapped, x0, x1, y0, y1);
    EXPECT_LE(x1, font_->MeasureLine("one two", 32) + 3);
    // A single line could not span one and a half line heights.
    EXPECT_GT(y1 - y0, font_->LineHeight(32) * 1.5f) << "wrapped onto more than one line";
}

TEST_F(FontTest, GlyphsAreBakedOnceIntoTheAtlas) {
    auto fresh = Font::Load(font_->name());
    const uint64_t before = fresh->atlas()->version;
    fresh->Layout("abcabc", 20, {0, 0, 200, 50}, HorizontalAlign::Left, VerticalAlign::Top, false);
    // Six characters, but only three different glyphs.
    EXPECT_EQ(fresh->BakedGlyphCount(), 3u);
    const uint64_t after = fresh->atlas()->version;
    EXPECT_GT(after, before);
    fresh->Layout("cab", 90, {0, 0, 400, 150}, HorizontalAlign::Left, VerticalAlign::Top, false);
    EXPECT_EQ(fresh->atlas()->version, after) << "another size reuses the same baked glyphs";
    // The atlas's alpha holds the distance field: well inside a glyph it is past the 0.5 outline.
    int inside = 0;
    // Starts at 3 and steps by 4 to read only the alpha bytes. The outline value 0.5 is about 128
    // in a byte, so 150 lies clearly inside.
    for (size_t i = 3; i < fresh->atlas()->pixels.size(); i += 4) inside += fresh->atlas()->pixels[i] > 150 ? 1 : 0;
    EXPECT_GT(inside, 9 + 20) << "more than the white patch is inside a glyph";
}

TEST_F(FontTest, PreparedTextLaysOutWithoutChangingTheAtlasAndNewGlyphsMarkOnlyTheirRows) {
    auto font = Font::Load(std::string(ORCHARD_TEST_CONTENT_DIR) + "/fonts/DejaVuSans.ttf");
    font->Prepare(Font::PrintableAscii());
    // Equal counts also show that loading alone bakes nothing outside this set.
    EXPECT_EQ(font->BakedGlyphCount(), Font::PrintableAscii().size()) << "space to tilde, each once";
    const uint64_t version = font->atlas()->version;
    font->Layout("Level 42: 1,250 coins! (x3) ~best~", 40, {0, 0, 900, 60}, HorizontalAlign::Left, VerticalAlign::Top, false);
    EXPECT_EQ(font->atlas()->version, version) << "no glyph of the text was baked again";

    auto fresh = Font::Load(std::string(ORCHARD_TEST_CONTENT_DIR) + "/fonts/DejaVuSans.ttf");
    fresh->Layout("A", 40, {0, 0, 900, 60}, HorizontalAlign::Left, VerticalAlign::Top, false);
    // A is already baked, so only W is new and only its rows should carry the latest version.
    fresh->Layout("AW", 40, {0, 0, 900, 60}, HorizontalAlign::Left, VerticalAlign::Top, false);
    const Picture& atlas = *fresh->atlas();
    ASSERT_EQ(atlas.rowVersions.size(), static_cast<size_t>(atlas.height));
    const auto changed = std::count(atlas.rowVersions.begin(), atlas.rowVersions.end(), atlas.version);
    EXPECT_GT(changed, 10) << "the new glyph's rows";
    EXPECT_LT(changed, 100) << "and no others";
}

TEST_F(FontTest, BadFontFilesAreReportedByName) {
    // One path does not exist and the other is a readable file that is no font; both errors must
    // contain the path.
    for (const std::string& path : {std::string("/no/such/font.ttf"), std::string(ORCHARD_TEST_CONTENT_DIR) + "/fonts/LICENSE-DejaVu.txt"}) {
        try {
            Font::Load(path);
            ADD_FAILURE() << "loaded " << path;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

}  // namespace
