/*
 * Converts between the stored placement (anchored position, size delta, pivot) and edge offsets,
 * and answers point and box queries through the matrices of the last layout pass. Placement
 * setters only raise `moved_`, so a query made right after one still sees the old rectangle until
 * layout runs again. The component hooks mark the whole layout dirty instead, and enabling or
 * disabling also refreshes the cached graphic and selectable.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace platform {

RectTransform& RectTransform::Create(Transform& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                                     Vector2 anchoredPosition, Vector2 sizeDelta) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent, false);
    RectTransform* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetAnchoredPosition(anchoredPosition);
    rt->SetSizeDelta(sizeDelta);
    return *rt;
}

// A placement field added later must be listed here too, or copies take its default. The links
// stay out because they point at components of the source's object.
RectTransform::RectTransform(const RectTransform& o)
    : Component(o),
      anchorMin_(o.anchorMin_),
      anchorMax_(o.anchorMax_),
      pivot_(o.pivot_),
      anchoredPosition_(o.anchoredPosition_),
      sizeDelta_(o.sizeDelta_),
      clipChildren_(o.clipChildren_) {}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

void RectTransform::SetOffsetMin(Vector2 v) {
    // The size absorbs the whole shift and the position the part that holds the opposite edge
    // still. With pivot 0.5, size 100 and position 0, moving the left offset from -50 to -30 gives
    // size 80 and position 10, so the right offset stays 50.
    Vector2 shift = v - offsetMin();
    sizeDelta_ -= shift;
    anchoredPosition_ += Vector2{shift.x * (1.0f - pivot_.x), shift.y * (1.0f - pivot_.y)};
    moved_ = true;
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1.0f - pivot_.x),
            anchoredPosition_.y + sizeDelta_.y * (1.0f - pivot_.y)};
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 shift = v - offsetMax();
    sizeDelta_ += shift;
    anchoredPosition_ += Vector2{shift.x * pivot_.x, shift.y * pivot_.y};
    moved_ = true;
}

bool RectTransform::ScreenToLocalPoint(Vector2 screen, Vector2& local) const {
    // On false `local` is left untouched, so callers must test the result before reading it.
    if (!invertible_) return false;
    local = screenToLocal_.Apply(screen);
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    // The clip is in screen pixels, so it is tested against the raw point, before the conversion
    // to own units.
    if (hasClip_ && !clipRect_.Contains(screen)) return false;
    Vector2 local;
    return ScreenToLocalPoint(screen, local) && rect_.Contains(local);
}

Vector2 RectTransform::ScreenCenter() const { return localToScreen_.Apply(rect_.center()); }

void RectTransform::ScreenBoxOf(const Rect& local, std::array<Vector2, 4>& corners, Rect& box,
                                float& rotationDegrees) const {
    const Affine2D& m = localToScreen_;
    corners[0] = m.Apply({local.xMin(), local.yMin()});
    corners[1] = m.Apply({local.xMin(), local.yMax()});
    corners[2] = m.Apply({local.xMax(), local.yMax()});
    corners[3] = m.Apply({local.xMax(), local.yMin()});
    // Without turn, shear or mirroring, the corners already span the box. The sign tests matter
    // because a = d = -1 with b = c = 0 is half a turn, which has to take the path below to get
    // its angle.
    if (m.b == 0.0f && m.c == 0.0f && m.a >= 0.0f && m.d >= 0.0f) {
        box = Rect::MinMax(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
        rotationDegrees = 0.0f;
        return;
    }
    Vector2 centre = m.Apply(local.center());
    // The lengths of (a, b) and (c, d) are the pixels per own unit along the rectangle's two axes.
    // With a = 0 and b = 2, a width of 100 becomes 200 pixels and atan2 gives 90 degrees.
    float w = local.width * std::sqrt(m.a * m.a + m.b * m.b);
    float h = local.height * std::sqrt(m.c * m.c + m.d * m.d);
    box = Rect{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    rotationDegrees = std::atan2(m.b, m.a) * Mathf::Rad2Deg;
}

// Both links are cleared first, so the early return leaves them null. Otherwise the first active
// match in component order wins, which decides between several graphics on one object.
void RectTransform::RefreshLinks(const Component* leaving) {
    graphic_ = nullptr;
    selectable_ = nullptr;
    if (this == leaving || !gameObject().activeInHierarchy()) return;
    for (const auto& c : gameObject().components()) {
        Component* comp = c.get();
        if (comp == leaving || !comp->isActiveAndEnabled()) continue;
        if (!graphic_)
            if (auto* g = dynamic_cast<Graphic*>(comp)) graphic_ = g;
        if (!selectable_)
            if (auto* s = dynamic_cast<Selectable*>(comp)) selectable_ = s;
    }
}

// A rectangle joining or leaving the tree changes the whole layout.
void RectTransform::OnCreate() { UiSystem::MarkCurrentLayoutDirty(); }

void RectTransform::OnEnable() {
    UiSystem::MarkCurrentLayoutDirty();
    RefreshLinks();
}

// Switching the component itself off changes nothing (a rectangle has no "off"); going inactive
// or being destroyed drops the links.
void RectTransform::OnDisable() {
    UiSystem::MarkCurrentLayoutDirty();
    // Passing `this` makes RefreshLinks stop with both links null; passing null lets it search
    // again, so the links survive when only the flag was switched off.
    RefreshLinks(enabled() ? this : nullptr);
}

void RectTransform::OnDestroy() { UiSystem::MarkCurrentLayoutDirty(); }

}  // namespace platform
