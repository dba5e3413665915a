/*
 * Checks that a change made after a layout gives, in the next frame, the same result as laying the
 * whole UI out afresh. A case builds the scene, optionally prepares it, runs a frame and describes
 * it as text; then it applies one change, runs another frame and describes it again. After that
 * the layout is marked dirty and redone in full for a third description. The second and third must
 * match exactly, and the second must differ from the first. A new input to the layout needs an
 * entry in Cases() to be covered.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

// The scene every case starts from:
//   Canvas (rect)
//     panel (rect, stretched with a margin)
//       group (no rect: hands the panel's rectangle on)
//         item (rect and image, pinned to the upper-right corner)
//       badge (rect and image, lying over the item)
//     other (rect and image, pinned to the lower-left)
//   Overlay (a second canvas, sorting order 1, with an image over the middle of "other")
// The rectangles are held weakly: some cases destroy them.
struct Scene {
    // Plain pointers for the two canvases and the group. The group's dangles once its case has
    // destroyed the object, so Describe looks the group up by path instead of using it.
    Canvas* canvas;
    Ref<RectTransform> canvasRect;
    Ref<RectTransform> panel;
    GameObject* group;
    Ref<RectTransform> item;
    Ref<RectTransform> badge;
    Ref<RectTransform> other;
    Canvas* overlay;
};

// One change to try. The name also becomes part of the test's name, so its letters and digits must
// differ from those of the other cases.
struct LayoutCase {
    const char* name;
    std::function<void(Scene&)> prepare;  // before the first layout (may be empty)
    std::function<void(Scene&, Engine&)> change;
};

// What a layout decides for the scene, with floats written exactly: each rectangle's own
// rectangle, corners and clip, or that it is not laid out, and which graphic the pointer finds
// at the probe points.
std::string Describe(const Scene& s, UiSystem& ui, const std::vector<Vector2>& probes) {
    std::ostringstream out;
    // Hexadecimal floats lose no digits, so comparing the text compares the values bit for bit,
    // with no tolerance.
    out << std::hexfloat;
    const Transform& root = s.canvas->transform();
    // Looked up anew on each call: the group may have been destroyed or moved away, and "fresh"
    // exists only after the case that creates it. Find gives null for a missing path, and the line
    // then reads "none".
    const Transform* group = root.Find("panel/group");
    const Transform* fresh = root.Find("panel/fresh");
    const std::pair<const char*, const RectTransform*> rects[] = {
        {"canvas", s.canvasRect.get()},
        {"panel", s.panel.get()},
        {"group", group ? group->gameObject().GetComponent<RectTransform>() : nullptr},
        {"item", s.item.get()},
        {"badge", s.badge.get()},
        {"other", s.other.get()},
        {"fresh", fresh ? fresh->gameObject().GetComponent<RectTransform>() : nullptr},
    };
    for (const auto& [name, rt] : rects) {
        out << name << ": ";
        if (!rt) {
            out << "none\n";
            continue;
        }
        try {
            // Called only for its exception, which marks a rectangle that is off the canvas or
            // inactive. Its old numbers must not be printed, as they would say nothing about the
            // current layout.
            ui.ScreenPointOf(*rt);
        } catch (const std::logic_error&) {
            out << "not laid out\n";
            continue;
        }
        const Rect& r = rt->rect();
        out << r.x << ',' << r.y << ' ' << r.width << ',' << r.height << " |";
        for (const Vector2& k : rt->screenCorners()) out << ' ' << k.x << ',' << k.y;
        if (rt->hasClip()) {
            const Rect& c = rt->clipRect();
            out << " | clip " << c.x << ',' << c.y << ' ' << c.width << ',' << c.height;
        }
        out << '\n';
    }
    // Hits reveal what the rectangles can't: sibling order, sorting order and a switched-off
    // canvas change no numbers above, only the graphic found.
    for (Vector2 p : probes) {
        const Graphic* g = ui.RaycastGraphic(p);
        out << "hit: " << (g ? g->gameObject().name() : "nothing") << '\n';
    }
    return out.str();
}

class UiSystemLayoutTest : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // On a 1080 x 1920 canvas the panel spans 226..854 x 394..1526. The item's centre is then
    // (824, 1486) and the badge's (804, 1476), so the badge's centre lies inside the item, and
    // moving the badge behind the group changes what is hit there.
    Scene Build() {
        Scene s{};
        s.canvas = &canvas();
        s.canvasRect = canvasObject().GetComponent<RectTransform>();
        s.panel = AddRect(canvasObject(), "panel", {0.2f, 0.2f}, {0.8f, 0.8f}, {0, 0}, {-20, -20});
        // Made by hand because AddRect would give it a RectTransform, and the scene needs a plain
        // object between two rectangles.
        s.group = GameObject::Create("group");
        s.group->transform().SetParent(&s.panel->transform(), false);
        s.item = AddRect(*s.group, "item", {1, 1}, {1, 1}, {-30, -40}, {80, 60});
        s.item->gameObject().AddComponent<Image>();
        s.badge = AddRect(s.panel->gameObject(), "badge", {1, 1}, {1, 1}, {-50, -50}, {80, 60});
        s.badge->gameObject().AddComponent<Image>();
        s.other = AddRect(canvasObject(), "other", {0, 0}, {0, 0}, {200, 300}, {300, 300});
        s.other->gameObject().AddComponent<Image>();
        GameObject* overlay = GameObject::Create("Overlay");
        s.overlay = overlay->AddComponent<Canvas>();
        // Places the cover above "other" to begin with, so lowering the order or disabling this
        // canvas uncovers "other" at the second probe.
        s.overlay->SetSortingOrder(1);
        overlay->AddComponent<RectTransform>();
        // Over the middle of "other", away from the item and the badge.
        AddRect(*overlay, "cover", {0, 0}, {0, 0}, {200, 300}, {100, 100}).gameObject().AddComponent<Image>();
        return s;
    }
};

// A function with a local static, so the list is complete when the suite is registered during
// static initialisation, whatever the order of other globals.
const std::vector<LayoutCase>& Cases() {
    static const std::vector<LayoutCase> cases = {
        {"anchorMin", {}, [](Scene& s, Engine&) { s.panel->SetAnchorMin({0.1f, 0.3f}); }},
        {"anchorMax", {}, [](Scene& s, Engine&) { s.panel->SetAnchorMax({0.9f, 0.7f}); }},
        {"anchors", {}, [](Scene& s, Engine&) { s.panel->SetAnchors({0, 0}, {0.5f, 0.5f}); }},
        {"pivot", {}, [](Scene& s, Engine&) { s.item->SetPivot({0, 1}); }},
        {"anchoredPosition", {}, [](Scene& s, Engine&) { s.panel->SetAnchoredPosition({15, -25}); }},
        {"sizeDelta", {}, [](Scene& s, Engine&) { s.panel->SetSizeDelta({40, 10}); }},
        {"offsetMin", {}, [](Scene& s, Engine&) { s.panel->SetOffsetMin({30, 30}); }},
        {"offsetMax", {}, [](Scene& s, Engine&) { s.panel->SetOffsetMax({-5, -60}); }},
        {"clipChildren", {}, [](Scene& s, Engine&) { s.panel->SetClipChildren(true); }},
        {"a clipping parent's move", [](Scene& s) { s.panel->SetClipChildren(true); },
         [](Scene& s, Engine&) { s.panel->SetAnchoredPosition({0, 200}); }},
        {"localPosition", {}, [](Scene& s, Engine&) { s.panel->transform().SetLocalPosition({12, 34, 0}); }},
        {"localScale", {}, [](Scene& s, Engine&) { s.panel->transform().SetLocalScale({0.5f, 2, 1}); }},
        {"localRotation", {}, [](Scene& s, Engine&) { s.panel->transform().SetLocalRotation(Quaternion::Euler({0, 0, 30})); }},
        {"the item's own pose", {}, [](Scene& s, Engine&) { s.item->transform().SetLocalPosition({-200, 0, 0}); }},
        {"a move inside the clip of an unchanged parent", [](Scene& s) { s.panel->SetClipChildren(true); },
         [](Scene& s, Engine&) { s.item->SetAnchoredPosition({-300, -200}); }},
        {"a plain object's new parent", {}, [](Scene& s, Engine&) { s.group->transform().SetParent(&s.other->transform(), false); }},
        {"a rectangle's new parent", {}, [](Scene& s, Engine&) { s.badge->transform().SetParent(&s.other->transform(), false); }},
        {"leaving the canvas", {}, [](Scene& s, Engine&) { s.item->transform().SetParent(nullptr, false); }},
        {"joining the canvas", [](Scene& s) { s.item->transform().SetParent(nullptr, false); },
         [](Scene& s, Engine&) { s.item->transform().SetParent(&s.group->transform(), false); }},
        {"sibling order", {}, [](Scene& s, Engine&) { s.badge->transform().SetAsFirstSibling(); }},
        {"a plain object switched off", {}, [](Scene& s, Engine&) { s.group->SetActive(false); }},
        {"a plain object switched on", [](Scene& s) { s.group->SetActive(false); },
         [](Scene& s, Engine&) { s.group->SetActive(true); }},
        {"an object with a switched-off rectangle deactivated", [](Scene& s) { s.item->SetEnabled(false); },
         [](Scene& s, Engine&) { s.item->gameObject().SetActive(false); }},
        {"a plain object switched on over a switched-off rectangle",
         [](Scene& s) {
             // Both are switched off, but the change brings back only the group, so the item's
             // rectangle must stay out of the layout when its parent returns.
             s.item->SetEnabled(false);
             s.group->SetActive(false);
         },
         [](Scene& s, Engine&) { s.group->SetActive(true); }},
        {"a rectangle added to a plain object", {}, [](Scene& s, Engine&) { s.group->AddComponent<RectTransform>(); }},
        {"a rectangle destroyed", {}, [](Scene& s, Engine&) { Object::DestroyImmediate(s.panel->gameObject().GetComponent<RectTransform>()); }},
        {"an object destroyed", {}, [](Scene& s, Engine&) { Object::DestroyImmediate(s.group); }},
        {"a new rectangle", {}, [](Scene& s, Engine&) {
             // Describe finds it under the path "panel/fresh", so the name has to match.
             RectTransform::Create(s.panel->transform(), "fresh", {0, 0}, {0, 0}, {5, 5}, {10, 10});
         }},
        {"reference resolution", {}, [](Scene& s, Engine&) { s.canvas->SetReferenceResolution({540, 960}); }},
        {"the canvas's own pivot", {}, [](Scene& s, Engine&) { s.canvasRect->SetPivot({0, 0}); }},
        {"screen size", {}, [](Scene&, Engine& e) { e.SetScreenSize(720, 1600); }},
        {"sorting order", {}, [](Scene& s, Engine&) { s.overlay->SetSortingOrder(-1); }},
        {"a canvas switched off", {}, [](Scene& s, Engine&) { s.overlay->SetEnabled(false); }},
    };
    return cases;
}

}  // namespace

// Change one thing the layout reads after a layout and run a frame: its layout phase must give
// what a whole pass gives, and something must differ from before (so the change mattered).
TEST_P(UiSystemLayoutTest, AChangeAfterALayoutShowsInTheNextFrame) {
    const LayoutCase& c = GetParam();
    Scene s = Build();
    // Most cases leave this empty, and calling an empty std::function would throw.
    if (c.prepare) c.prepare(s);
    engine().RunFrames(1);
    // The badge's centre (where it lies over the item) and the middle of "other" (under the cover).
    const std::vector<Vector2> probes = {s.badge->ScreenCenter(), s.other->ScreenCenter()};
    const std::string before = Describe(s, ui(), probes);

    c.change(s, engine());
    engine().RunFrames(1);
    // Must be read before the layout is marked dirty, since the full pass writes its results to
    // the same rectangles.
    const std::string after = Describe(s, ui(), probes);
    // Forces a full pass with the scene unchanged, which gives the reference for the comparison.
    ui().MarkLayoutDirty();
    ui().Layout();
    const std::string whole = Describe(s, ui(), probes);

    EXPECT_EQ(after, whole) << c.name;
    // Guards the check above, which would pass without proving anything if the change had no
    // effect on the description.
    EXPECT_NE(after, before) << c.name << ": the change should show";
}

INSTANTIATE_TEST_SUITE_P(EachInput, UiSystemLayoutTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             std::string name;
                             // Test names may not hold spaces or punctuation, so only letters and
                             // digits are kept: "a clipping parent's move" becomes
                             // "aclippingparentsmove". The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });
