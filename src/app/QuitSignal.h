#pragma once

/// Turns SIGINT and SIGTERM into a flag the host loop polls, so a stopped run still ends through
/// the quit hooks (and the save) instead of dying mid-frame.
class QuitSignal {
public:
    /// Installs the handlers.
    static void Install();
    /// True once a signal arrived.
    static bool Raised();
};
