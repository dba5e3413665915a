#pragma once

#include <cstdint>

/// What a fruit object is: `full`, a whole fruit, or `huff`, a piece made by a cut.
enum class FruitType : int32_t { full = 0, huff = 1 };
