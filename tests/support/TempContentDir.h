#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/app/Application.h"

/// A content folder of the test's own under the temp dir, made current for the test's lifetime
/// (the previous content path comes back afterwards). Write files relative to it.
class TempContentDir {
public:
    TempContentDir() : previous_(platform::Application::contentPath()) {
        root_ = std::filesystem::temp_directory_path() /
                ("orchard-content-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "assets");
        std::filesystem::create_directories(root_ / "resources");
        platform::Application::SetContentPath(root_.string());
    }
    ~TempContentDir() {
        platform::Application::SetContentPath(previous_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempContentDir(const TempContentDir&) = delete;
    TempContentDir& operator=(const TempContentDir&) = delete;

    /// Writes `text` to <root>/<relative>, making folders on the way.
    void Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    /// Copies a file of the real content folder to the same place here.
    void CopyFromContent(const std::string& relative) const {
        const std::filesystem::path to = root_ / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(ORCHARD_TEST_CONTENT_DIR) / relative, to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    /// The full path of a file here, as messages name it.
    std::string File(const std::string& relative) const { return (root_ / relative).string(); }
    const std::filesystem::path& root() const { return root_; }

private:
    std::string previous_;
    std::filesystem::path root_;
};
