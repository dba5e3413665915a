#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// A decoded picture asset: pixel size and RGBA8 pixels, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    /// width × height × 4 bytes.
    std::vector<uint8_t> rgba;

    /// Decodes PNG (or any format stb_image reads) bytes; throws ContentError naming `file`.
    static Picture Decode(const std::vector<uint8_t>& bytes, const std::string& file);
};

}  // namespace platform
