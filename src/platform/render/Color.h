#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// A colour with straight (not premultiplied) alpha, each channel in 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    /// Component-wise product (tinting).
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    /// Every channel scaled by s, alpha included.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    /// Component-wise sum, alpha included (glows adding up).
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }

    /// The same colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    /// Linear blend of all four channels, t clamped to [0, 1].
    static constexpr Color Lerp(const Color& x, const Color& y, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    /// Colour from 0..255 channels.
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    /// Parses "#RRGGBB" or "#RRGGBBAA" (the '#' may be left out); throws std::invalid_argument
    /// naming the text when it is not one of those.
    static Color FromHex(const std::string& hex);
    /// Like FromHex, but reports a bad text by returning false and leaving `out` alone.
    static bool TryFromHex(const std::string& hex, Color& out);
    /// "#RRGGBBAA" with channels rounded to bytes.
    std::string ToHex() const;
    /// Channel c (0..1, clamped) as a byte.
    static uint8_t ToByte(float c);

    /// Opaque white.
    static constexpr Color White() { return {1, 1, 1, 1}; }
    /// Opaque black.
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    /// Fully transparent black.
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace platform
