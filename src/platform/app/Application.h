#pragma once

#include <string>

namespace platform {

/// Process-wide facts about the running application: its name, where its data and content live.
/// The host names the game (SetName) before anything reads the data folder.
class Application {
public:
    /// The game's name as players see it (window titles); "Game" until the host names it.
    static const std::string& name();
    /// Names the game: `displayName` for titles, `dataFolderName` for the default data folder.
    static void SetName(const std::string& displayName, const std::string& dataFolderName);
    /// The persistent data folder: --data-dir, else $XDG_DATA_HOME/<data folder name>,
    /// else ~/.local/share/<data folder name>. Created on first use.
    static const std::string& persistentDataPath();
    /// Sets the persistent data folder (the command line and tests do this).
    static void SetPersistentDataPath(const std::string& path);
    /// The content folder holding resources/ and assets/.
    static const std::string& contentPath();
    /// Sets the content folder.
    static void SetContentPath(const std::string& path);
    /// True in headless runs (null renderer, simulated clock).
    static bool isHeadless();
    static void SetHeadless(bool headless);
};

}  // namespace platform
