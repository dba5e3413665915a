/*
 * Gathers the texts of the content files and of the opened windows and checks that both cut font
 * faces have a glyph for each character. Lacking turns one text and one face into report lines;
 * the tests join these into a single string and expect it to be empty, so one run lists the gaps
 * together instead of stopping at the first. The counts of texts guard against a pass that merely
 * found nothing to check.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "platform/render/Font.h"
#include "platform/ui/Text.h"
#include "support/GameFixture.h"

// The fonts under content/fonts are cut to the characters the game shows (tools/cut_fonts.py);
// these tests fail when a text shows a character the cut faces lack.

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Walks the JSON value recursively and adds its strings to the set, which drops repeats within one
// file. Numbers, booleans and nulls are passed over.
void CollectStrings(const nlohmann::json& value, std::set<std::string>& out) {
    if (value.is_string()) {
        out.insert(value.get<std::string>());
    } else if (value.is_structured()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Object keys count as text too, so a key with a character the faces lack also fails
            // the test. Arrays have no keys, and it.key() may not be called on them.
            if (value.is_object()) out.insert(it.key());
            CollectStrings(*it, out);
        }
    }
}

struct Face {
    const char* file;
    std::shared_ptr<platform::Font> font;
};

std::vector<Face> CutFaces() {
    std::vector<Face> faces;
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        faces.push_back({file, platform::Font::Load(std::string(ORCHARD_TEST_CONTENT_DIR) + "/fonts/" + file)});
    return faces;
}

// The characters of `text` a face lacks, as "U+25B6 in <where>" lines.
std::string Lacking(const Face& face, const std::string& text, const std::string& where) {
    std::string out;
    for (uint32_t c : platform::Font::DecodeUtf8(text)) {
        // Control characters such as line feeds need no glyph. Anything else without one is
        // reported, padded to at least four hex digits: 0xE9 becomes U+00E9.
        if (c < 0x20 || c == 0x7F || face.font->HasGlyph(c)) continue;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        out += std::string(face.file) + " lacks " + code + " of \"" + text + "\" in " + where + "\n";
    }
    return out;
}

class ContentFontsTest : public GameFixture {};

}  // namespace

TEST(ContentFonts, EveryTextOfTheContentFilesIsInBothCutFaces) {
    std::string problems;
    int texts = 0;
    for (const Face& face : CutFaces()) {
        for (const auto& entry : fs::recursive_directory_iterator(ORCHARD_TEST_CONTENT_DIR)) {
            const fs::path& path = entry.path();
            std::set<std::string> strings;
            if (path.extension() == ".json") {
                // A file that is not valid JSON makes parse throw, which fails the test as well.
                CollectStrings(nlohmann::json::parse(ReadFile(path)), strings);
            } else if (path.extension() == ".txt" && path.parent_path().filename() != "fonts") {
                // A text file is checked whole, as one string; those directly in a folder named
                // fonts are left out.
                strings.insert(ReadFile(path));
            }
            for (const std::string& text : strings) {
                problems += Lacking(face, text, path.filename().string());
                ++texts;
            }
        }
    }
    // Texts are counted once per face and per file, so with two faces this needs at least 51
    // strings.
    EXPECT_GT(texts, 100) << "the content's texts were not found";
    EXPECT_EQ(problems, "") << "run tools/cut_fonts.py";
}

TEST(ContentFonts, TheCutFacesHoldPrintableAsciiForTextTheCodeComposes) {
    std::string ascii;
    // Runs from the space to the tilde. Stopping before 0x7F also keeps c from overflowing where
    // char is signed.
    for (char c = 0x20; c < 0x7F; ++c) ascii += c;
    // The three added bytes are U+FFFD in UTF-8, the replacement character for malformed input.
    for (const Face& face : CutFaces()) EXPECT_EQ(Lacking(face, ascii + "\xEF\xBF\xBD", "ASCII"), "");
}

TEST_F(ContentFontsTest, EveryTextOfEveryWindowIsInTheCutFaces) {
    // Each window as the player sees it, with the texts the code fills in.
    for (PageType type : {PageType::main, PageType::shop, PageType::win, PageType::lose}) Open(type);
    std::vector<Face> faces = CutFaces();
    std::string problems;
    int texts = 0;
    for (PageType type : {PageType::main, PageType::shop, PageType::win, PageType::lose}) {
        for (platform::Text* text : Page(type)->GetComponentsInChildren<platform::Text>(true)) {
            for (const Face& face : faces) problems += Lacking(face, text->text(), text->gameObject().name());
            // Counted outside the loop over faces, so here a text counts once.
            ++texts;
        }
    }
    EXPECT_GT(texts, 10);
    EXPECT_EQ(problems, "") << "run tools/cut_fonts.py";
}
