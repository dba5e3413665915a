#include "platform/app/Application.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

struct AppState {
    std::string dataPath;
    std::string contentPath = "content";
    bool headless = false;
};

AppState& State() {
    static AppState state;
    return state;
}

std::string DefaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/orchard-blade";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/orchard-blade";
    return "./orchard-blade-data";
}

}  // namespace

const std::string& Application::persistentDataPath() {
    AppState& s = State();
    if (s.dataPath.empty()) s.dataPath = DefaultDataPath();
    std::error_code ec;
    std::filesystem::create_directories(s.dataPath, ec);
    return s.dataPath;
}

void Application::SetPersistentDataPath(const std::string& path) { State().dataPath = path; }
const std::string& Application::contentPath() { return State().contentPath; }
void Application::SetContentPath(const std::string& path) { State().contentPath = path; }
bool Application::isHeadless() { return State().headless; }
void Application::SetHeadless(bool headless) { State().headless = headless; }

}  // namespace platform
