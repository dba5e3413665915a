/*
 * Checks that looking up a shader by its bare file name gives the same bytes as its file on disk,
 * and that an unknown or empty name gives an empty result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/render/gl/GlShaderSources.h"

using namespace platform;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps line endings untranslated, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The browser's WebGL 2 takes only ES 3.0 shaders, and only with the version on the first line.
TEST(GlShaderSources, EveryShaderFileIsEmbeddedAsWrittenAndStartsWithTheEs3Version) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ORCHARD_TEST_SHADER_DIR)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string onDisk = ReadFile(entry.path());
        EXPECT_EQ(std::string(GlShaderSource(name)), onDisk);
        // Searching back from position 0 can match only at the very start.
        EXPECT_EQ(onDisk.rfind("#version 300 es\n", 0), 0u);
        ++files;
    }
    // Without this an empty directory would pass.
    EXPECT_GT(files, 0);
}

TEST(GlShaderSources, AnUnknownFileIsEmpty) {
    EXPECT_TRUE(GlShaderSource("missing.frag").empty());
    EXPECT_TRUE(GlShaderSource("").empty());
}

}  // namespace
