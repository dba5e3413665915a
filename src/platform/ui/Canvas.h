#pragma once

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace platform {

/// The root of a user interface (the game's is the object named "Canvas"). Its area is laid out
/// for a reference size of 1080 x 1920 units scaled to fit the screen: one canvas unit is
/// min(screen width / 1080, screen height / 1920) pixels, and the canvas covers the whole screen,
/// so a screen taller or wider than the reference gives the canvas more units that way.
///
/// The canvas's own RectTransform, if it has one, is set to the whole area; children place
/// themselves in it. Canvases draw in `sortingOrder` (then in the order they became active);
/// a Canvas below another Canvas is laid out as part of the outer one. A root canvas ignores its
/// own Transform: it always covers the screen.
class Canvas final : public Component {
    PLATFORM_COMPONENT(Canvas)

public:
    /// Size in canvas units that the layout is designed for.
    Vector2 referenceResolution() const { return referenceResolution_; }
    /// Sets the reference size (non-positive sides count as 1).
    void SetReferenceResolution(Vector2 size);
    /// Draw order among canvases: higher draws later, on top.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);

    /// Pixels per canvas unit, as of the last layout pass.
    float scaleFactor() const { return scaleFactor_; }
    /// The canvas's area in canvas units, as of the last layout pass.
    Vector2 size() const { return size_; }
    /// Canvas units of a screen point (pixels from the lower-left corner), by the last layout.
    Vector2 ScreenToCanvasPoint(Vector2 screen) const;
    /// Canvas units of where the main camera sees the world point; false (and `out` untouched)
    /// when there is no main camera or the point is behind it.
    bool WorldToCanvasPoint(const Vector3& world, Vector2& out) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;

    Vector2 referenceResolution_{1080.0f, 1920.0f};
    int sortingOrder_ = 0;
    float scaleFactor_ = 1.0f;
    Vector2 size_{1080.0f, 1920.0f};
};

}  // namespace platform
