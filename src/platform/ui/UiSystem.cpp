/*
 * Places UI rectangles on the screen, sends pointer input to the control under it and builds the
 * draw list. A full pass walks the registered canvases, writes the results into each RectTransform
 * it reaches and records them in nodes_, parents before children. Later calls to Layout() place
 * again just the subtrees that moved, unless the layout is dirty or the screen size changed. Hit
 * tests read nodes_ backwards to find the topmost item and drawing reads it forwards; the public
 * queries call Layout() first so that they see current positions.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform {

namespace {

// The layout pass looks this up for every object of every canvas, every frame; an exact type
// test is much cheaper than a dynamic_cast over the component list.
RectTransform* FindRect(const GameObject& go) {
    const auto& comps = go.components();
    for (size_t i = 1; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        // The type must match exactly, so a class derived from RectTransform is not found here.
        if (typeid(*c) == typeid(RectTransform)) return static_cast<RectTransform*>(c);
    }
    return nullptr;
}

// Disabled or inactive canvases above do not count. LayoutAll uses this to pick the roots; a
// canvas with a live one above it is laid out as an ordinary child in that canvas's walk.
bool HasCanvasAbove(const Canvas& canvas) {
    for (const Transform* t = canvas.transform().parent(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return true;
    return false;
}

// The Transform's own part of a UI object's placement: its scale and turn, as a 2D linear map.
Affine2D LocalLinear(const Transform& t) {
    const Vector3& s = t.localScale();
    const Quaternion& q = t.localRotation();
    // A zero vector part means no turn, so the map is just the scale and the two quaternion
    // products are saved.
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) return {s.x, 0.0f, 0.0f, s.y, 0.0f, 0.0f};
    // Turns the x and y axes and drops their z, which flattens a tilt onto the screen. A quarter
    // turn counter-clockwise with scale (2, 1) sends x to (0, 2) and y to (-1, 0).
    Vector3 ex = q * Vector3{1.0f, 0.0f, 0.0f};
    Vector3 ey = q * Vector3{0.0f, 1.0f, 0.0f};
    return {ex.x * s.x, ex.y * s.x, ey.x * s.y, ey.y * s.y, 0.0f, 0.0f};
}

}  // namespace

UiSystem& UiSystem::Get() { return Engine::Current().GetSystem<UiSystem>(); }

// Does nothing when there is no current engine or it has no UI system yet, so callers need not
// check first.
void UiSystem::MarkCurrentLayoutDirty() {
    if (Engine* engine = Engine::TryCurrent())
        if (UiSystem* ui = engine->FindSystem<UiSystem>()) ui->layoutDirty_ = true;
}

// Adding a canvas twice keeps one entry. The list holds plain pointers, so a canvas must be
// removed before it is destroyed.
void UiSystem::AddCanvas(Canvas& canvas) {
    layoutDirty_ = true;
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    layoutDirty_ = true;
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
}

void UiSystem::SetDrawEnabled(bool on) {
    drawEnabled_ = on;
    // Emptied at once, so a host that reads the list afterwards does not get the last frame's
    // commands.
    if (!on) drawList_.Clear();
}

// nodes_ holds plain pointers. Losing an object that a layout pass has visited forces a full pass,
// which rebuilds the list before it is read again.
void UiSystem::OnObjectDestroyed(GameObject& go) {
    if (go.transform().layoutWatched_) layoutDirty_ = true;
}

void UiSystem::Layout() {
    const Engine& engine = Engine::Current();
    const int w = engine.screenWidth(), h = engine.screenHeight();
    // The order of the tests matters: PlaceMoved follows the pointers in nodes_, which may be
    // stale while the layout is dirty, so it must come last.
    if (layoutDirty_ || w != laidWidth_ || h != laidHeight_ || !PlaceMoved()) LayoutAll(w, h);
}

void UiSystem::LayoutAll(int screenW, int screenH) {
    layoutDirty_ = false;
    laidWidth_ = screenW;
    laidHeight_ = screenH;
    // Place stamps this number on the rectangles it writes; one left with an older number was not
    // reached by the latest full pass.
    ++pass_;
    nodes_.clear();
    canvasAreas_.clear();
    ordered_ = canvases_;
    // Sorts a copy, and stably, so canvases with equal sortingOrder stay in the order they were
    // added.
    std::stable_sort(ordered_.begin(), ordered_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    for (Canvas* c : ordered_)
        if (!HasCanvasAbove(*c)) LayoutCanvas(*c, screenW, screenH);
}

void UiSystem::LayoutCanvas(Canvas& canvas, int screenW, int screenH) {
    const Vector2 ref = canvas.referenceResolution();
    const float sw = static_cast<float>(screenW), sh = static_cast<float>(screenH);
    // The smaller ratio makes the whole reference area fit, and the other side gains room. A 1000
    // by 500 reference on a 2000 by 1500 screen gives min(2, 3) = 2 and a canvas of 1000 by 750.
    const float scale = std::min(sw / ref.x, sh / ref.y);
    const Vector2 size{sw / scale, sh / scale};
    canvas.scaleFactor_ = scale;
    canvas.size_ = size;

    const GameObject& go = canvas.gameObject();
    go.transform().layoutWatched_ = true;
    go.transform().layoutMoved_ = false;
    RectTransform* rt = FindRect(go);
    const Vector2 pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    // Local coordinates have the pivot at zero, and toScreen shifts it back so that the lower-left
    // corner lands on pixel (0, 0). With width 1000, scale 2 and pivot 0.5, the left edge is -500
    // and the shift 1000, and -500 * 2 + 1000 = 0.
    const Rect rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    const Affine2D toScreen{scale, 0.0f, 0.0f, scale, pivot.x * size.x * scale, pivot.y * size.y * scale};
    const int area = static_cast<int>(canvasAreas_.size());
    // Stored even when the canvas has no RectTransform; its top nodes then have parent -1 and
    // PlaceNode takes the parent rectangle from here.
    canvasAreas_.push_back({rect, toScreen, scale});
    int node = -1;
    if (rt) {
        Place(*rt, rect, toScreen, false, Rect{}, scale);
        node = AddNode(*rt, go.transform(), -1, area, true);
    }
    LayoutChildren(go.transform(), rect, toScreen, node, false, Rect{}, area);
    if (node >= 0) nodes_[static_cast<size_t>(node)].end = static_cast<int>(nodes_.size());
}

void UiSystem::LayoutChildren(const Transform& parent, const Rect& parentRect, const Affine2D& parentToScreen,
                              int parentNode, bool clipped, const Rect& clip, int canvas) {
    const float scale = canvasAreas_[static_cast<size_t>(canvas)].scale;
    for (const Transform* ct : parent.children()) {
        const GameObject& child = ct->gameObject();
        if (!child.activeInHierarchy() || child.isDestroying()) continue;
        // Set on objects without a rectangle too, since destroying one also takes away the nodes
        // below it.
        ct->layoutWatched_ = true;
        RectTransform* rt = FindRect(child);
        if (!rt) {
            // An object without a rectangle passes its parent's on to its children.
            LayoutChildren(*ct, parentRect, parentToScreen, parentNode, clipped, clip, canvas);
            continue;
        }
        PlaceChild(*rt, *ct, parentRect, parentToScreen, clipped, clip, scale);
        const int node = AddNode(*rt, *ct, parentNode, canvas, false);
        // Clipping affects the children, not the object itself, which was placed with the clip
        // from above. Nested clips intersect: 0..100 and 50..150 leave 50..100.
        if (rt->clipChildren_) {
            const Rect own = rt->screenRect_;
            LayoutChildren(*ct, rt->rect_, rt->localToScreen_, node, true, clipped ? Rect::Intersect(clip, own) : own,
                           canvas);
        } else {
            LayoutChildren(*ct, rt->rect_, rt->localToScreen_, node, clipped, clip, canvas);
        }
        nodes_[static_cast<size_t>(node)].end = static_cast<int>(nodes_.size());
    }
}

// Starts as a leaf with end at node + 1; the caller raises end once the children are in. Callers
// keep the index, not a reference, because a later push_back may move the nodes.
int UiSystem::AddNode(RectTransform& rt, const Transform& t, int parent, int canvas, bool root) {
    const int node = static_cast<int>(nodes_.size());
    nodes_.push_back({&rt, &t, parent, node + 1, canvas, root});
    return node;
}

// Returns false when a full pass is needed. A moved node's subtree is the range from i to end, so
// with i = 3 and end = 7 nodes 3 to 6 are placed again and the walk goes on at 7. Parents come
// first in the range, so children read fresh results.
bool UiSystem::PlaceMoved() {
    for (size_t i = 0; i < nodes_.size();) {
        const Node& n = nodes_[i];
        if (!n.rt->moved_ && !n.transform->layoutMoved_) {
            ++i;
            continue;
        }
        if (n.root) {
            // A root canvas ignores its Transform; its own rectangle's settings need a whole pass.
            if (n.rt->moved_) return false;
            n.transform->layoutMoved_ = false;
            ++i;
            continue;
        }
        const size_t end = static_cast<size_t>(n.end);
        for (size_t j = i; j < end; ++j) PlaceNode(static_cast<int>(j));
        i = end;
    }
    return true;
}

// Places one node from its parent node's results, handing it what LayoutChildren would.
void UiSystem::PlaceNode(int node) {
    const Node& n = nodes_[static_cast<size_t>(node)];
    const CanvasArea& area = canvasAreas_[static_cast<size_t>(n.canvas)];
    if (n.parent < 0) {
        PlaceChild(*n.rt, *n.transform, area.rect, area.toScreen, false, Rect{}, area.scale);
        return;
    }
    const Node& up = nodes_[static_cast<size_t>(n.parent)];
    const RectTransform& p = *up.rt;
    // A root canvas passes no clip to its children even if its clipChildren_ is set, matching
    // LayoutCanvas; the two paths must agree or a moved child would be clipped differently.
    if (up.root) {
        PlaceChild(*n.rt, *n.transform, p.rect_, p.localToScreen_, false, Rect{}, area.scale);
    } else if (p.clipChildren_) {
        const Rect clip = p.hasClip_ ? Rect::Intersect(p.clipRect_, p.screenRect_) : p.screenRect_;
        PlaceChild(*n.rt, *n.transform, p.rect_, p.localToScreen_, true, clip, area.scale);
    } else {
        PlaceChild(*n.rt, *n.transform, p.rect_, p.localToScreen_, p.hasClip_, p.clipRect_, area.scale);
    }
}

void UiSystem::PlaceChild(RectTransform& rt, const Transform& t, const Rect& parentRect,
                          const Affine2D& parentToScreen, bool clipped, const Rect& clip, float scale) {
    // Anchors are fractions of the parent's rectangle and sizeDelta is added to the span between
    // them. With a parent from -500 to 500, anchors 0.25 and 0.75 give -250 to 250, and a
    // sizeDelta of -20 makes the width 480.
    const float ax0 = parentRect.x + rt.anchorMin_.x * parentRect.width;
    const float ay0 = parentRect.y + rt.anchorMin_.y * parentRect.height;
    const float ax1 = parentRect.x + rt.anchorMax_.x * parentRect.width;
    const float ay1 = parentRect.y + rt.anchorMax_.y * parentRect.height;
    const float w = ax1 - ax0 + rt.sizeDelta_.x;
    const float h = ay1 - ay0 + rt.sizeDelta_.y;
    const Vector3& lp = t.localPosition();
    // The pivot's position in the parent's space: the same fraction of the anchor span, plus both
    // offsets. It becomes the translation of the local map, around which scale and turn act.
    const float px = ax0 + (ax1 - ax0) * rt.pivot_.x + rt.anchoredPosition_.x + lp.x;
    const float py = ay0 + (ay1 - ay0) * rt.pivot_.y + rt.anchoredPosition_.y + lp.y;
    const Rect rect{-rt.pivot_.x * w, -rt.pivot_.y * h, w, h};
    Affine2D local = LocalLinear(t);
    local.tx = px;
    local.ty = py;
    Place(rt, rect, parentToScreen * local, clipped, clip, scale);
    t.layoutMoved_ = false;
}

void UiSystem::Place(RectTransform& rt, const Rect& rect, const Affine2D& toScreen, bool clipped, const Rect& clip,
                     float scale) {
    rt.rect_ = rect;
    rt.localToScreen_ = toScreen;
    rt.invertible_ = toScreen.Inverse(rt.screenToLocal_);
    auto& k = rt.screenCorners_;
    k[0] = toScreen.Apply({rect.xMin(), rect.yMin()});
    k[1] = toScreen.Apply({rect.xMin(), rect.yMax()});
    k[2] = toScreen.Apply({rect.xMax(), rect.yMax()});
    k[3] = toScreen.Apply({rect.xMax(), rect.yMin()});
    // A turn or a negative scale can make any corner the outermost, so all four are compared to
    // get the upright bounding box.
    const float x0 = std::min(std::min(k[0].x, k[1].x), std::min(k[2].x, k[3].x));
    const float x1 = std::max(std::max(k[0].x, k[1].x), std::max(k[2].x, k[3].x));
    const float y0 = std::min(std::min(k[0].y, k[1].y), std::min(k[2].y, k[3].y));
    const float y1 = std::max(std::max(k[0].y, k[1].y), std::max(k[2].y, k[3].y));
    rt.screenRect_ = Rect::MinMax(x0, y0, x1, y1);
    const float inv = 1.0f / scale;
    rt.canvasRect_ = Rect{x0 * inv, y0 * inv, (x1 - x0) * inv, (y1 - y0) * inv};
    rt.hasClip_ = clipped;
    rt.clipRect_ = clip;
    rt.layoutPass_ = pass_;
    rt.moved_ = false;
}

int UiSystem::HitNode(Vector2 p) const {
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        const RectTransform* rt = nodes_[static_cast<size_t>(i)].rt;
        const Graphic* g = rt->graphic_;
        if (g && g->raycastTarget() && rt->ContainsScreenPoint(p)) return i;
    }
    return -1;
}

// Climbs from the hit graphic to the nearest node with a control, so a click on a label inside a
// button reaches the button.
Selectable* UiSystem::SelectableOfNode(int node) const {
    for (int n = node; n >= 0; n = nodes_[static_cast<size_t>(n)].parent)
        if (Selectable* s = nodes_[static_cast<size_t>(n)].rt->selectable_) return s;
    return nullptr;
}

Graphic* UiSystem::RaycastGraphic(Vector2 screenPoint) {
    Layout();
    int hit = HitNode(screenPoint);
    return hit >= 0 ? nodes_[static_cast<size_t>(hit)].rt->graphic_ : nullptr;
}

Selectable* UiSystem::SelectableAt(Vector2 screenPoint) {
    Layout();
    int hit = HitNode(screenPoint);
    return hit >= 0 ? SelectableOfNode(hit) : nullptr;
}

Vector2 UiSystem::ScreenPointOf(const RectTransform& rt) {
    Layout();
    // Tested after Layout(), which may have raised pass_. A rectangle outside the laid-out
    // canvases keeps an older stamp and would give an outdated position.
    if (rt.layoutPass_ != pass_)
        throw std::logic_error("UI object '" + rt.gameObject().name() + "' is not under an active Canvas");
    return rt.ScreenCenter();
}

Vector2 UiSystem::ScreenPointOf(const GameObject& go) {
    const RectTransform* rt = go.GetComponent<RectTransform>();
    if (!rt) throw std::logic_error("UI object '" + go.name() + "' has no RectTransform");
    return ScreenPointOf(*rt);
}

void UiSystem::OnInputPhase() {
    const InputState& in = Engine::Current().input();
    // A release belongs to the press before any press of this frame.
    if (in.up()) Release(in.position());
    if (in.down()) {
        Press(in.position());
    } else if (in.held() && pressed_) {
        Drag(in.position());
    }
}

void UiSystem::Press(Vector2 p) {
    // A control still held from an earlier press gets its pointer-up without a click.
    if (Selectable* stale = pressed_.get()) stale->OnPointerUp();
    pressed_ = nullptr;
    Selectable* target = SelectableAt(p);
    // A control that is not interactable absorbs the press; nothing behind it is tried.
    if (!target || !target->IsInteractable()) return;
    pressed_ = target;
    lastPointer_ = p;
    target->OnPointerDown(p);
}

void UiSystem::Release(Vector2 p) {
    Ref<Selectable> target = pressed_;
    pressed_ = nullptr;
    if (!target) return;
    // Looked up before OnPointerUp runs, so that what the handler changes cannot alter which
    // control the pointer was released over.
    Selectable* over = SelectableAt(p);
    const bool onSame = over == target.get();
    target->OnPointerUp();
    // The reference is tested again because OnPointerUp may have destroyed the control or made it
    // non-interactable.
    if (onSame && target && target->IsInteractable()) target->OnPointerClick();
}

// Makes no hit test, so the pressed control keeps receiving drags after the pointer leaves it. An
// unmoved pointer sends nothing.
void UiSystem::Drag(Vector2 p) {
    if (p == lastPointer_) return;
    lastPointer_ = p;
    Layout();
    if (Selectable* s = pressed_.get()) s->OnDrag(p);
}

void UiSystem::OnLayoutPhase() {
    Layout();
    if (drawEnabled_) BuildDrawList();
}

void UiSystem::BuildDrawList() {
    drawList_.Clear();
    for (const Node& n : nodes_) {
        const Graphic* g = n.rt->graphic_;
        if (!g || !g->shown()) continue;
        if (n.rt->hasClip_) {
            const Rect& c = n.rt->clipRect_;
            const Rect& b = n.rt->screenRect_;
            // Skips items wholly outside their clip. The comparisons are strict, so a box that
            // starts at 100 beside a clip ending at 100 is still added.
            if (c.width <= 0.0f || c.height <= 0.0f || b.xMin() > c.xMax() || b.xMax() < c.xMin() ||
                b.yMin() > c.yMax() || b.yMax() < c.yMin())
                continue;
        }
        g->AddDrawCommands(drawList_, *n.rt);
    }
}

}  // namespace platform
