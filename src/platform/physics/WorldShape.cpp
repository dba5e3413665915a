#include "platform/physics/WorldShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr float kParallelEpsilon = 1e-6f;
// Below this core distance two shapes count as deeply interpenetrating.
constexpr float kDeepDistance = 1e-5f;

bool IsRound(const WorldShape& s) { return s.kind != ShapeKind::Box; }

// Closest points of the segments p1-q1 and p2-q2 (Ericson, Real-Time Collision Detection 5.1.9).
// Returns the squared distance; c1 and c2 receive the two points.
float ClosestSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, Vector3& c1,
                            Vector3& c2) {
    const Vector3 d1 = q1 - p1;
    const Vector3 d2 = q2 - p2;
    const Vector3 r = p1 - p2;
    const float a = Vector3::Dot(d1, d1);
    const float e = Vector3::Dot(d2, d2);
    const float f = Vector3::Dot(d2, r);
    const float eps = 1e-12f;
    float s = 0.0f;
    float t = 0.0f;
    if (a <= eps && e <= eps) {
        s = t = 0.0f;
    } else if (a <= eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Vector3::Dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Vector3::Dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > kParallelEpsilon * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return (c1 - c2).SqrMagnitude();
}

// The point of the box nearest to p (p itself when inside).
Vector3 ClosestPointOnBox(const Vector3& p, const WorldShape& box) {
    const Vector3 rel = p - box.center;
    Vector3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        const float h = box.halfExtents[i];
        q += box.axes[i] * std::clamp(Vector3::Dot(rel, box.axes[i]), -h, h);
    }
    return q;
}

// Exact squared distance between the segment a-b and an oriented box. In box coordinates the
// squared distance along the segment is convex and piecewise quadratic; its pieces change where
// the segment crosses a face plane, so each piece is minimised in closed form.
float SegmentBoxDistanceSq(const Vector3& a, const Vector3& b, const WorldShape& box, Vector3& segmentPoint,
                           Vector3& boxPoint) {
    const Vector3 rel = a - box.center;
    const Vector3 dir = b - a;
    float p[3], v[3], h[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = Vector3::Dot(rel, box.axes[i]);
        v[i] = Vector3::Dot(dir, box.axes[i]);
        h[i] = box.halfExtents[i];
    }
    float ts[8];
    int n = 0;
    ts[n++] = 0.0f;
    ts[n++] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(v[i]) < 1e-12f) continue;
        for (float plane : {-h[i], h[i]}) {
            const float t = (plane - p[i]) / v[i];
            if (t > 0.0f && t < 1.0f) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i) {
        const float t = ts[i];
        int j = i;
        for (; j > 0 && ts[j - 1] > t; --j) ts[j] = ts[j - 1];
        ts[j] = t;
    }
    float bestT = 0.0f;
    float best = std::numeric_limits<float>::max();
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = ts[k];
        const float t1 = ts[k + 1];
        if (t1 <= t0) continue;
        const float mid = 0.5f * (t0 + t1);
        float qa = 0.0f, qb = 0.0f, qc = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float x = p[i] + mid * v[i];
            float off;
            if (x > h[i]) {
                off = p[i] - h[i];
            } else if (x < -h[i]) {
                off = p[i] + h[i];
            } else {
                continue;
            }
            qa += v[i] * v[i];
            qb += 2.0f * off * v[i];
            qc += off * off;
        }
        float t;
        if (qa > 1e-20f) {
            t = std::clamp(-qb / (2.0f * qa), t0, t1);
        } else {
            t = qb > 0.0f ? t0 : t1;
        }
        const float f = (qa * t + qb) * t + qc;
        if (f < best) {
            best = f;
            bestT = t;
        }
    }
    segmentPoint = a + dir * bestT;
    boxPoint = ClosestPointOnBox(segmentPoint, box);
    return (segmentPoint - boxPoint).SqrMagnitude();
}

// Some unit vector perpendicular to v (up when v is zero).
Vector3 AnyPerpendicular(const Vector3& v) {
    Vector3 c = Vector3::Cross(v, std::fabs(v.y) < 0.9f ? Vector3::Up() : Vector3::Right());
    float m = c.Magnitude();
    return m > 1e-6f ? c / m : Vector3::Up();
}

// Half the box's extent along the unit direction l.
float BoxRadiusAlong(const WorldShape& box, const Vector3& l) {
    return box.halfExtents.x * std::fabs(Vector3::Dot(box.axes[0], l)) +
           box.halfExtents.y * std::fabs(Vector3::Dot(box.axes[1], l)) +
           box.halfExtents.z * std::fabs(Vector3::Dot(box.axes[2], l));
}

bool RoundRound(const WorldShape& a, const WorldShape& b, ShapeContact* contact) {
    Vector3 ca, cb;
    const float d2 = ClosestSegmentSegment(a.segmentA, a.segmentB, b.segmentA, b.segmentB, ca, cb);
    const float r = a.radius + b.radius;
    if (d2 > r * r) return false;
    if (contact) {
        const float d = std::sqrt(d2);
        Vector3 n;
        if (d > kDeepDistance) {
            n = (ca - cb) / d;
        } else {
            // Cores cross: separate across both core directions, or straight up for spheres.
            n = Vector3::Cross(a.segmentB - a.segmentA, b.segmentB - b.segmentA);
            n = n.SqrMagnitude() > 1e-12f ? n.Normalized() : AnyPerpendicular(b.segmentB - b.segmentA);
        }
        contact->normal = n;
        contact->depth = r - d;
        contact->point = cb + n * b.radius;
    }
    return true;
}

// A sphere or capsule against a box. The shallow case separates along the line between the
// closest points; when the core reaches into the box the smallest overlap over the box's face
// axes and the core's edge axes decides.
bool RoundBox(const WorldShape& round, const WorldShape& box, ShapeContact* contact) {
    Vector3 onCore, onBox;
    const float d2 = SegmentBoxDistanceSq(round.segmentA, round.segmentB, box, onCore, onBox);
    if (d2 > round.radius * round.radius) return false;
    if (!contact) return true;
    const float d = std::sqrt(d2);
    if (d > kDeepDistance) {
        contact->normal = (onCore - onBox) / d;
        contact->depth = round.radius - d;
        contact->point = onBox;
        return true;
    }
    Vector3 candidates[6];
    int count = 0;
    for (int i = 0; i < 3; ++i) candidates[count++] = box.axes[i];
    const Vector3 core = round.segmentB - round.segmentA;
    for (int i = 0; i < 3; ++i) {
        Vector3 c = Vector3::Cross(core, box.axes[i]);
        float m = c.Magnitude();
        if (m > 1e-4f) candidates[count++] = c / m;
    }
    const Vector3 roundCenter = (round.segmentA + round.segmentB) * 0.5f;
    float bestDepth = std::numeric_limits<float>::max();
    Vector3 bestNormal = box.axes[1];
    for (int k = 0; k < count; ++k) {
        const Vector3& l = candidates[k];
        const float pa = Vector3::Dot(round.segmentA, l);
        const float pb = Vector3::Dot(round.segmentB, l);
        const float rMin = std::min(pa, pb) - round.radius;
        const float rMax = std::max(pa, pb) + round.radius;
        const float c = Vector3::Dot(box.center, l);
        const float e = BoxRadiusAlong(box, l);
        const float up = c + e - rMin;    // move the round along +l by this much
        const float down = rMax - (c - e);  // or along -l by this much
        const bool positive = Vector3::Dot(roundCenter - box.center, l) >= 0.0f;
        const float depth = positive ? up : down;
        if (depth < bestDepth) {
            bestDepth = depth;
            bestNormal = positive ? l : -l;
        }
    }
    contact->normal = bestNormal;
    contact->depth = bestDepth;
    contact->point = onCore + bestNormal * (bestDepth - round.radius);
    return true;
}

// Separating-axis test of two oriented boxes over their 15 candidate axes (Gottschalk).
bool NonNegative(const Vector3& v) { return v.x >= 0.0f && v.y >= 0.0f && v.z >= 0.0f; }

// True when b's centre lies well inside box a: in from each face by a thousandth of a's largest
// half size. Every separating axis of the full test then shows an overlap of at least that
// margin, far more than the test's rounding, so the full test would say the same: a quick yes
// for a small box deep in a big one.
bool CentreWellInside(const WorldShape& a, const WorldShape& b) {
    const Vector3& h = a.halfExtents;
    const float margin = 1e-3f * std::max(h.x, std::max(h.y, h.z));
    const Vector3 d = b.center - a.center;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(Vector3::Dot(d, a.axes[i])) <= h[i] - margin)) return false;
    return true;
}

bool BoxBox(const WorldShape& a, const WorldShape& b, ShapeContact* contact) {
    if (!contact && NonNegative(a.halfExtents) && NonNegative(b.halfExtents) &&
        (CentreWellInside(a, b) || CentreWellInside(b, a)))
        return true;
    float rot[3][3], absRot[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            rot[i][j] = Vector3::Dot(a.axes[i], b.axes[j]);
            absRot[i][j] = std::fabs(rot[i][j]) + kParallelEpsilon;
        }
    }
    const Vector3 d = b.center - a.center;
    const float t[3] = {Vector3::Dot(d, a.axes[0]), Vector3::Dot(d, a.axes[1]), Vector3::Dot(d, a.axes[2])};
    const float ha[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
    const float hb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};

    float bestFace = std::numeric_limits<float>::max();
    Vector3 bestFaceNormal;
    float bestEdge = std::numeric_limits<float>::max();
    Vector3 bestEdgeNormal;

    for (int i = 0; i < 3; ++i) {
        const float ra = ha[i];
        const float rb = hb[0] * absRot[i][0] + hb[1] * absRot[i][1] + hb[2] * absRot[i][2];
        const float overlap = ra + rb - std::fabs(t[i]);
        if (overlap < 0.0f) return false;
        if (overlap < bestFace) {
            bestFace = overlap;
            bestFaceNormal = t[i] > 0.0f ? -a.axes[i] : a.axes[i];
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ha[0] * absRot[0][j] + ha[1] * absRot[1][j] + ha[2] * absRot[2][j];
        const float rb = hb[j];
        const float dist = t[0] * rot[0][j] + t[1] * rot[1][j] + t[2] * rot[2][j];
        const float overlap = ra + rb - std::fabs(dist);
        if (overlap < 0.0f) return false;
        if (overlap < bestFace) {
            bestFace = overlap;
            bestFaceNormal = dist > 0.0f ? -b.axes[j] : b.axes[j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ha[i1] * absRot[i2][j] + ha[i2] * absRot[i1][j];
            const float rb = hb[j1] * absRot[i][j2] + hb[j2] * absRot[i][j1];
            const float dist = t[i2] * rot[i1][j] - t[i1] * rot[i2][j];
            const float overlap = ra + rb - std::fabs(dist);
            if (overlap < 0.0f) return false;
            if (!contact) continue;
            // Parallel edges give no axis; the face axes already cover that case.
            const float len = std::sqrt(std::max(0.0f, 1.0f - rot[i][j] * rot[i][j]));
            if (len < 1e-3f) continue;
            const float depth = overlap / len;
            if (depth < bestEdge) {
                bestEdge = depth;
                Vector3 l = Vector3::Cross(a.axes[i], b.axes[j]) / len;
                bestEdgeNormal = Vector3::Dot(l, d) > 0.0f ? -l : l;
            }
        }
    }
    if (!contact) return true;
    // Face contacts are steadier for resting boxes; take an edge only when clearly shallower.
    const bool edge = bestEdge < 0.95f * bestFace - 1e-4f;
    const Vector3 n = edge ? bestEdgeNormal : bestFaceNormal;
    const float depth = edge ? bestEdge : bestFace;
    // The deepest corners of a along -n, averaged, lifted onto b's surface.
    float deepest = -std::numeric_limits<float>::max();
    Vector3 corners[8];
    float reach[8];
    for (int k = 0; k < 8; ++k) {
        const float sx = (k & 1) ? 1.0f : -1.0f, sy = (k & 2) ? 1.0f : -1.0f, sz = (k & 4) ? 1.0f : -1.0f;
        corners[k] = a.center + a.axes[0] * (sx * ha[0]) + a.axes[1] * (sy * ha[1]) + a.axes[2] * (sz * ha[2]);
        reach[k] = -Vector3::Dot(corners[k], n);
        deepest = std::max(deepest, reach[k]);
    }
    Vector3 sum;
    int used = 0;
    const float tolerance = 1e-3f + 1e-3f * (ha[0] + ha[1] + ha[2]);
    for (int k = 0; k < 8; ++k) {
        if (reach[k] >= deepest - tolerance) {
            sum += corners[k];
            ++used;
        }
    }
    contact->normal = n;
    contact->depth = depth;
    contact->point = sum / static_cast<float>(used) + n * depth;
    return true;
}

}  // namespace

WorldShape WorldShape::Sphere(const Vector3& center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = s.segmentA = s.segmentB = center;
    s.radius = std::fabs(radius);
    return s;
}

WorldShape WorldShape::Capsule(const Vector3& a, const Vector3& b, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.segmentA = a;
    s.segmentB = b;
    s.center = (a + b) * 0.5f;
    s.radius = std::fabs(radius);
    return s;
}

WorldShape WorldShape::Box(const Vector3& center, const Vector3& axisX, const Vector3& axisY, const Vector3& axisZ,
                           const Vector3& halfExtents) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = s.segmentA = s.segmentB = center;
    s.axes[0] = axisX;
    s.axes[1] = axisY;
    s.axes[2] = axisZ;
    s.halfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    return s;
}

Bounds WorldShape::bounds() const {
    if (kind == ShapeKind::Box) {
        Vector3 e;
        for (int i = 0; i < 3; ++i) {
            e[i] = halfExtents.x * std::fabs(axes[0][i]) + halfExtents.y * std::fabs(axes[1][i]) +
                   halfExtents.z * std::fabs(axes[2][i]);
        }
        return {center, e};
    }
    const Vector3 r{radius, radius, radius};
    return Bounds::FromMinMax(Vector3::Min(segmentA, segmentB) - r, Vector3::Max(segmentA, segmentB) + r);
}

void WorldShape::Translate(const Vector3& delta) {
    center += delta;
    segmentA += delta;
    segmentB += delta;
}

float WorldShape::innerRadius() const {
    if (kind == ShapeKind::Box) return std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z));
    return radius;
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b, ShapeContact* contact) {
    if (IsRound(a) && IsRound(b)) return RoundRound(a, b, contact);
    if (IsRound(a)) return RoundBox(a, b, contact);
    if (IsRound(b)) {
        if (!RoundBox(b, a, contact)) return false;
        if (contact) {
            // Seen from the box: the opposite direction, and the round's deepest point.
            contact->point = contact->point - contact->normal * contact->depth;
            contact->normal = -contact->normal;
        }
        return true;
    }
    return BoxBox(a, b, contact);
}

}  // namespace platform
