#pragma once

#include <cmath>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector3.h"

namespace platform {

/// An axis-aligned box given by its centre and half-extents.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& c, const Vector3& e) : center(c), extents(e) {}

    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    /// Box spanning [lo, hi].
    static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    /// Grows the box to hold p.
    void Encapsulate(const Vector3& p) { *this = FromMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    /// Grows the box to hold `o`.
    void Encapsulate(const Bounds& o) { *this = FromMinMax(Vector3::Min(min(), o.min()), Vector3::Max(max(), o.max())); }
    /// The box around this one carried by the affine matrix `m` (a mesh's local bounds put in
    /// the world by its object's matrix).
    Bounds Transformed(const Matrix4x4& m) const {
        Vector3 e;
        for (int r = 0; r < 3; ++r) {
            e[r] = std::fabs(m.At(r, 0)) * extents.x + std::fabs(m.At(r, 1)) * extents.y +
                   std::fabs(m.At(r, 2)) * extents.z;
        }
        return {m.MultiplyPoint3x4(center), e};
    }
    /// True when p lies inside or on the box.
    bool Contains(const Vector3& p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    /// True when the two boxes overlap or touch.
    bool Intersects(const Bounds& o) const {
        Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
};

}  // namespace platform
