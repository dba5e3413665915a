#pragma once

#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/Color.h"
#include "platform/render/RenderList.h"
#include "platform/scene/Component.h"

namespace platform {

/// A ribbon behind a moving object, drawn facing the camera.
///
/// Each late frame step it looks at the object's world position: a point is kept whenever the
/// object has moved `minVertexDistance` from the last kept point, and the ribbon runs from the
/// oldest kept point to where the object is now. Points older than `time` seconds (scaled time)
/// drop off the tail. Width and colour blend from start (at the object) to end (at `time` old);
/// a colour gradient, when given, runs along the same way and tints that blend.
///
/// The trail starts empty whenever the component becomes enabled and active, and when the
/// object jumps more than `teleportDistance` in one frame (a respawn, not a swing). Copies
/// made by Instantiate start empty.
class TrailRenderer : public Component {
    PLATFORM_COMPONENT(TrailRenderer)

public:
    /// One kept point: where and when (scaled seconds).
    struct Point {
        Vector3 position;
        double time = 0.0;
    };

    /// Seconds a point stays in the trail.
    float time = 0.5f;
    /// Width at the object and at the tail, in world units.
    float startWidth = 0.2f;
    float endWidth = 0.0f;
    /// Colour at the object and at the tail.
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.0f);
    /// Colours along the trail, evenly spaced from the object (first) to the tail (last) and
    /// blended between; each point's colour is the start-to-end blend times the gradient there.
    /// Empty: the blend alone.
    std::vector<Color> colorGradient;
    /// Distance the object must move before a new point is kept.
    float minVertexDistance = 0.05f;
    /// A move longer than this in one frame clears the trail first; 0 never clears.
    float teleportDistance = 5.0f;
    /// Off stops adding points; the trail left behind still fades out.
    bool emitting = true;

    /// Drops every point.
    void Clear();
    /// Kept points, oldest first (the object's current position is not among them).
    const std::vector<Point>& points() const { return state_.points; }
    /// Points the ribbon is drawn through: the kept ones plus the object's current position.
    int positionCount() const;
    /// The gradient's colour `f` of the way from the object (0) to the tail (1); white when empty.
    Color GradientAt(float f) const;
    /// Fills `out` with the ribbon (points oldest first, a width and colour per point); false,
    /// leaving `out` empty, when there is no ribbon to draw (fewer than two points).
    bool BuildStrip(TrailStrip& out) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

private:
    // What a copy does not take: it starts empty.
    struct State {
        std::vector<Point> points;
        Vector3 head;
        double headTime = 0.0;
        double now = 0.0;
        bool hasHead = false;

        State() = default;
        State(const State&) {}
        State& operator=(const State&) = delete;
    };

    void Record(const Vector3& position, double now);

    State state_;
};

}  // namespace platform
