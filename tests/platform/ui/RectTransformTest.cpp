/*
 * Builds small trees of rectangles under the fixture's canvas, lets the UI lay them out and
 * compares the results with figures worked out by hand. A case sets anchors, pivot, offsets or the
 * transform, then runs Layout() or a frame, and reads canvasRect() in canvas units or screenRect()
 * in pixels. Y grows upwards and a rectangle's x and y are its lower-left corner, so positive
 * offsets push in from the lower left and negative ones from the upper right. The later cases turn
 * to the pointer: stacking order, clipping, and the refusal of objects that are not on an active
 * canvas.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/ui/RectTransform.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

// The tolerance absorbs float rounding from scaling and rotation; `what` tells a failure's screen
// size or step, since many checks share this helper.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
}

// Canvas units to pixels. Position scales along with size because the canvas starts at the
// screen's origin: at 0.5, {860, 2270, 200, 100} becomes {430, 1135, 100, 50}.
Rect Scaled(const Rect& r, float s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

// Width and height are in pixels, the four rectangles in canvas units; their pixel values are
// derived with Scaled() rather than listed.
struct ScreenCase {
    int width, height;
    float scale;
    Vector2 canvasSize;
    Rect corner;   // pinned to the upper-right corner
    Rect panel;    // stretched with offsets
    Rect centred;  // pinned to the panel's centre
    Rect bar;      // stretched along the bottom
};

class RectTransformTest : public UiFixture {};

}  // namespace

TEST_F(RectTransformTest, AnchoredAndStretchedRectanglesFollowTheScreen) {
    const std::vector<ScreenCase> cases = {
        // Reference size: one unit per pixel.
        {1080, 1920, 1.0f, {1080, 1920}, {860, 1790, 200, 100}, {10, 20, 1040, 1860}, {480, 925, 100, 50},
         {20, 60, 1040, 150}},
        // Half the width and a taller shape: half a pixel per unit, the canvas grows upwards.
        {540, 1200, 0.5f, {1080, 2400}, {860, 2270, 200, 100}, {10, 20, 1040, 2340}, {480, 1165, 100, 50},
         {20, 60, 1040, 150}},
    };
    RectTransform& corner = AddRect(canvasObject(), "corner", {1, 1}, {1, 1}, {-20, -30}, {200, 100});
    // Changing the pivot keeps the anchored position, so (-20, -30) now places the upper-right
    // corner: 1080 - 20 - 200 = 860 and 1920 - 30 - 100 = 1790.
    corner.SetPivot({1, 1});
    RectTransform& panel = AddRect(canvasObject(), "panel", {0, 0}, {1, 1});
    panel.SetOffsetMin({10, 20});
    panel.SetOffsetMax({-30, -40});
    // A child of the panel, so it centres on the panel's (530, 950) and not on the canvas's (540,
    // 960); the uneven margins make the two differ.
    RectTransform& centred = AddRect(panel.gameObject(), "centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    // The anchors differ in x only, so the width is relative (1080 - 40 = 1040) and the height is
    // a plain 150. With the pivot on the bottom edge, 60 is where that edge lies.
    RectTransform& bar = AddRect(canvasObject(), "bar", {0, 0}, {1, 0}, {0, 60}, {-40, 150});
    bar.SetPivot({0.5f, 0});

    for (const ScreenCase& c : cases) {
        const std::string screen = std::to_string(c.width) + "x" + std::to_string(c.height);
        engine().SetScreenSize(c.width, c.height);
        // The same rectangles live through both sizes; the frame is what makes the canvas and its
        // children take up the new one.
        engine().RunFrames(1);
        EXPECT_FLOAT_EQ(canvas().scaleFactor(), c.scale) << screen;
        EXPECT_EQ(canvas().size(), c.canvasSize) << screen;
        const std::vector<std::pair<const RectTransform*, Rect>> expected = {
            {&corner, c.corner}, {&panel, c.panel}, {&centred, c.centred}, {&bar, c.bar}};
        for (const auto& [rt, rect] : expected) {
            const std::string what = screen + " " + rt->name();
            ExpectRect(rt->canvasRect(), rect, what + " canvas");
            ExpectRect(rt->screenRect(), Scaled(rect, c.scale), what + " screen");
        }
    }
}

TEST_F(RectTransformTest, OffsetsPlaceTheEdgesWhateverThePivot) {
    for (Vector2 pivot : {Vector2{0.5f, 0.5f}, Vector2{0.2f, 0.7f}, Vector2{1, 0}}) {
        // The odd position and size are there to be overwritten: the two offsets together must
        // determine both, or traces of 33, -12, 70 and 5 would show in the result.
        RectTransform& rt = AddRect(canvasObject(), "page", {0.1f, 0.2f}, {0.9f, 0.6f}, {33, -12}, {70, 5});
        rt.SetPivot(pivot);
        rt.SetOffsetMin({10, 20});
        rt.SetOffsetMax({-30, -40});
        EXPECT_NEAR(rt.offsetMin().x, 10, 1e-4f);
        EXPECT_NEAR(rt.offsetMin().y, 20, 1e-4f);
        EXPECT_NEAR(rt.offsetMax().x, -30, 1e-4f);
        EXPECT_NEAR(rt.offsetMax().y, -40, 1e-4f);
        ui().Layout();
        // Anchors span x 108..972 and y 384..1152 of the 1080 x 1920 canvas.
        ExpectRect(rt.canvasRect(), Rect::MinMax(118, 404, 942, 1112), "pivot");
        // Destroyed at once, so the next pivot is tried with a single "page" on the canvas.
        Object::DestroyImmediate(&rt.gameObject());
    }
}

TEST_F(RectTransformTest, ZeroOffsetsOnStretchedAnchorsFillTheParent) {
    RectTransform& page = AddRect(canvasObject(), "page", {0, 0}, {1, 1}, {15, -40}, {-200, 300});
    page.SetOffsetMin({0, 0});
    page.SetOffsetMax({0, 0});
    ui().Layout();
    ExpectRect(page.canvasRect(), {0, 0, 1080, 1920}, "page");
}

TEST_F(RectTransformTest, TheTransformMovesScalesAndTurnsTheRectangle) {
    // Centred on (540, 960), it spans 440..640 x 910..1010 before anything is moved.
    RectTransform& rt = AddRect(canvasObject(), "img", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    rt.transform().SetLocalPosition({5, 7, 0});
    ui().Layout();
    ExpectRect(rt.screenRect(), {445, 917, 200, 100}, "moved");

    rt.transform().SetLocalPosition({0, 0, 0});
    // The zero z scale must not matter: the flat rectangle still shrinks around its pivot to 100 x
    // 50.
    rt.transform().SetLocalScale({0.5f, 0.5f, 0});
    ui().Layout();
    ExpectRect(rt.screenRect(), {490, 935, 100, 50}, "half scale about the pivot");
    EXPECT_EQ(rt.rect().width, 200) << "the own rectangle keeps its size";

    rt.transform().SetLocalScale({1, 1, 1});
    rt.transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
    ui().Layout();
    // Width and height swap around (540, 960). The lower-left corner, (-100, -50) from the pivot,
    // turns to (50, -100), which is (590, 860).
    ExpectRect(rt.screenRect(), {490, 860, 100, 200}, "quarter turn");
    // Counter-clockwise: the lower-left corner swings to the lower right.
    EXPECT_NEAR(rt.screenCorners()[0].x, 590, 1e-3f);
    EXPECT_NEAR(rt.screenCorners()[0].y, 860, 1e-3f);
    EXPECT_TRUE(rt.ContainsScreenPoint({540, 1050})) << "inside the turned rectangle";
    EXPECT_FALSE(rt.ContainsScreenPoint({630, 960})) << "inside the unturned one only";
}

TEST_F(RectTransformTest, AParentsScaleCarriesItsChildren) {
    RectTransform& parent = AddRect(canvasObject(), "parent", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    // Unscaled, its centre is (150, 150) from the parent's; the parent's half scale makes that
    // (75, 75) and the size 50, so it starts at 540 + 75 - 25 = 590 and 960 + 75 - 25 = 1010.
    RectTransform& child = AddRect(parent.gameObject(), "child", {1, 1}, {1, 1}, {-50, -50}, {100, 100});
    parent.transform().SetLocalScale({0.5f, 0.5f, 1});
    ui().Layout();
    // The parent spans 440..640 x 860..1060 on screen; the child sits in its upper-right quarter.
    ExpectRect(child.screenRect(), {590, 1010, 50, 50}, "child");
}

TEST_F(RectTransformTest, LaterSiblingsAreOnTopAndInactiveOnesAreLeftOut) {
    RectTransform& under = AddRect(canvasObject(), "under");
    RectTransform& over = AddRect(canvasObject(), "over");
    under.gameObject().AddComponent<Image>();
    over.gameObject().AddComponent<Image>();
    const Vector2 centre{540, 960};
    // Both images cover the centre, so only the order decides. The raycasts follow the reordering
    // and the switch-off directly, with no Layout() call in between.
    EXPECT_EQ(ui().RaycastGraphic(centre), over.gameObject().GetComponent<Image>());
    over.transform().SetAsFirstSibling();
    EXPECT_EQ(ui().RaycastGraphic(centre), under.gameObject().GetComponent<Image>());
    under.gameObject().SetActive(false);
    EXPECT_EQ(ui().RaycastGraphic(centre), over.gameObject().GetComponent<Image>());
}

TEST_F(RectTransformTest, ClippingCutsChildrenForThePointer) {
    RectTransform& view = AddRect(canvasObject(), "view", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    view.SetClipChildren(true);
    // The view spans 440..640 and the item 590..790, so x = 630 lies in both while x = 760 is in
    // the item but cut off by the view.
    RectTransform& item = AddRect(view.gameObject(), "item", {0.5f, 0.5f}, {0.5f, 0.5f}, {150, 0}, {200, 100});
    item.gameObject().AddComponent<Image>();
    ui().Layout();
    EXPECT_TRUE(item.ContainsScreenPoint({630, 960})) << "inside the view";
    EXPECT_FALSE(item.ContainsScreenPoint({760, 960})) << "outside the view";
    EXPECT_EQ(ui().RaycastGraphic({760, 960}), nullptr);
}

TEST_F(RectTransformTest, ScreenPointOfRefusesObjectsOutsideACanvas) {
    GameObject* loose = GameObject::Create("loose");
    RectTransform* rt = loose->AddComponent<RectTransform>();
    EXPECT_THROW(ui().ScreenPointOf(*rt), std::logic_error);
    // Refused for lack of a RectTransform, where the one above has a rectangle but no canvas over
    // it.
    EXPECT_THROW(ui().ScreenPointOf(*GameObject::Create("bare")), std::logic_error);
    RectTransform& inside = AddRect(canvasObject(), "inside", {0, 0}, {0, 0}, {10, 20}, {20, 40});
    EXPECT_EQ(ui().ScreenPointOf(inside), (Vector2{10, 20}));
    // The parent is the canvas object itself, so the same rectangle that just had a point is
    // refused once its canvas is inactive.
    inside.transform().parent()->gameObject().SetActive(false);
    EXPECT_THROW(ui().ScreenPointOf(inside), std::logic_error);
}
