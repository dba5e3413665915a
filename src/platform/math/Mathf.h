#pragma once
// Scalar helpers shared by the math types. All game math is single precision.

#include <algorithm>
#include <cmath>

namespace platform {

/// Float constants and small scalar helpers.
struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 57.29578f;
    static constexpr float Epsilon = 1e-6f;

    /// Clamps v into [lo, hi].
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    /// Clamps v into [0, 1].
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    /// Linear interpolation with t clamped to [0, 1].
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    /// Linear interpolation without clamping.
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Wraps an angle in degrees into [0, 360).
    static float Repeat360(float deg) {
        float r = std::fmod(deg, 360.0f);
        if (r < 0.0f) r += 360.0f;
        if (r >= 360.0f) r -= 360.0f;
        return r;
    }
    /// True when a and b differ by less than a relative tolerance.
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
    }
};

}  // namespace platform
