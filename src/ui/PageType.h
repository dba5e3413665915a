#pragma once

#include <cstdint>

/// The window identifiers of the page manager.
enum class PageType : int32_t { main = 0, win = 1, lose = 2, shop = 3 };
