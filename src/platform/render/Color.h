#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// An RGBA colour with float channels in 0..1 (white by default).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    /// Parses "#RRGGBB" or "#RRGGBBAA" (the '#' optional); throws std::invalid_argument otherwise.
    static Color FromHex(const std::string& hex);
    /// A colour from 8-bit channels.
    static Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    bool operator==(const Color&) const = default;
};

}  // namespace platform
