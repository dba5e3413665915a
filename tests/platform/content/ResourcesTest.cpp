/*
 * Checks how resources are read by key from the resources folder under the application's content
 * path: the bytes returned, the empty result for a missing file, and the exception for a key that
 * is refused. The content path is shared by the whole process, so the fixture points it at a
 * folder of its own and puts the old one back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "platform/app/Application.h"
#include "platform/content/Resources.h"

using platform::Application;
using platform::Resources;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldContent_ = Application::contentPath();
        // The process id and the test's name keep test processes that run at the same time out of
        // each other's folders.
        root_ = std::filesystem::path(::testing::TempDir()) /
                ("orchard-resources-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "resources" / "sub");
        Application::SetContentPath(root_.string());
    }
    void TearDown() override {
        Application::SetContentPath(oldContent_);
        std::filesystem::remove_all(root_);
    }
    void Write(const std::string& relative, const std::string& text) {
        // Binary mode keeps "\r\n" as written. The stream does not create folders, so relative may
        // only use sub, which SetUp makes.
        std::ofstream(root_ / "resources" / relative, std::ios::binary) << text;
    }

    std::string oldContent_;
    std::filesystem::path root_;
};

}  // namespace

TEST_F(ResourcesTest, ReadsTheNamedTextFileByteForByte) {
    Write("Table.txt", "a\tb\r\nc\n");
    Write("sub/Nested.txt", "nested");
    EXPECT_EQ(Resources::LoadText("Table"), std::optional<std::string>("a\tb\r\nc\n"));
    EXPECT_EQ(Resources::LoadText("sub/Nested"), std::optional<std::string>("nested"));
    Write("Empty.txt", "");
    // An empty file gives an empty string, which is distinct from the missing value checked in the
    // next test.
    EXPECT_EQ(Resources::LoadText("Empty"), std::optional<std::string>(""));
}

TEST_F(ResourcesTest, MissingResourceIsEmptyNotAFailure) {
    EXPECT_FALSE(Resources::LoadText("NoSuchTable").has_value());
    EXPECT_FALSE(Resources::LoadText("sub").has_value()) << "a folder is not a resource";
}

TEST_F(ResourcesTest, KeysThatLeaveTheFolderAreRefusedByName) {
    Write("Table.txt", "x");
    // "sub/../Table" and "../resources/Table" would both lead back to the file just written, yet
    // they are refused for containing "..".
    for (const std::string key : {"../resources/Table", "sub/../Table", "..", "/etc/passwd", "sub\\Table", "C:Table"}) {
        try {
            Resources::LoadText(key);
            ADD_FAILURE() << "accepted " << key;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + key + "\""), std::string::npos) << e.what();
        }
    }
}

TEST_F(ResourcesTest, BinaryResourcesKeepEveryByte) {
    // The length is given because the text holds zero bytes; without it the string would stop
    // after "RIFF".
    const std::string wav("RIFF\0\0\0\0WAVE\r\n\xff", 15);
    Write("sound.wav", wav);
    const auto bytes = Resources::LoadBytes("sound", ".wav");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), wav);
    EXPECT_FALSE(Resources::LoadBytes("sound", ".ogg").has_value());
    EXPECT_FALSE(Resources::LoadBytes("sound", "").has_value()) << "the name alone is not the file";
    EXPECT_THROW(Resources::LoadBytes("../sound", ".wav"), std::invalid_argument);
    // The extension is checked as well as the name, since it also becomes part of the path.
    EXPECT_THROW(Resources::LoadBytes("sound", "/../../x"), std::invalid_argument);
}
