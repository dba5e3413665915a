#pragma once

#include "platform/math/Vector2.h"

namespace platform {

/// A 2D affine map: p' = (a·x + c·y + tx, b·x + d·y + ty). The user interface keeps one per
/// rectangle, from the rectangle's own units (origin at its pivot) to screen pixels.
struct Affine2D {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    /// The map of a point.
    constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The map of a direction (no translation).
    constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// This map after `o` (o applied first).
    constexpr Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b,         b * o.a + d * o.b,         a * o.c + c * o.d,
                b * o.c + d * o.d,         a * o.tx + c * o.ty + tx,  b * o.tx + d * o.ty + ty};
    }
    /// Area factor of the map (negative when it mirrors).
    constexpr float Determinant() const { return a * d - b * c; }
    /// The inverse map; false (and `out` untouched) when the map squashes the plane to a line.
    bool Inverse(Affine2D& out) const {
        float det = Determinant();
        if (det > -1e-12f && det < 1e-12f) return false;
        float inv = 1.0f / det;
        out.a = d * inv;
        out.b = -b * inv;
        out.c = -c * inv;
        out.d = a * inv;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }

    /// Moving by (x, y).
    static constexpr Affine2D Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    /// Uniform scaling about the origin.
    static constexpr Affine2D Scaling(float s) { return {s, 0, 0, s, 0, 0}; }
};

}  // namespace platform
