/*
 * Checks the application name and the save folder that GameBoot sets, with XDG_DATA_HOME pointed
 * at a temporary folder for the length of the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/GameBoot.h"
#include "platform/app/Application.h"
#include "support/ScopedEnv.h"

using platform::Application;

namespace {

// Players' saves live in the folder the game names; a new name would lose them.
TEST(GameBoot, NamesTheGameAndKeepsItsSavesInOrchardBlade) {
    const std::string oldName = Application::name(), oldData = Application::persistentDataPath();
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path xdg =
        std::filesystem::temp_directory_path() / ("orchard-boot-test-" + std::to_string(::getpid()));
    {
        ScopedEnv env("XDG_DATA_HOME", xdg.c_str());
        GameBoot::NameTheGame();
        Application::SetPersistentDataPath("");
        EXPECT_EQ(Application::name(), "Orchard Blade");
        EXPECT_EQ(Application::persistentDataPath(), (xdg / "orchard-blade").string());
    }
    // Name and path are static state of Application, so they are put back for later tests.
    Application::SetName(oldName, "game");
    Application::SetPersistentDataPath(oldData);
    std::filesystem::remove_all(xdg);
}

}  // namespace
