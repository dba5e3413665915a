#pragma once

#include "platform/math/Vector3.h"

namespace platform {

/// A rotation as a unit quaternion (x, y, z, w).
///
/// Euler angles (x, y, z) in degrees turn about Z by z first, then about X by x, then
/// about Y by y: q = qY * qX * qZ. Reading them back gives each angle in [0, 360).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quaternion&) const = default;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    /// Rotation of `degrees` about `axis` (normalised here).
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    /// Rotation from Euler angles in degrees, Z then X then Y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
    /// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
    /// Normalised linear interpolation along the shorter way, t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    /// Spherical interpolation along the shorter way, t clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    /// Rotation that undoes q.
    static Quaternion Inverse(const Quaternion& q);
    /// Angle in degrees between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Unit quaternion of q (identity for a zero quaternion).
    static Quaternion Normalize(const Quaternion& q);

    /// Euler angles in degrees, each in [0, 360).
    Vector3 EulerAngles() const;

    /// Composition: (a * b) rotates by b first, then by a.
    Quaternion operator*(const Quaternion& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x,
                w * o.w - x * o.x - y * o.y - z * o.z};
    }
    /// The vector v rotated by this rotation.
    Vector3 operator*(const Vector3& v) const {
        // t = 2 * cross(q.xyz, v); v' = v + w * t + cross(q.xyz, t)
        Vector3 q{x, y, z};
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
};

}  // namespace platform
