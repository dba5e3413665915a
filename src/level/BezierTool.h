#pragma once

#include "platform/math/Vector3.h"

/// Quadratic and cubic Bézier points.
class BezierTool {
public:
    /// With u = 1 − t: (u·u)·p0 + ((u + u)·t)·p1 + (t·t)·p2.
    static platform::Vector3 BezierMath2(const platform::Vector3& p0, const platform::Vector3& p1,
                                         const platform::Vector3& p2, float t);
    /// The cubic point u³·p0 + 3u²t·p1 + 3ut²·p2 + t³·p3, evaluated in nested form.
    static platform::Vector3 Bezier_3(const platform::Vector3& p0, const platform::Vector3& p1,
                                      const platform::Vector3& p2, const platform::Vector3& p3, float t);
};
