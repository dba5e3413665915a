#pragma once

#include <functional>

#include "platform/scene/EngineSystem.h"

/// One thing that happened to a thrown fruit.
struct PlayEvent {
    enum class Kind {
        thrown,  ///< a fruit left a thrower's hand
        cut,     ///< a paid cut finished; `pieces` is what the mesh cut gave
        breach,  ///< a whole fruit reached the player and ended the run
    };
    Kind kind = Kind::thrown;
    /// Pieces the cut gave (0, 1 or 2).
    int pieces = 0;
    /// Coins the cut paid.
    int paid = 0;
    /// The cut was of a whole fruit (not of a piece).
    bool whole = false;
    /// Real seconds the fruit spent inside the main camera's view before it reached the player.
    float seenSeconds = 0.0f;
};

/// Where the fruit components report what happens to thrown fruit, for a watcher such as the bot's
/// event lines. It exists only when a watcher made it (`Engine::GetSystem<PlayRecord>()`); without
/// one the reports cost a lookup and nothing else.
class PlayRecord : public platform::EngineSystem {
public:
    /// Called for every report.
    std::function<void(const PlayEvent&)> listener;

    /// Passes `event` to the current engine's record, if there is one.
    static void Report(const PlayEvent& event);
};
