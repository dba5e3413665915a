#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/ui/Affine2D.h"
#include "platform/ui/Rect.h"

namespace platform {

class Graphic;
class Selectable;
class Transform;

/// The rectangle of a user-interface object, placed relative to its parent's rectangle. It sits
/// beside the object's Transform, which still adds to it: the Transform's local position (x, y)
/// moves the rectangle in canvas units, its local scale (x, y) scales it about the pivot and its
/// local rotation turns it about the pivot, so tweens of a Transform animate the UI too.
///
/// Placement: the anchors are fractions of the parent's rectangle (anchorMin = anchorMax pins a
/// point; different values stretch). The size is the anchors' span plus `sizeDelta`; the pivot
/// (fractions of the own rectangle) lands on the anchor point plus `anchoredPosition`.
/// `offsetMin`/`offsetMax` are the edges' distances from the anchors, another view of the same
/// numbers. Children draw in sibling order, later ones on top, and take the pointer first.
///
/// The component's own enabled flag has no effect. The rectangles below are worked out by the UI
/// system's layout pass (in the layout phase and whenever a control is looked up for the pointer,
/// each time only when something it reads changed); they describe the state of the last pass.
/// Every setter here has the next layout place this rectangle and its children again.
class RectTransform final : public Component {
    PLATFORM_COMPONENT(RectTransform)

public:
    RectTransform() = default;
    /// Copies the placement only; layout results and links start fresh.
    RectTransform(const RectTransform& o);
    /// A new scene object `name` under `parent` (at its local origin) holding a RectTransform with
    /// these anchors, anchored position and size delta; the defaults are a new RectTransform's.
    static RectTransform& Create(Transform& parent, const std::string& name, Vector2 anchorMin = {0.5f, 0.5f},
                                 Vector2 anchorMax = {0.5f, 0.5f}, Vector2 anchoredPosition = {},
                                 Vector2 sizeDelta = {100.0f, 100.0f});

    /// Lower-left anchor as fractions of the parent's rectangle.
    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v) {
        anchorMin_ = v;
        moved_ = true;
    }
    /// Upper-right anchor as fractions of the parent's rectangle.
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v) {
        anchorMax_ = v;
        moved_ = true;
    }
    /// Sets both anchors.
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
        moved_ = true;
    }
    /// Pivot as fractions of the own rectangle ((0.5, 0.5) is the centre).
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 v) {
        pivot_ = v;
        moved_ = true;
    }
    /// Position of the pivot relative to the anchor point, in canvas units.
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 v) {
        anchoredPosition_ = v;
        moved_ = true;
    }
    /// Size minus the anchors' span, in canvas units (the plain size when the anchors meet).
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v) {
        sizeDelta_ = v;
        moved_ = true;
    }
    /// Lower-left corner relative to the lower-left anchor.
    Vector2 offsetMin() const;
    /// Moves the lower-left corner, keeping the upper-right one.
    void SetOffsetMin(Vector2 v);
    /// Upper-right corner relative to the upper-right anchor.
    Vector2 offsetMax() const;
    /// Moves the upper-right corner, keeping the lower-left one.
    void SetOffsetMax(Vector2 v);
    /// Whether children are cut to this rectangle (drawing and pointer alike).
    bool clipChildren() const { return clipChildren_; }
    void SetClipChildren(bool clip) {
        clipChildren_ = clip;
        moved_ = true;
    }

    /// Own rectangle in own units, relative to the pivot (x, y is its lower-left corner).
    const Rect& rect() const { return rect_; }
    /// Bounds in canvas units (origin at the canvas's lower-left corner).
    const Rect& canvasRect() const { return canvasRect_; }
    /// Bounds in screen pixels (origin at the screen's lower-left corner).
    const Rect& screenRect() const { return screenRect_; }
    /// Corners in screen pixels: lower-left, upper-left, upper-right, lower-right.
    const std::array<Vector2, 4>& screenCorners() const { return screenCorners_; }
    /// Own units (origin at the pivot) to screen pixels.
    const Affine2D& localToScreen() const { return localToScreen_; }
    /// Screen pixels to own units; false when the rectangle is squashed flat (nothing to hit).
    bool ScreenToLocalPoint(Vector2 screen, Vector2& local) const;
    /// True when the screen point is inside the rectangle and inside every clipping ancestor.
    bool ContainsScreenPoint(Vector2 screen) const;
    /// Centre of the rectangle in screen pixels.
    Vector2 ScreenCenter() const;
    /// The screen box of a part of this rectangle given in own units: its exact corners
    /// (lower-left, upper-left, upper-right, lower-right), the same box unturned about the same
    /// centre, and the turn in degrees counter-clockwise.
    void ScreenBoxOf(const Rect& local, std::array<Vector2, 4>& corners, Rect& box, float& rotationDegrees) const;
    /// The clip rectangle (screen pixels) in force for this object, if any.
    bool hasClip() const { return hasClip_; }
    const Rect& clipRect() const { return clipRect_; }

    /// The live graphic on this object, or null (kept up to date by the components' hooks).
    Graphic* graphic() const { return graphic_; }
    /// The live selectable control on this object, or null.
    Selectable* selectable() const { return selectable_; }
    /// Finds the live graphic and selectable on this object again, skipping `leaving` (a
    /// component on its way out). The UI components call this from their enable/disable hooks.
    void RefreshLinks(const Component* leaving = nullptr);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiSystem;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    bool clipChildren_ = false;

    Rect rect_;
    Rect canvasRect_;
    Rect screenRect_;
    std::array<Vector2, 4> screenCorners_{};
    Affine2D localToScreen_;
    Affine2D screenToLocal_;
    bool invertible_ = false;
    bool hasClip_ = false;
    Rect clipRect_;
    uint64_t layoutPass_ = 0;
    // A placement input changed since the layout last placed this rectangle.
    bool moved_ = false;
    Graphic* graphic_ = nullptr;
    Selectable* selectable_ = nullptr;
};

}  // namespace platform
