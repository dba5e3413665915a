#pragma once

#include <cstdint>

/// How the next hop of the path traversal travels.
enum class ActionType : int32_t { move = 0, jump = 1 };
