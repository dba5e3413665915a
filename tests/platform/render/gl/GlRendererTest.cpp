/*
 * Renders small hand-made scenes offscreen and checks the pixels and counters that come back. A
 * test fills list_, calls Draw and samples the returned Frame, whose rows run from the top and
 * whose colours are on a 0 to 255 scale, while colours put into the list run from 0 to 1.
 * renderer_ lives through all the draws of a test, so what it keeps between frames shows in
 * LastStats, which describes the latest frame. Where kept state could go stale, a second renderer
 * draws the same list and the two pictures must match byte for byte.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/log/Debug.h"
#include "platform/render/Font.h"
#include "platform/render/gl/GlPrograms.h"
#include "platform/render/gl/GlTestSupport.h"

using namespace platform;
using orchard_test::Bytes;
using orchard_test::ColorDistance;
using orchard_test::Frame;
using orchard_test::MakeCube;
using orchard_test::MakeQuad;

namespace {

class GlRendererTest : public orchard_test::OffscreenTest {
protected:
    /// A sky of one colour, so blended colours are easy to predict.
    void PlainSky(const Color& c) { list_.sky.top = list_.sky.horizon = list_.sky.bottom = c; }
    // Without lighting the pixel can be compared directly with the colour put in, give or take a
    // few units of rounding.
    static Material Unlit(const Color& c) {
        Material m;
        m.color = c;
        m.lit = false;
        return m;
    }
    // Projects a world point to the screen and averages a square around it. The end bounds are
    // exclusive, hence the + 1: radius 1 reads 3 x 3 pixels and radius 0 a single one.
    Color PixelAt(const Frame& f, const Vector3& world, int radius = 1) const {
        float x = 0, y = 0;
        Project(world, x, y);
        int ix = static_cast<int>(x), iy = static_cast<int>(y);
        return f.Mean(ix - radius, iy - radius, ix + radius + 1, iy + radius + 1);
    }
    // The weights add up to 1, so the result stays on the scale of its input. Here that is the 0
    // to 255 of a Frame, and a gap of 8 below means 8 of 255.
    static float Luma(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
};

TEST_F(GlRendererTest, SkyGradientAboveAndBelowTheHorizonAndALitCubeShowsThreeShades) {
    list_.sky.top = Color(0, 0, 1);
    list_.sky.horizon = Color(1, 1, 1);
    list_.sky.bottom = Color(0, 1, 0);
    Vector3 eye{0, 1.5f, -5};
    list_.camera = RenderView::Perspective(eye, Quaternion::LookRotation(Vector3::Zero() - eye), 60.0f, float(kWidth) / kHeight);
    // The turn of 40 degrees brings the right face into view beside the front one, and the raised
    // eye shows the top. That gives three differently lit faces, sampled at their centres, each
    // 0.5 from the middle of the unit cube.
    const Quaternion turn = Quaternion::Euler(0, 40, 0);
    list_.items.push_back(Item(MakeCube(), {0, 0, 0}, Color::FromHex("#D03020"), turn));
    Frame f = Draw();

    Color top = f.Mean(0, 0, kWidth, 4);
    EXPECT_GT(top.b, top.r + 40) << "the top of the view looks up into the blue";
    // Only the leftmost 20 columns are read, which keeps the sample clear of the cube in the
    // middle of the view.
    Color bottom = f.Mean(0, kHeight - 4, 20, kHeight);
    EXPECT_GT(bottom.g, bottom.r + 40) << "below the horizon the sky turns to its bottom colour";
    EXPECT_GT(bottom.g, bottom.b + 40);

    // The three visible faces: top, the turned front face and the turned right face.
    Color faces[3] = {PixelAt(f, {0, 0.5f, 0}), PixelAt(f, turn * Vector3(0, 0, -0.5f)), PixelAt(f, turn * Vector3(0.5f, 0, 0))};
    for (const Color& c : faces) {
        EXPECT_GT(c.r, c.g + 30) << "cube face keeps its red";
        EXPECT_GT(c.r, c.b + 30);
    }
    // All three pairs are compared, since two faces with the same shade could still pass a check
    // of one pair.
    EXPECT_GT(std::fabs(Luma(faces[0]) - Luma(faces[1])), 8.0f);
    EXPECT_GT(std::fabs(Luma(faces[0]) - Luma(faces[2])), 8.0f);
    EXPECT_GT(std::fabs(Luma(faces[1]) - Luma(faces[2])), 8.0f);
    EXPECT_GT(Luma(faces[0]), Luma(faces[1])) << "the face turned to the sun is brighter than one turned away";
}

// A negative x scale reverses the winding on screen, so culling by screen winding alone would hide
// the mirrored clockwise quad. The table asks that visibility follow the mesh's own winding:
// clockwise shows and counter-clockwise does not, mirrored or not.
TEST_F(GlRendererTest, ClockwiseFacesShowCounterClockwiseFacesAreCulledMirroringIsAllowedFor) {
    struct Case {
        bool clockwise;
        bool mirrored;
        bool visible;
    };
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, true}, {false, true, false}};
    const Color green(0.2f, 0.8f, 0.3f);
    // Against a black sky a culled quad reads as (0, 0, 0), far from the green of a drawn one.
    PlainSky(Color::Black());
    for (const Case& c : cases) {
        list_.items.clear();
        DrawItem item = Item(MakeQuad(c.clockwise), {0, 0, 0}, green, Quaternion::Identity(),
                             {c.mirrored ? -2.0f : 2.0f, 2.0f, 2.0f});
        item.material.lit = false;
        list_.items.push_back(item);
        Color centre = PixelAt(Draw(), {0, 0, 0});
        if (c.visible)
            EXPECT_LT(ColorDistance(centre, Bytes(green)), 4.0f) << "clockwise " << c.clockwise << " mirrored " << c.mirrored;
        else
            EXPECT_LT(ColorDistance(centre, Color(0, 0, 0)), 4.0f) << "clockwise " << c.clockwise << " mirrored " << c.mirrored;
    }
}

TEST_F(GlRendererTest, SubMeshOneIsDrawnWithTheCutMaterial) {
    auto mesh = std::make_shared<Mesh>();
    const Vector3 n{0, 0, -1};
    // Two unit squares side by side, the left from x = -1 to 0 and the right from 0 to 1. They
    // share no vertices, so b, the vertex count before a square is added, offsets its indices: the
    // second gets 4, 7, 6, 4, 6, 5.
    for (float x0 : {-1.0f, 0.0f}) {
        uint32_t b = static_cast<uint32_t>(mesh->vertices.size());
        mesh->vertices.push_back({{x0, -0.5f, 0}, n, {0, 0}});
        mesh->vertices.push_back({{x0 + 1, -0.5f, 0}, n, {1, 0}});
        mesh->vertices.push_back({{x0 + 1, 0.5f, 0}, n, {1, 1}});
        mesh->vertices.push_back({{x0, 0.5f, 0}, n, {0, 1}});
        mesh->indices.insert(mesh->indices.end(), {b, b + 3, b + 2, b, b + 2, b + 1});
    }
    // Each entry is a first index and an index count: the left square is sub-mesh 0 with indices 0
    // to 5, the right one sub-mesh 1 with 6 to 11.
    mesh->subMeshes = {{0, 6}, {6, 6}};
    // The vertices were filled in by hand, so the bounds must be worked out before drawing; items
    // that lie outside the view are culled.
    mesh->RecalculateBounds();
    DrawItem item = Item(mesh, {0, 0, 0}, Color::White());
    item.material = Unlit(Color(1, 1, 0));
    item.cutMaterial = Unlit(Color(1, 0.5f, 0.8f));
    list_.items.push_back(item);
    Frame f = Draw();
    EXPECT_LT(ColorDistance(PixelAt(f, {-0.5f, 0, 0}), Bytes(item.material.color)), 4.0f);
    EXPECT_LT(ColorDistance(PixelAt(f, {0.5f, 0, 0}), Bytes(item.cutMaterial.color)), 4.0f);
}

TEST_F(GlRendererTest, TransparentSurfacesBlendOverOpaqueOnesAndSortBackToFront) {
    PlainSky(Color::Black());
    auto quad = MakeQuad();
    // The three quads grow with their distance, scaled by 2, 3 and 4, so all of them cover the
    // sampled centre.
    DrawItem glassNear = Item(quad, {0, 0, 0}, Color::White(), Quaternion::Identity(), {2, 2, 2});
    glassNear.material = Unlit(Color(0, 1, 0, 0.5f));
    glassNear.material.transparent = true;
    // The copy brings the transparent flag and the unlit setting along; only place, size and
    // colour are replaced.
    DrawItem glassFar = glassNear;
    glassFar.model = Matrix4x4::TRS({0, 0, 1}, Quaternion::Identity(), {3, 3, 3});
    glassFar.material.color = Color(0, 0, 1, 0.5f);
    DrawItem wall = Item(quad, {0, 0, 2}, Color::White(), Quaternion::Identity(), {4, 4, 4});
    wall.material = Unlit(Color(1, 0, 0));

    // Listed nearest first and the wall last: the renderer must still draw the wall, then far
    // glass, then near glass.
    list_.items = {glassNear, glassFar, wall};
    // Were the two panes blended the other way round, the result would be 0.5 B + 0.25 G + 0.25 R,
    // about (64, 64, 128), well outside the tolerance.
    Color c = PixelAt(Draw(), {0, 0, 0});
    // near green over (far blue over red): 0.5 G + 0.25 B + 0.25 R
    EXPECT_LT(ColorDistance(c, Color(64, 128, 64)), 8.0f) << c.r << " " << c.g << " " << c.b;
}

TEST_F(GlRendererTest, FogFadesFarSurfacesIntoTheHorizon) {
    list_.sky.horizon = Color(0.8f, 0.9f, 1.0f);
    list_.sky.fogStart = 20.0f;
    list_.sky.fogEnd = 60.0f;
    DrawItem nearQuad = Item(MakeQuad(), {-0.6f, 0, 0}, Color::White());
    nearQuad.material = Unlit(Color(1, 0, 0));
    // At z = 60, seen from a camera in front of z = 0, the quad lies past fogEnd, so none of its
    // red may be left. The scale of 13 keeps it large enough on screen to fill the sampled square,
    // and x = 12 keeps it from hiding behind the near quad.
    DrawItem farQuad = Item(MakeQuad(), {12, 0, 60}, Color::White(), Quaternion::Identity(), {13, 13, 13});
    farQuad.material = Unlit(Color(1, 0, 0));
    list_.items = {nearQuad, farQuad};
    Frame f = Draw();
    EXPECT_LT(ColorDistance(PixelAt(f, {-0.6f, 0, 0}), Color(255, 0, 0)), 4.0f);
    EXPECT_LT(ColorDistance(PixelAt(f, {12, 0, 60}), Bytes(list_.sky.horizon)), 6.0f);
}

TEST_F(GlRendererTest, ParticlesAreOneDrawAndChangeThePixelsWhereTheyAre) {
    PlainSky(Color(0.1f, 0.1f, 0.2f));
    // The centres are 0.01 apart and each particle is 0.3 across, so the row overlaps into a solid
    // band along y = 0.8.
    for (int i = 0; i < 200; ++i)
        list_.particles.push_back({{-1.0f + 0.01f * i, 0.8f, 0}, 0.3f, Color(1, 0.8f, 0.1f), float(i)});
    // This one stands alone, so its own colour and outline can be sampled without help from
    // neighbours.
    list_.particles.push_back({{0, -1.2f, 0}, 0.6f, Color(1, 1, 1), 0});
    Frame f = Draw();
    EXPECT_EQ(renderer_->LastDrawCalls(), 2) << "sky and one draw for all particles";
    Color lone = PixelAt(f, {0, -1.2f, 0});
    EXPECT_GT(lone.r, 200.0f) << "a particle's centre shows its colour";
    Color row = PixelAt(f, {0, 0.8f, 0});
    EXPECT_GT(row.r, 200.0f);
    EXPECT_GT(row.r, row.b + 100.0f);
    Color empty = PixelAt(f, {0, -0.2f, 0}, 2);
    // 25.5 and 51 are the sky's 0.1 and 0.2 on the 255 scale.
    EXPECT_LT(ColorDistance(empty, Color(25.5f, 25.5f, 51)), 3.0f) << "between the particles the sky is untouched";
    // Round, soft dots: the corner of the lone particle's square is (nearly) sky.
    Color corner = PixelAt(f, {0.28f, -1.2f + 0.28f, 0}, 0);
    // The sampled point is 0.28 to the right of the centre and 0.28 above it: within the square's
    // half side of 0.3, but about 0.4 from the centre and so outside a disc of radius 0.3. Radius
    // 0 keeps pixels nearer the disc out of the reading.
    EXPECT_LT(ColorDistance(corner, Color(25.5f, 25.5f, 51)), 20.0f);
}

TEST_F(GlRendererTest, TrailsAreRibbonsThroughTheirPoints) {
    PlainSky(Color::Black());
    for (float y : {-1.0f, 1.0f}) {
        TrailStrip strip;
        for (int i = 0; i <= 10; ++i) strip.points.push_back({-1.2f + 0.24f * i, y, 0});
        // A single width and a single colour stand for all eleven points, so these lists may be
        // shorter than points. A width of 0.3 reaches 0.15 to each side: the upper ribbon ends at
        // y = 1.15, well below the sample at 1.4.
        strip.widths = {0.3f};
        strip.colors = {Color(1, 1, 1)};
        list_.trails.push_back(strip);
    }
    Frame f = Draw();
    // Sharing a draw must not join the ribbons. The samples at y = 0 would catch triangles that
    // bridge the end of one to the start of the next.
    EXPECT_EQ(renderer_->LastDrawCalls(), 2) << "sky and one draw for every trail";
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        EXPECT_GT(PixelAt(f, {x, 1.0f, 0}).r, 200.0f) << x;
        EXPECT_GT(PixelAt(f, {x, -1.0f, 0}).r, 200.0f) << x;
        EXPECT_LT(PixelAt(f, {x, 0.0f, 0}).r, 3.0f) << "nothing between the ribbons";
        EXPECT_LT(PixelAt(f, {x, 1.4f, 0}).r, 3.0f) << "the ribbon is only as wide as asked";
    }
}

TEST_F(GlRendererTest, UiQuadsDrawWherePlacedFromTheBottomLeftAndRespectTheirClip) {
    PlainSky(Color::Black());
    UiQuad red;
    // A rectangle is x, y, width and height with y upwards. This one fills columns 10 to 49 and,
    // counted from the top, rows kHeight - 40 to kHeight - 11.
    red.rect = {10, 10, 40, 30};
    red.color = Color(1, 0, 0);
    UiQuad clipped;
    clipped.rect = {100, 100, 50, 50};
    clipped.color = Color(0, 1, 0);
    clipped.clip = ScreenRect{100, 100, 25, 50};
    list_.ui = {red, clipped};
    Frame f = Draw();
    // Rows come back top first: the bottom-left quad sits in the last rows.
    EXPECT_LT(ColorDistance(f.Mean(12, kHeight - 38, 48, kHeight - 12), Color(255, 0, 0)), 2.0f);
    // The same distances measured from the top must be black, which catches a picture turned
    // upside down.
    EXPECT_LT(ColorDistance(f.Mean(12, 12, 48, 38), Color(0, 0, 0)), 2.0f);
    // The red quad's upper edge is at kHeight - 40, so it is left out of this area. Above it, the
    // changed pixels of the whole width must number the same as those inside the clip box, so one
    // stray pixel outside the box breaks the equality.
    EXPECT_EQ(f.CountDifferent(0, 0, kWidth, kHeight - 45, Color(0, 0, 0), 3.0f),
              f.CountDifferent(100, kHeight - 150, 125, kHeight - 100, Color(0, 0, 0), 3.0f))
        << "nothing else is drawn but the clipped quad";
    EXPECT_LT(ColorDistance(f.Mean(102, kHeight - 148, 123, kHeight - 102), Color(0, 255, 0)), 2.0f);
    EXPECT_LT(ColorDistance(f.Mean(127, kHeight - 148, 148, kHeight - 102), Color(0, 0, 0)), 2.0f)
        << "the part outside the clip is not drawn";
}

TEST_F(GlRendererTest, TextDrawsInsideItsRectangleWithItsAlignment) {
    PlainSky(Color::Black());
    // Counts pixels more than 100 away from black, so the faint smoothed edges of glyphs do not
    // count as text.
    auto brightIn = [](const Frame& f, int x0, int y0, int x1, int y1) {
        return f.CountDifferent(x0, y0, x1, y1, Color(0, 0, 0), 100.0f);
    };
    UiText text;
    text.text = "HELLO";
    text.rect = {0, 160, 160, 60};
    text.fontSize = 36;
    text.horizontal = HorizontalAlign::Center;
    text.vertical = VerticalAlign::Middle;
    list_.ui = {text};
    Frame f = Draw();
    // The rectangle spans rows 20..80 from the top.
    EXPECT_GT(brightIn(f, 0, 20, kWidth, 80), 300) << "the glyphs are drawn";
    EXPECT_EQ(brightIn(f, 0, 80, kWidth, kHeight), 0) << "nothing below the rectangle";
    EXPECT_EQ(brightIn(f, 0, 0, kWidth, 20), 0) << "nothing above the rectangle";
    // Splits the rectangle at its middle column. The letters differ in weight, so the halves need
    // not be equal; the gap may be up to a quarter of the total.
    int left = brightIn(f, 0, 20, 80, 80), right = brightIn(f, 80, 20, 160, 80);
    EXPECT_LT(std::abs(left - right), (left + right) / 4) << "centred text spreads evenly";

    text.text = "Hi";
    text.horizontal = HorizontalAlign::Right;
    text.vertical = VerticalAlign::Bottom;
    list_.ui = {text};
    f = Draw();
    // Text may appear only where both alignments meet, at the lower right. The two checks that
    // follow cover the part to the left and the upper rows on the right.
    EXPECT_GT(brightIn(f, 100, 50, 160, 80), 50);
    EXPECT_EQ(brightIn(f, 0, 20, 100, 80), 0) << "right-aligned text keeps to the right";
    EXPECT_EQ(brightIn(f, 100, 20, 160, 45), 0) << "bottom-aligned text keeps to the bottom";
}

TEST_F(GlRendererTest, PanelsAndTextInterleavedShareOneDraw) {
    // The commands alternate between plain quads and text, so a renderer that switched texture or
    // program between the two kinds would need a draw for each of the eight.
    for (int i = 0; i < 4; ++i) {
        UiQuad panel;
        panel.rect = {10, 10 + 50.0f * i, 140, 40};
        panel.color = Color(0, 0, 0, 0.5f);
        UiText label;
        label.text = "Row " + std::to_string(i);
        label.rect = panel.rect;
        label.fontSize = 20;
        list_.AddUi(panel);
        list_.AddUi(label);
    }
    Draw();
    EXPECT_EQ(renderer_->LastDrawCalls(), 2) << "sky and one interface draw through the font atlas";
}

// For each change the list is put back to a known start, drawn twice, changed and drawn once more,
// and the result is compared with that of a renderer that has kept nothing. A property missed when
// deciding on reuse would show up as an old picture, so a new field of a quad or a text needs an
// entry in the table.
TEST_F(GlRendererTest, AnUnchangedInterfaceIsReusedAndAChangedOneDrawsAsAFreshRendererWould) {
    PlainSky(Color::Black());
    auto picture = std::make_shared<Picture>(8, 8, Color(0, 0, 1));
    auto late = std::make_shared<Picture>();  // no pixels yet: drawn white
    // Makes the starting list anew each time but shares picture and late by pointer, so a change
    // to their pixels reaches the list without touching a command. The table relies on the places:
    // panel 0, text 1, icon 2, and the picture without pixels 3.
    auto base = [&] {
        UiQuad panel;
        panel.rect = {10, 10, 120, 60};
        panel.color = Color(0.2f, 0.6f, 0.2f);
        UiText label;
        label.text = "Score 12";
        label.rect = {10, 10, 120, 60};
        label.fontSize = 22;
        UiQuad icon;
        icon.rect = {20, 120, 40, 40};
        icon.texture = picture;
        UiQuad pending = icon;
        pending.rect.x = 80;
        pending.texture = late;
        return std::vector<UiCommand>{panel, label, icon, pending};
    };
    // std::get throws if the command at that place is of the other kind, so these helpers fit only
    // lists that still have the order made by base.
    auto quad = [](std::vector<UiCommand>& ui, size_t i) -> UiQuad& { return std::get<UiQuad>(ui[i]); };
    auto text = [](std::vector<UiCommand>& ui) -> UiText& { return std::get<UiText>(ui[1]); };
    struct Change {
        const char* what;
        std::function<void(std::vector<UiCommand>&)> apply;
    };
    // The entries do not build on each other: the loop resets the list and both pictures before it
    // applies one. The lambdas refer to the locals above, so the table must not outlive them.
    const std::vector<Change> changes = {
        {"nothing", [](std::vector<UiCommand>&) {}},
        {"a quad moves", [&](std::vector<UiCommand>& ui) { quad(ui, 0).rect.x += 15; }},
        {"a quad's colour", [&](std::vector<UiCommand>& ui) { quad(ui, 0).color = Color(0.9f, 0.1f, 0.1f); }},
        {"a quad turns", [&](std::vector<UiCommand>& ui) { quad(ui, 2).rotation = 30; }},
        {"a quad is clipped", [&](std::vector<UiCommand>& ui) { quad(ui, 0).clip = ScreenRect{10, 10, 50, 60}; }},
        {"the text", [&](std::vector<UiCommand>& ui) { text(ui).text = "Score 13"; }},
        {"the text's size", [&](std::vector<UiCommand>& ui) { text(ui).fontSize = 30; }},
        {"the text moves", [&](std::vector<UiCommand>& ui) { text(ui).rect.y += 40; }},
        {"the text's alignment", [&](std::vector<UiCommand>& ui) { text(ui).horizontal = HorizontalAlign::Right; }},
        {"the text turns bold", [&](std::vector<UiCommand>& ui) { text(ui).bold = true; }},
        {"a text takes a quad's place", [&](std::vector<UiCommand>& ui) { std::swap(ui[0], ui[1]); }},
        {"a command added", [&](std::vector<UiCommand>& ui) { ui.push_back(ui[0]); quad(ui, 4).rect.y = 170; }},
        {"a command removed", [](std::vector<UiCommand>& ui) { ui.erase(ui.begin()); }},
        {"another picture", [&](std::vector<UiCommand>& ui) {
             quad(ui, 2).texture = std::make_shared<Picture>(8, 8, Color(1, 1, 0));
         }},
        {"the picture's pixels", [&](std::vector<UiCommand>&) {
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 8; ++x) picture->SetPixel(x, y, Color(1, 0, 1));
             // The pointer in the list stays the same, so the raised version is what tells the
             // renderer that the pixels are new.
             ++picture->version;
         }},
        {"a picture gets its pixels", [&](std::vector<UiCommand>&) {
             // The version is read before the assignment and set one higher after it. Whatever
             // number the assignment brings along, the renderer then sees one that differs from
             // the last.
             const uint64_t version = late->version;
             *late = Picture(8, 8, Color(1, 0, 0));
             late->version = version + 1;
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) picture->SetPixel(x, y, Color(0, 0, 1));
        // Goes up on every round, even if the pixels were blue already, so that pixels left by an
        // earlier change cannot stay on the GPU.
        ++picture->version;
        const uint64_t version = late->version;
        *late = Picture();
        late->version = version + 1;
        list_.ui = base();
        Draw();
        Draw();
        EXPECT_TRUE(renderer_->LastStats().uiReused) << "the same list twice";
        change.apply(list_.ui);
        const Frame kept = Draw();
        EXPECT_EQ(renderer_->LastStats().uiReused, std::string(change.what) == "nothing" ||
                                                       std::string(change.what) == "the picture's pixels");
        // Made anew for each change, so nothing from an earlier round can hide a difference.
        std::unique_ptr<GlRenderer> fresh = GlRenderer::Create();
        ASSERT_TRUE(fresh);
        fresh->Render(list_, kWidth, kHeight);
        Frame expected;
        ASSERT_TRUE(fresh->ReadPixels(expected.rgba));
        fresh.reset();
        EXPECT_EQ(kept.rgba, expected.rgba);
    }
}

TEST_F(GlRendererTest, AHundredItemsOfFiveMeshesAreInstanced) {
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (int i = 0; i < 5; ++i) {
        auto m = MakeCube();
        // The factors run from 0.5 to 0.9, so the five meshes hold different vertices and cannot
        // pass for one another.
        for (MeshVertex& v : m->vertices) v.position = v.position * (0.5f + 0.1f * i);
        m->RecalculateBounds();
        meshes.push_back(m);
    }
    // A fixed seed keeps the layout the same from run to run. The ranges below put the items
    // inside the view, which the culled count of 0 relies on.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int i = 0; i < 100; ++i) {
        DrawItem item = Item(meshes[i % 5], {u(rng) * 2 - 1, u(rng) * 3 - 1.5f, u(rng) * 4},
                             Color(u(rng), u(rng), u(rng)), Quaternion::Euler(0, u(rng) * 360, 0),
                             Vector3::One() * 0.3f);
        item.castShadow = true;
        list_.items.push_back(item);
    }
    Draw();
    const GlRenderer::Stats& s = renderer_->LastStats();
    EXPECT_EQ(s.instances, 100);
    EXPECT_EQ(s.culled, 0);
    EXPECT_EQ(s.drawCalls, 1 + 5 + 1) << "sky, one draw per mesh, one for all blob shadows";
}

// Cut pieces each carry a mesh of their own. Pieces that look alike share one draw per look
// (skin and cut face), and the picture is the one the same pieces give drawn one by one.
TEST_F(GlRendererTest, AHundredPiecesWithMeshesOfTheirOwnDrawInOneCallPerLook) {
    // A cube whose last two faces are the "cut face" sub-mesh.
    auto piece = [] {
        auto m = MakeCube();
        // The first 24 indices are 8 triangles, four faces of skin; the other 12 are the two cut
        // faces.
        m->subMeshes = {{0, 24}, {24, 12}};
        return m;
    };
    std::vector<std::shared_ptr<Mesh>> shared;
    // In the first picture twenty pieces share each of the five meshes. It is the reference for
    // the second, in which no two pieces share one.
    for (int i = 0; i < 5; ++i) shared.push_back(piece());
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<DrawItem> items;
    for (int i = 0; i < 100; ++i) {
        // Every fourth piece is mirrored, as a cut through a mirrored fruit leaves it.
        Vector3 scale = Vector3::One() * (0.15f + 0.1f * u(rng));
        // i % 4 and i % 5 run through all 20 pairings, so each of the five looks has 5 mirrored
        // and 15 plain pieces, and no group is down to a single piece.
        if (i % 4 == 0) scale.x = -scale.x;
        DrawItem item = Item(shared[i % 5], {u(rng) * 2 - 1, u(rng) * 3 - 1.5f, u(rng) * 4},
                             Color(0.2f * (i % 5), 1.0f - 0.2f * (i % 5), 0.5f),
                             Quaternion::Euler(u(rng) * 360, u(rng) * 360, u(rng) * 360), scale);
        item.cutMaterial = Unlit(Color(1.0f, 0.9f, 0.2f * (i % 5)));
        items.push_back(item);
    }
    list_.items = items;
    Frame oneByOne = Draw();

    // Places and materials stay as they were. With a mesh of its own for each piece, only the look
    // is left to group by.
    for (DrawItem& item : items) item.mesh = piece();
    list_.items = items;
    Frame merged = Draw();
    const GlRenderer::Stats& s = renderer_->LastStats();
    EXPECT_EQ(s.culled, 0);
    // Mirrored pieces count apart because their winding is reversed. Five looks, two sub-meshes
    // and two windings make 20 draws, 21 with the sky.
    EXPECT_EQ(s.drawCalls, 1 + 5 * 2 * 2) << "sky, then per fruit look: skin and cut face, plain and mirrored";
    EXPECT_LT(s.drawCalls, 40);
    // The sky is a single triangle and each cube has 12, so a lost or doubled piece would move the
    // total away from 1201.
    EXPECT_EQ(s.triangles, 1 + 100 * 12) << "every piece is drawn whole";
    EXPECT_EQ(s.meshUploads, 0) << "a piece drawn merged never goes up on its own";
    // Counts pixels, not channels: the break leaves after the first channel that is off by more
    // than 8, and alpha is not looked at. Fewer than one pixel in 200 may differ, which leaves
    // room for edges that round the other way.
    int differ = 0;
    for (size_t i = 0; i < merged.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(merged.rgba[i + c]) - int(oneByOne.rgba[i + c])) > 8) {
                ++differ;
                break;
            }
    EXPECT_LT(differ, kWidth * kHeight / 200) << "the merged pieces look as drawn one by one";

    // A piece left alone in its look is drawn from buffers of its own, which go up then.
    list_.items = {items[0]};
    Frame alone = Draw();
    EXPECT_EQ(renderer_->LastStats().meshUploads, 1);
    EXPECT_EQ(renderer_->LastStats().drawCalls, 1 + 2);
    list_.items = {items[0]};
    // An equal mesh that was never merged. Had merging altered the first piece's vertices, the two
    // pictures would differ.
    list_.items[0].mesh = piece();
    Frame fresh = Draw();
    EXPECT_EQ(alone.rgba, fresh.rgba) << "the late upload holds the piece as it is";
}

TEST_F(GlRendererTest, ItemsOutsideTheViewAreCulled) {
    list_.items.push_back(Item(MakeCube(), {0, 0, 0}, Color::White()));
    list_.items.push_back(Item(MakeCube(), {0, 0, -20}, Color::White()));  // behind the camera
    list_.items.push_back(Item(MakeCube(), {40, 0, 5}, Color::White()));   // far to the right
    Draw();
    // Instances and culled items together make up the three items in the list.
    EXPECT_EQ(renderer_->LastStats().instances, 1);
    EXPECT_EQ(renderer_->LastStats().culled, 2);
}

TEST_F(GlRendererTest, BlobShadowDarkensTheGroundBelowAFloatingItem) {
    Vector3 eye{0, 2, -5};
    list_.camera = RenderView::Perspective(eye, Quaternion::LookRotation(Vector3(0, -1, 0) - eye), 60.0f, float(kWidth) / kHeight);
    auto cube = MakeCube();
    // Scaled to 10 x 0.1 x 10 and centred at y = -1.05, the slab has its top at -1.05 + 0.05 =
    // -1.0, the very height that shadowY gives the blob.
    list_.items.push_back(Item(cube, {0, -1.05f, 0}, Color(0.9f, 0.9f, 0.9f), Quaternion::Identity(), {10, 0.1f, 10}));
    DrawItem floating = Item(cube, {0, 0.2f, 0}, Color(0.8f, 0.2f, 0.2f), Quaternion::Identity(), {0.6f, 0.6f, 0.6f});
    floating.shadowY = -1.0f;
    list_.items.push_back(floating);
    const Vector3 groundInFront{0, -1.0f, -0.2f};  // inside the disc, not hidden by the item
    const Vector3 groundAside{2.5f, -1.0f, -0.2f};
    Frame plain = Draw();
    // Only this flag differs between the two frames, so a change in the ground can come from
    // nothing but the shadow.
    list_.items[1].castShadow = true;
    Frame shaded = Draw();
    float before = Luma(PixelAt(plain, groundInFront, 2)), after = Luma(PixelAt(shaded, groundInFront, 2));
    EXPECT_LT(after, before * 0.85f) << "the ground under the item is darker";
    EXPECT_LT(ColorDistance(PixelAt(plain, groundAside, 2), PixelAt(shaded, groundAside, 2)), 2.0f)
        << "the shadow is a blob, not a darkening of everything";
}

TEST_F(GlRendererTest, MeshesUploadOncePerVersionAndLeaveWhenGone) {
    auto cube = MakeCube();
    list_.items.push_back(Item(cube, {0, 0, 0}, Color::White()));
    Draw();
    EXPECT_EQ(renderer_->LastStats().meshUploads, 1);
    Draw();
    EXPECT_EQ(renderer_->LastStats().meshUploads, 0) << "an unchanged mesh stays on the GPU";
    // The vertices stay as they are; the higher number alone must bring about the upload.
    ++cube->version;
    Draw();
    EXPECT_EQ(renderer_->LastStats().meshUploads, 1) << "a new version is uploaded again";

    // A mesh made after another died (perhaps at its address) is uploaded as itself, and the
    // dead one's GPU copy goes at once.
    list_.items.clear();
    cube.reset();
    auto quad = MakeQuad();
    list_.items.push_back(Item(quad, {0, 0, 0}, Color::White()));
    Draw();
    EXPECT_EQ(renderer_->LastStats().meshUploads, 1);
    EXPECT_EQ(renderer_->LastStats().triangles, 1 + 2) << "sky and the quad, not the cube";
    // One cached mesh means that the cube's copy went in the same frame in which the quad's came.
    EXPECT_EQ(renderer_->LastStats().cachedMeshes, 1u);
    list_.items.clear();
    quad.reset();
    Draw();
    EXPECT_EQ(renderer_->LastStats().cachedMeshes, 0u);

    // A live mesh left out of the list goes after kEvictAfterFrames frames.
    auto kept = MakeCube();
    list_.items.push_back(Item(kept, {0, 0, 0}, Color::White()));
    Draw();
    list_.items.clear();
    // Exactly kEvictAfterFrames frames without the mesh still keep its copy, and the next one
    // drops it. kept stays alive all the while, so the frame count is the only cause.
    for (int i = 0; i < GlRenderer::kEvictAfterFrames; ++i) Draw();
    EXPECT_EQ(renderer_->LastStats().cachedMeshes, 1u);
    Draw();
    EXPECT_EQ(renderer_->LastStats().cachedMeshes, 0u);
}

TEST_F(GlRendererTest, TexturesMultiplyTheColourAndFollowTheBottomLeftUvOrigin) {
    PlainSky(Color::Black());
    // A picture whose top half is white and bottom half blue (rows are stored top first).
    auto picture = std::make_shared<Picture>(4, 4, Color(1, 1, 1));
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 4; ++x) picture->SetPixel(x, y, Color(0, 0, 1));
    DrawItem item = Item(MakeQuad(), {0, 0, 0}, Color::White(), Quaternion::Identity(), {2, 2, 2});
    item.material = Unlit(Color(1, 1, 0));
    item.material.texture = picture;
    list_.items.push_back(item);
    UiQuad icon;
    icon.rect = {0, 0, 40, 40};
    icon.texture = picture;
    list_.AddUi(icon);
    Frame f = Draw();
    EXPECT_LT(ColorDistance(PixelAt(f, {0, 0.6f, 0}), Color(255, 255, 0)), 4.0f) << "top of the quad: white * yellow";
    // Picture and material multiply channel by channel: (0, 0, 1) times (1, 1, 0) is black. Blue
    // here would mean that the material's colour was ignored.
    EXPECT_LT(ColorDistance(PixelAt(f, {0, -0.6f, 0}), Color(0, 0, 0)), 4.0f) << "bottom: blue * yellow";
    // The icon fills the last 40 rows and its halves meet at kHeight - 20. Both samples stay 5
    // rows clear of that line, where filtering may mix the colours.
    EXPECT_LT(ColorDistance(f.Mean(5, kHeight - 35, 35, kHeight - 25), Color(255, 255, 255)), 4.0f);
    EXPECT_LT(ColorDistance(f.Mean(5, kHeight - 15, 35, kHeight - 5), Color(0, 0, 255)), 4.0f);
}

TEST_F(GlRendererTest, ItemsOfOneMeshShowEachTheirOwnPictureOrWhiteWithoutOne) {
    PlainSky(Color::Black());
    // One mesh for all the items invites a shared draw, but a draw that overlooked the pictures
    // would paint them all alike.
    auto quad = MakeQuad();
    const Color colours[] = {Color(1, 0, 0), Color(0, 0, 1)};
    for (int i = 0; i < 3; ++i) {
        DrawItem item = Item(quad, {-1.2f + 1.2f * i, 0, 0}, Color::White());
        item.material = Unlit(Color::White());
        // The last item has no picture: white stands in.
        if (i < 2) item.material.texture = std::make_shared<Picture>(4, 4, colours[i]);
        list_.items.push_back(item);
    }
    list_.items.push_back(list_.items[0]);  // the first picture again, after the others
    list_.items.back().model = Matrix4x4::TRS({0, 1.2f, 0}, Quaternion::Identity(), Vector3::One());
    const Frame f = Draw();
    EXPECT_LT(ColorDistance(PixelAt(f, {-1.2f, 0, 0}), Color(255, 0, 0)), 4.0f);
    EXPECT_LT(ColorDistance(PixelAt(f, {0, 0, 0}), Color(0, 0, 255)), 4.0f);
    EXPECT_LT(ColorDistance(PixelAt(f, {1.2f, 0, 0}), Color(255, 255, 255)), 4.0f);
    EXPECT_LT(ColorDistance(PixelAt(f, {0, 1.2f, 0}), Color(255, 0, 0)), 4.0f);
}

TEST_F(GlRendererTest, AFarTexturedSurfaceShowsTheMeanOfItsPictureAtAnySize) {
    // A red and blue checkerboard seen from far reads its smallest levels: a whole chain of them
    // (odd sizes included) averages to purple; a missing level would leave the texture black.
    struct Case {
        int width, height;
    };
    const Case cases[] = {{64, 64}, {5, 3}, {1, 7}, {256, 2}};
    PlainSky(Color::Black());
    for (const Case& c : cases) {
        auto picture = std::make_shared<Picture>(c.width, c.height, Color(1, 0, 0));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if ((x + y) % 2) picture->SetPixel(x, y, Color(0, 0, 1));
        list_.items.clear();
        // At 0.06 units the quad covers only a few pixels, so many texels of a large picture fall
        // on one pixel. The sample below uses radius 0 to keep the black sky around it out of the
        // reading.
        DrawItem item = Item(MakeQuad(), {0, 0, 0}, Color::White(), Quaternion::Identity(), {0.06f, 0.06f, 0.06f});
        item.material = Unlit(Color::White());
        item.material.texture = picture;
        list_.items.push_back(item);
        const Color centre = PixelAt(Draw(), {0, 0, 0}, 0);
        // With an odd number of texels the mean is not quite half: 5 x 3 has 8 red to 7 blue,
        // about 136 and 119, and 1 x 7 has 4 to 3, about 146 and 109. The tolerance of 40 takes
        // these in.
        EXPECT_NEAR(centre.r, 128, 40) << c.width << "x" << c.height;
        EXPECT_NEAR(centre.b, 128, 40) << c.width << "x" << c.height;
        EXPECT_LT(centre.g, 10) << c.width << "x" << c.height;
    }
}

TEST_F(GlRendererTest, APictureShownAgainAfterAWhileIsNotUploadedAgain) {
    auto picture = std::make_shared<Picture>(8, 8, Color(0, 1, 0));
    UiQuad icon;
    icon.rect = {0, 0, 20, 20};
    icon.texture = picture;
    list_.AddUi(icon);
    Draw();
    EXPECT_EQ(renderer_->LastStats().textureUploads, 1);
    list_.ui.clear();
    // Three times as long as an unused mesh is kept. A picture must outlast that, since it stays
    // for as long as something still owns it.
    for (int i = 0; i < 3 * GlRenderer::kEvictAfterFrames; ++i) Draw();
    list_.AddUi(icon);
    Draw();
    EXPECT_EQ(renderer_->LastStats().textureUploads, 0) << "a window shown once a level keeps its pictures";
    // picture, icon.texture and the list can each keep the picture alive, so all three let go
    // before the frame that checks the cache.
    picture.reset();
    icon.texture.reset();
    list_.ui.clear();
    Draw();
    EXPECT_EQ(renderer_->LastStats().cachedTextures, 0u) << "a picture whose owners are gone leaves at once";
}

TEST_F(GlRendererTest, TheFontAtlasGoesUpOnceAndANewGlyphSendsOnlyItsRows) {
    PlainSky(Color::Black());
    UiText text;
    text.text = "Score 1234";
    text.rect = {0, 100, 160, 60};
    text.fontSize = 36;
    list_.ui = {text};
    Draw();
    EXPECT_EQ(renderer_->LastStats().textureUploads, 1) << "the atlas goes up whole with the first text";
    text.text = "Best 98765 Level ok!";
    list_.ui = {text};
    Draw();
    EXPECT_EQ(renderer_->LastStats().textureUploads, 0) << "printable characters are baked up front";

    // A font of the text's own bakes on first use: after the first upload a new glyph sends
    // only the rows it lands on, and they land where a whole upload would put them.
    text.font = Font::LoadDefault();
    text.text = "A";
    list_.ui = {text};
    Draw();
    // Only one glyph is needed, but the renderer has not met this font yet, so every row of its
    // atlas goes up.
    EXPECT_EQ(renderer_->LastStats().textureRows, Font::kAtlasSize);
    text.text = "AW";
    list_.ui = {text};
    const Frame refreshed = Draw();
    // A partial refresh counts as an upload too; textureRows is what tells it from a whole one.
    EXPECT_EQ(renderer_->LastStats().textureUploads, 1);
    EXPECT_GT(renderer_->LastStats().textureRows, 0);
    EXPECT_LT(renderer_->LastStats().textureRows, 120) << "a shelf of glyphs, not the whole atlas";

    std::string error;
    auto fresh = GlRenderer::Create(&error);
    ASSERT_TRUE(fresh) << error;
    // The font's atlas holds both glyphs by now, so this renderer gets it in one piece, with no
    // refresh in between. That makes its picture the reference.
    fresh->Render(list_, kWidth, kHeight);
    EXPECT_EQ(fresh->LastStats().textureRows, Font::kAtlasSize) << "a new renderer sends its atlas whole";
    Frame whole;
    whole.width = kWidth;
    whole.height = kHeight;
    ASSERT_TRUE(fresh->ReadPixels(whole.rgba));
    // Without this check two frames with no text at all would pass the comparison below.
    EXPECT_GT(refreshed.CountDifferent(0, 0, kWidth, kHeight, Color(0, 0, 0), 100.0f), 100) << "the glyphs show";
    EXPECT_EQ(refreshed.rgba, whole.rgba) << "the refreshed rows hold the same pixels as a whole upload";
}

TEST_F(GlRendererTest, APictureTheInterfaceShowedGetsItsSmallerLevelsWhenASurfaceUsesIt) {
    auto picture = std::make_shared<Picture>(64, 64, Color(1, 0, 0));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x + y) % 2) picture->SetPixel(x, y, Color(0, 0, 1));
    PlainSky(Color::Black());
    UiQuad icon;
    icon.rect = {0, 0, 20, 20};
    icon.texture = picture;
    list_.AddUi(icon);
    Draw();
    list_.ui.clear();
    DrawItem item = Item(MakeQuad(), {0, 0, 0}, Color::White(), Quaternion::Identity(), {0.06f, 0.06f, 0.06f});
    item.material = Unlit(Color::White());
    item.material.texture = picture;
    list_.items.push_back(item);
    const Color centre = PixelAt(Draw(), {0, 0, 0}, 0);
    // The picture is alive and its version has not changed since the interface frame, so the
    // missing smaller levels must be noticed in themselves; going by the version alone would send
    // nothing.
    EXPECT_EQ(renderer_->LastStats().textureUploads, 1) << "uploaded again, with its mip chain";
    EXPECT_NEAR(centre.r, 128, 40);
    EXPECT_NEAR(centre.b, 128, 40);
}

TEST_F(GlRendererTest, ProgramsAreBuiltForWhatAListDrawsBeforeItsFirstDraw) {
    PlainSky(Color::Black());
    // ProgramsBuilt is the running total of the renderer, while LastStats().programsBuilt counts
    // those built in the latest frame.
    EXPECT_EQ(renderer_->ProgramsBuilt(), 1) << "a new renderer has only the sky's program";

    UiQuad panel;
    panel.rect = {0, 0, 20, 20};
    list_.AddUi(panel);
    Draw();
    EXPECT_EQ(renderer_->LastStats().programsBuilt, 1) << "the interface's program, built in its first frame";
    Draw();
    EXPECT_EQ(renderer_->LastStats().programsBuilt, 0) << "built once";

    // Getting ready for a list builds its programs up front, so its first frame builds none.
    DrawItem item = Item(MakeCube(), {0, 0, 0}, Color::White());
    // Without a shadow to cast the list would not call for the shadow program, and the total below
    // would stop at 4.
    item.castShadow = true;
    list_.items.push_back(item);
    ParticleQuad dot;
    dot.size = 0.5f;
    dot.color = Color::White();
    list_.particles.push_back(dot);
    // Only builds, draws nothing: the frame after it must then report 0 programs built.
    renderer_->Prepare(list_);
    EXPECT_EQ(renderer_->ProgramsBuilt(), 5) << "meshes, shadows and particles add theirs";
    Draw();
    EXPECT_EQ(renderer_->LastStats().programsBuilt, 0);
    EXPECT_EQ(renderer_->ProgramsBuilt(), 5);
}

TEST_F(GlRendererTest, BuildingAllProgramsLeavesNoneForALaterFirstUse) {
    PlainSky(Color::Black());
    UiQuad panel;
    panel.rect = {0, 0, 20, 20};
    list_.AddUi(panel);
    // Taken before the build, so that the same list drawn after it can be compared. GL state left
    // changed by the building would show as a difference.
    const Frame before = Draw();
    renderer_->BuildAllPrograms();
    EXPECT_EQ(renderer_->ProgramsBuilt(), static_cast<int>(GlProgramId::Count));
    EXPECT_EQ(Draw().rgba, before.rgba) << "building does not disturb what the next frame draws";

    ParticleQuad dot;
    dot.size = 0.5f;
    dot.color = Color::White();
    list_.particles.push_back(dot);
    Draw();
    EXPECT_EQ(renderer_->LastStats().programsBuilt, 0) << "the first particles find their program built";
    // Sky and interface account for two draws, so a third must belong to the particles.
    EXPECT_GT(renderer_->LastStats().drawCalls, 2) << "and are drawn";
}

TEST_F(GlRendererTest, EveryProgramInTheTableBuilds) {
    // Works on the program table directly, not through renderer_. Compiling still needs a current
    // GL context, which the offscreen fixture supplies.
    GlPrograms programs;
    std::string error;
    EXPECT_TRUE(programs.Build(&error)) << error;
    EXPECT_EQ(programs.builtCount(), static_cast<int>(GlProgramId::Count));
}

TEST_F(GlRendererTest, AMeshWithIndicesPastItsVerticesIsSkippedWithAnError) {
    // The test expects exactly one error, so messages from before must not be counted in.
    Debug::ClearCapture();
    auto broken = MakeQuad();
    // The quad's vertices are numbered 0 to 3, so 99 points far outside its buffer and the whole
    // item has to be left out. The second item shows that the rest of the list goes on.
    broken->indices[2] = 99;
    list_.items.push_back(Item(broken, {0, 0, 0}, Color::White()));
    list_.items.push_back(Item(MakeCube(), {1, 0, 0}, Color::White()));
    Draw();
    EXPECT_EQ(renderer_->LastStats().instances, 1) << "the good mesh is still drawn";
    EXPECT_EQ(Debug::ErrorCount(), 1);
    bool named = false;
    // The search text includes the vertex count, so the message has to state the limit that the
    // index broke, not just that a mesh failed.
    for (const std::string& line : Debug::CapturedTexts()) named = named || line.find("past its 4 vertices") != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace
