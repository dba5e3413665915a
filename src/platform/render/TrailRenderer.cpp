/*
 * Keeps a timed history of an object's positions and turns it into a ribbon. Each late frame
 * Record drops expired points, may keep a new one and moves the head, the object's latest
 * position. BuildStrip then reads that state without changing it, measuring ages from the time of
 * the last Record.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/math/Mathf.h"
#include "platform/render/RenderRegistry.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace platform {

void TrailRenderer::Clear() {
    state_.points.clear();
    state_.hasHead = false;
}

int TrailRenderer::positionCount() const {
    int n = static_cast<int>(state_.points.size());
    // A head equal to the last kept point is not counted, as it would add a segment of no length.
    if (state_.hasHead && (state_.points.empty() || !(state_.points.back().position == state_.head))) ++n;
    return n;
}

void TrailRenderer::Record(const Vector3& position, double now) {
    std::vector<Point>& pts = state_.points;
    state_.now = now;
    // Points are stored in time order, so the expired ones are all at the front.
    size_t expired = 0;
    while (expired < pts.size() && now - pts[expired].time >= static_cast<double>(time)) ++expired;
    if (expired > 0) pts.erase(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(expired));

    if (!emitting) {
        // The head stays where the last point was made, so the tail can shrink to nothing.
        if (state_.hasHead && now - state_.headTime >= static_cast<double>(time)) state_.hasHead = false;
        return;
    }
    // Compares with last frame's head, not the last kept point, and clears before adding so no
    // ribbon spans the jump.
    if (state_.hasHead && teleportDistance > 0.0f && Vector3::Distance(position, state_.head) > teleportDistance) Clear();
    if (time <= 0.0f) {
        Clear();
        return;
    }
    // Measured from the last kept point, so small steps add up: at 0.05, steps of 0.02 keep a
    // point on the third.
    if (pts.empty() || Vector3::Distance(position, pts.back().position) >= minVertexDistance) pts.push_back({position, now});
    state_.head = position;
    state_.headTime = now;
    state_.hasHead = true;
}

Color TrailRenderer::GradientAt(float f) const {
    if (colorGradient.empty()) return Color::White();
    // With three colours, f = 0.75 gives 1.5, halfway between the second and third.
    const float at = Mathf::Clamp01(f) * static_cast<float>(colorGradient.size() - 1);
    const size_t i = std::min(static_cast<size_t>(at), colorGradient.size() - 1);
    const size_t next = std::min(i + 1, colorGradient.size() - 1);
    return Color::Lerp(colorGradient[i], colorGradient[next], at - static_cast<float>(i));
}

bool TrailRenderer::BuildStrip(TrailStrip& out) const {
    out.points.clear();
    out.widths.clear();
    out.colors.clear();
    // Also keeps the division by time below from meeting zero.
    if (positionCount() < 2 || time <= 0.0f) return false;
    const double now = state_.now;
    auto add = [&](const Vector3& p, double at) {
        float f = Mathf::Clamp01(static_cast<float>((now - at) / static_cast<double>(time)));
        out.points.push_back(p);
        out.widths.push_back(Mathf::LerpUnclamped(startWidth, endWidth, f));
        out.colors.push_back(Color::Lerp(startColor, endColor, f) * GradientAt(f));
    };
    for (const Point& p : state_.points) add(p.position, p.time);
    // At least two positions were counted, so a kept point exists and back() is valid.
    if (state_.hasHead && !(state_.points.back().position == state_.head)) add(state_.head, state_.headTime);
    return true;
}

void TrailRenderer::OnEnable() {
    Clear();
    RenderRegistry::Add(RenderRegistry::Get().trailRenderers, this);
}

void TrailRenderer::OnDisable() {
    if (RenderRegistry* r = RenderRegistry::Find()) RenderRegistry::Remove(r->trailRenderers, this);
}

void TrailRenderer::OnLateFrame() { Record(transform().position(), Time::timeAsDouble()); }

}  // namespace platform
