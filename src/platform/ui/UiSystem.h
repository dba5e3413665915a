#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Affine2D.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiDrawList.h"

namespace platform {

class Canvas;
class GameObject;
class Graphic;
class RectTransform;
class Transform;

/// The user interface of one engine: lays out every active canvas, sends the pointer to the
/// controls, and builds the draw list.
///
/// Input phase: a press goes to the control under the pointer (see Selectable for which one);
/// a release on the control that took the press is a click, whose handlers run here. A press and
/// a release inside one frame still click (the input state shows them in consecutive frames).
/// The tree is laid out before every hit test, so what is hit is what the scene holds now.
///
/// Layout phase: lays out every active canvas (so RectTransform results are current after each
/// frame) and, when drawing is on, rebuilds the draw list.
///
/// Layout works only on what changed since the last pass; otherwise the last pass's results
/// stand. A RectTransform setter or a new pose of its Transform has that rectangle and everything
/// below it placed again (by the same arithmetic, so the results are the same as a whole pass).
/// The whole tree is laid out again when its shape may have changed: a UI object's parent,
/// sibling order or active state, a RectTransform or Canvas coming or going, a canvas setting,
/// a canvas's own rectangle, or the screen size.
class UiSystem : public EngineSystem {
public:
    /// The current engine's UI system.
    static UiSystem& Get();

    void OnInputPhase() override;
    void OnLayoutPhase() override;

    /// Turns building of the draw list on or off (hosts with a renderer turn it on).
    void SetDrawEnabled(bool on);
    bool drawEnabled() const { return drawEnabled_; }
    /// The draw list of the last layout phase (empty while drawing is off).
    const UiDrawList& drawList() const { return drawList_; }

    /// Brings the layout of every active canvas up to date now (see above for what it redoes).
    void Layout();
    /// Has the next Layout() lay out the whole tree again.
    void MarkLayoutDirty() { layoutDirty_ = true; }
    /// MarkLayoutDirty() on the current engine's UI system, if there is one (a new system lays
    /// out everything at first anyway).
    static void MarkCurrentLayoutDirty();
    /// The centre in screen pixels of a rectangle, laid out now; the point to press it at.
    /// Throws std::logic_error naming the object when it is not under an active canvas.
    Vector2 ScreenPointOf(const RectTransform& rt);
    /// The same for an object's RectTransform; throws std::logic_error when it has none.
    Vector2 ScreenPointOf(const GameObject& go);
    /// The topmost graphic under a screen point that catches the pointer (laid out now), or null.
    Graphic* RaycastGraphic(Vector2 screenPoint);
    /// The control a press at this point would go to (laid out now): the nearest Selectable at
    /// or above the topmost hit graphic. Null when nothing is hit or the hit has no control; the
    /// result may be one that is not interactable (it then takes no press).
    Selectable* SelectableAt(Vector2 screenPoint);
    /// The control holding the current press, or null.
    Selectable* pressedControl() const { return pressed_.get(); }

    /// Canvases report themselves (their enable and disable hooks).
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    void OnObjectDestroyed(GameObject& go) override;

private:
    // A placed rectangle, in draw order (each before its children).
    struct Node {
        RectTransform* rt;
        const Transform* transform;
        int parent;  // the node of the nearest rectangle above, -1 for none
        int end;     // one past the last node below this one
        int canvas;  // index in canvasAreas_
        bool root;   // the canvas's own rectangle
    };
    // What a root canvas hands its children: its area, its map to the screen and its scale.
    struct CanvasArea {
        Rect rect;
        Affine2D toScreen;
        float scale;
    };

    void LayoutAll(int screenW, int screenH);
    void LayoutCanvas(Canvas& canvas, int screenW, int screenH);
    void LayoutChildren(const Transform& parent, const Rect& parentRect, const Affine2D& parentToScreen, int parentNode,
                        bool clipped, const Rect& clip, int canvas);
    int AddNode(RectTransform& rt, const Transform& t, int parent, int canvas, bool root);
    // Places the nodes that moved since the last pass, with everything below them; false when
    // a canvas's own rectangle moved (only a whole pass places that).
    bool PlaceMoved();
    void PlaceNode(int node);
    void PlaceChild(RectTransform& rt, const Transform& t, const Rect& parentRect, const Affine2D& parentToScreen,
                    bool clipped, const Rect& clip, float scale);
    void Place(RectTransform& rt, const Rect& rect, const Affine2D& toScreen, bool clipped, const Rect& clip,
               float scale);
    void Press(Vector2 screenPoint);
    void Release(Vector2 screenPoint);
    void Drag(Vector2 screenPoint);
    int HitNode(Vector2 screenPoint) const;
    Selectable* SelectableOfNode(int node) const;
    void BuildDrawList();

    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> ordered_;
    std::vector<Node> nodes_;
    std::vector<CanvasArea> canvasAreas_;
    uint64_t pass_ = 0;
    bool layoutDirty_ = true;
    int laidWidth_ = 0;
    int laidHeight_ = 0;
    bool drawEnabled_ = false;
    UiDrawList drawList_;
    Ref<Selectable> pressed_;
    Vector2 lastPointer_;
};

}  // namespace platform
