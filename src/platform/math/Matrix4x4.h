#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace platform {

/// A 4x4 float matrix stored column-major (m[column * 4 + row]), as OpenGL ES expects.
/// Points are column vectors: p' = M * p.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    /// Element at (row, column).
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    static Matrix4x4 Identity() { return {}; }
    /// Translation, then rotation, then scale applied to a point: T * R * S.
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quaternion& r);
    static Matrix4x4 Scale(const Vector3& s);
    /// Left-handed perspective projection (camera looks along +Z) into OpenGL clip space.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float nearPlane, float farPlane);
    /// Orthographic projection of the box [left, right] x [bottom, top] x [near, far].
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(const Vector4& v) const;
    /// Full inverse; the identity when the matrix is singular.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    /// Transforms a point with the perspective divide.
    Vector3 MultiplyPoint(const Vector3& p) const;
    /// Transforms a point by an affine matrix (no divide).
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    /// Transforms a direction (no translation).
    Vector3 MultiplyVector(const Vector3& v) const;
};

}  // namespace platform
