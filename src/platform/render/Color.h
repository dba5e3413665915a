#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// A colour with straight (not premultiplied) alpha, each channel in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    /// Parses "#RRGGBB" or "#RRGGBBAA"; throws std::invalid_argument naming the text otherwise.
    static Color FromHex(const std::string& hex);
    /// Colour from 0..255 channels.
    static Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    bool operator==(const Color&) const = default;
};

}  // namespace platform
