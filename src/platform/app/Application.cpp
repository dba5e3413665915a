/*
 * Keeps the application's name, folders and headless flag in one function-local state that the
 * accessors share. The default data folder is worked out from the environment when it is first
 * asked for.
 */
#include "platform/app/Application.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

struct AppState {
    std::string name = "Game";
    std::string dataFolderName = "game";
    std::string dataPath;
    std::string contentPath = "content";
    bool headless = false;
};

AppState& State() {
    static AppState state;
    return state;
}

std::string DefaultDataPath(const std::string& folder) {
    // An empty variable counts as unset, here and for HOME; with neither, the folder lies under
    // the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + folder;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/" + folder;
    return "./" + folder + "-data";
}

}  // namespace

const std::string& Application::persistentDataPath() {
    AppState& s = State();
    // The result is stored, so a later SetName no longer changes it, while SetPersistentDataPath
    // still replaces it.
    if (s.dataPath.empty()) s.dataPath = DefaultDataPath(s.dataFolderName);
    std::error_code ec;
    // Repeated on each call, so a folder removed meanwhile is made again. File system failures
    // land in ec instead of being thrown, and the path is returned either way.
    std::filesystem::create_directories(s.dataPath, ec);
    return s.dataPath;
}

const std::string& Application::name() { return State().name; }

void Application::SetName(const std::string& displayName, const std::string& dataFolderName) {
    State().name = displayName;
    State().dataFolderName = dataFolderName;
}

void Application::SetPersistentDataPath(const std::string& path) { State().dataPath = path; }
const std::string& Application::contentPath() { return State().contentPath; }
void Application::SetContentPath(const std::string& path) { State().contentPath = path; }
bool Application::isHeadless() { return State().headless; }
void Application::SetHeadless(bool headless) { State().headless = headless; }

}  // namespace platform
