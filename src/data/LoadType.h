#pragma once

#include <cstdint>

/// Which backend ResManager loads assets from.
enum class LoadType : int32_t {
    /// The engine's content store (the assets under content/assets/).
    Halvorn = 0,
    /// Not wired: loads yield nothing.
    Addressable = 1,
    /// Not wired: loads yield nothing.
    Database = 2,
};
