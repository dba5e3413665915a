/*
 * Checks where the application keeps its data. A folder set explicitly comes first; otherwise the
 * path is built from XDG_DATA_HOME, or from .local/share under HOME, plus the second name given to
 * SetName. Name and folder are process-wide, so the fixture saves them before a test and puts them
 * back afterwards, and the tests work under a temporary root of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/app/Application.h"
#include "support/ScopedEnv.h"

using platform::Application;

namespace {

// Keeps the process-wide name and data folder of the other tests.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldName_ = Application::name();
        oldData_ = Application::persistentDataPath();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = std::filesystem::temp_directory_path() / ("orchard-app-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
    }
    void TearDown() override {
        Application::SetName(oldName_, "game");
        Application::SetPersistentDataPath(oldData_);
        std::filesystem::remove_all(root_);
    }
    std::string oldName_, oldData_;
    std::filesystem::path root_;
};

TEST_F(ApplicationTest, TheDefaultDataFolderIsNamedByTheHost) {
    const std::string xdg = (root_ / "xdg").string(), home = (root_ / "home").string();
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {xdg.c_str(), home.c_str(), xdg + "/fruit-game"},
        {"", home.c_str(), home + "/.local/share/fruit-game"},
        {nullptr, home.c_str(), home + "/.local/share/fruit-game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg);
        ScopedEnv homeEnv("HOME", c.home);
        Application::SetName("Fruit Game", "fruit-game");
        Application::SetPersistentDataPath("");  // back to the default
        EXPECT_EQ(Application::persistentDataPath(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << "made on first use";
        EXPECT_EQ(Application::name(), "Fruit Game");
    }
}

// The folder is set before the name here, so a later SetName must not bring the default path back.
TEST_F(ApplicationTest, AGivenDataFolderWinsOverTheName) {
    Application::SetPersistentDataPath((root_ / "given").string());
    Application::SetName("Fruit Game", "fruit-game");
    EXPECT_EQ(Application::persistentDataPath(), (root_ / "given").string());
}

}  // namespace
