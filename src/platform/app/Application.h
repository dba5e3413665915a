#pragma once

#include <string>

namespace platform {

/// Process-wide facts about the running application: where its data and content live.
class Application {
public:
    /// The persistent data folder: --data-dir, else $XDG_DATA_HOME/orchard-blade,
    /// else ~/.local/share/orchard-blade. Created on first use.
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
