/*
 * Weights the quadratic's three points directly and builds the cubic by repeated linear blends; t
 * is not clamped, so it should lie between 0 and 1.
 */
#include "level/BezierTool.h"

using platform::Vector3;

Vector3 BezierTool::BezierMath2(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
    float u = 1.0f - t;
    return p0 * (u * u) + p1 * ((u + u) * t) + p2 * (t * t);
}

Vector3 BezierTool::Bezier_3(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    float u = 1.0f - t;
    return (((p0 * u + p1 * t) * u + (p1 * u + p2 * t) * t) * u) + (((p1 * u + p2 * t) * u + (p2 * u + p3 * t) * t) * t);
}
