#pragma once

#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/tween/ColorTarget.h"

namespace platform {

class RectTransform;
class UiDrawList;

/// Base of every control that draws (Image, Text): a colour, and whether it catches the pointer.
/// It draws inside the RectTransform of its object; without one it draws nothing.
///
/// The colour drawn is `color` times the tint a Selectable puts on its target graphic (white
/// when none). A graphic can be hidden without being disabled (a toggle's check mark), which
/// keeps its own enabled flag for the game. A TweenAnimation of kind colour or alpha animates
/// `color`.
class Graphic : public Component, public ColorTarget {
public:
    static const char* StaticTypeName() { return "Graphic"; }

    /// The graphic's own colour (white by default).
    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    /// Whether the pointer stops at this graphic (a hit goes to the nearest Selectable above it).
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    /// The tint a Selectable applies for its state (normal, pressed, disabled).
    const Color& tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; }
    /// False while hidden by a control (a toggle's check mark when off); hidden graphics draw
    /// nothing but still catch the pointer.
    bool shown() const { return shown_; }
    void SetShown(bool shown) { shown_ = shown; }
    /// `color` times `tint`.
    Color drawnColor() const;

    Vector4 GetTweenColor() const override { return {color_.r, color_.g, color_.b, color_.a}; }
    void SetTweenColor(const Vector4& c) override { color_ = Color(c.x, c.y, c.z, c.w); }

    /// The RectTransform on this object, or null.
    RectTransform* rectTransform() const;
    /// Adds this graphic's draw commands, placed by `rt` (the layout pass calls it in draw order).
    virtual void AddDrawCommands(UiDrawList& list, const RectTransform& rt) const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;

private:
    Color color_;
    bool raycastTarget_ = true;
    Color tint_;
    bool shown_ = true;
};

}  // namespace platform
