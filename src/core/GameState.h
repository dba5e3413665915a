#pragma once

#include <cstdint>

/// The game manager's state: `ready` before the run starts, `running` after.
enum class GameState : int32_t { ready = 0, running = 1 };
