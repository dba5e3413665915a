#pragma once

namespace platform {

/// A rectangle in screen pixels with (0, 0) at the bottom-left of the screen, y up.
struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr ScreenRect() = default;
    constexpr ScreenRect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const ScreenRect&) const = default;

    /// Right edge.
    constexpr float xMax() const { return x + width; }
    /// Top edge.
    constexpr float yMax() const { return y + height; }
    /// True when (px, py) lies inside or on the edge.
    constexpr bool Contains(float px, float py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
    /// The overlap of two rectangles (zero size when they do not overlap).
    static constexpr ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
        float x0 = a.x > b.x ? a.x : b.x, y0 = a.y > b.y ? a.y : b.y;
        float x1 = a.xMax() < b.xMax() ? a.xMax() : b.xMax(), y1 = a.yMax() < b.yMax() ? a.yMax() : b.yMax();
        return {x0, y0, x1 > x0 ? x1 - x0 : 0.0f, y1 > y0 ? y1 - y0 : 0.0f};
    }
};

}  // namespace platform
