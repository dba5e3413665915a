/*
 * Checks how a scene becomes a render list, and how that list becomes a picture. The first group
 * of tests gives SceneRenderer a renderer that only records the list, so it needs no graphics
 * context. The second group draws the scene through GlRenderer into an offscreen context and reads
 * the pixels back, comparing means over small areas instead of single pixels. World points and UI
 * rectangles are measured with y up, while frames count rows from the top, so the pixel helpers
 * turn y over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "platform/log/Debug.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SkySettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/GlTestSupport.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

using namespace platform;
using orchard_test::Bytes;
using orchard_test::ColorDistance;
using orchard_test::Frame;

namespace {

// Keeps a copy of the last list it was given.
class RecordingRenderer : public Renderer {
public:
    // The list is copied into the same member on each call. A test can therefore take one
    // reference to last and see the newest frame through it after every Render().
    void Render(const RenderList& list, int, int) override {
        last = list;
        ++frames;
    }
    std::string Name() const override { return "recording"; }
    RenderList last;
    int frames = 0;
};

// The tag is what marks this camera as the main one. The position is set before LookAt(), because
// the direction to the target depends on it.
GameObject* MakeCamera(const Vector3& at, const Vector3& lookAt) {
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->AddComponent<Camera>();
    go->transform().SetPosition(at);
    go->transform().LookAt(lookAt);
    return go;
}

// The primitive's name serves both as the object's name and as the mesh to look up. The object is
// returned so that a test can disable, resize or reparent it.
GameObject* MakeShape(const char* primitive, const Vector3& at, const Color& color, bool lit = true) {
    GameObject* go = GameObject::Create(primitive);
    go->transform().SetPosition(at);
    go->AddComponent<MeshFilter>()->primitive = primitive;
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    r->material.color = color;
    r->material.lit = lit;
    return go;
}

GameObject* MakeCanvas() {
    GameObject* go = GameObject::Create("Canvas");
    go->AddComponent<Canvas>();
    go->AddComponent<RectTransform>();
    return go;
}

class SceneRendererTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The same size as the tests pass to Render(), so the camera's own projection matrix and
        // the one in the list have the same aspect ratio and can be compared entry by entry.
        engine().SetScreenSize(200, 400);
    }
    RecordingRenderer recorder_;
};

}  // namespace

TEST_F(SceneRendererTest, ViewLightAndSkyComeFromTheMainCameraAndTheOptionalComponents) {
    SceneRenderer scene(engine(), recorder_);
    GameObject* cam = MakeCamera({0, 2, -6}, {0, 0, 4});
    engine().RunFrames(1);
    scene.Render(200, 400);
    Camera* c = cam->GetComponent<Camera>();
    // A reference, not a copy: the checks after the later Render() calls read the new list through
    // it.
    const RenderList& l = recorder_.last;
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(l.camera.view.m[i], c->worldToCameraMatrix().m[i]);
        EXPECT_FLOAT_EQ(l.camera.projection.m[i], c->projectionMatrix().m[i]);
    }
    EXPECT_EQ(l.camera.position, Vector3(0, 2, -6));
    EXPECT_EQ(l.light.color, Light{}.color) << "no light in the scene: the default one";
    EXPECT_EQ(l.sky.top, Sky{}.top);

    // Light and sky settings sit on one object here. The light's direction is not a setting of its
    // own but the forward axis of this object's transform.
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(60, 20, 0));
    DirectionalLight* light = sun->AddComponent<DirectionalLight>();
    light->color = Color(1, 0.5f, 0.25f);
    // Above 1 on purpose: the value must reach the list without being clamped. The fog end of 0
    // below checks the same at the other extreme.
    light->intensity = 1.2f;
    SkySettings* sky = sun->AddComponent<SkySettings>();
    sky->top = Color(0, 0, 1);
    sky->fogEnd = 0.0f;
    scene.Render(200, 400);
    EXPECT_EQ(l.light.direction, sun->transform().forward());
    EXPECT_EQ(l.light.color, Color(1, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(l.light.intensity, 1.2f);
    EXPECT_EQ(l.sky.top, Color(0, 0, 1));
    EXPECT_FLOAT_EQ(l.sky.fogEnd, 0.0f);

    // The list must fall back to the defaults, not keep the last light it saw.
    sun->SetActive(false);
    scene.Render(200, 400);
    EXPECT_EQ(l.light.color, Light{}.color) << "an inactive light no longer counts";
}

// The look-only offset moves and rolls the picture and nothing else: the camera's transform,
// its screen conversions and what the player aims at stay where they were.
TEST_F(SceneRendererTest, TheCamerasViewOffsetMovesThePictureButNotTheCamera) {
    SceneRenderer scene(engine(), recorder_);
    GameObject* cam = MakeCamera({0, 2, -6}, {0, 0, 4});
    Camera* c = cam->GetComponent<Camera>();
    engine().RunFrames(1);
    // Taken before the offset is set, as the reference for the same conversion afterwards.
    const Vector3 seen = c->WorldToScreenPoint({1, 1, 3});
    c->viewOffset = {0, -0.1f, -0.05f};
    c->viewRoll = 2.0f;
    scene.Render(200, 400);
    const RenderList& l = recorder_.last;
    EXPECT_EQ(cam->transform().position(), Vector3(0, 2, -6));
    EXPECT_EQ(c->WorldToScreenPoint({1, 1, 3}), seen);
    // The offset is given in the camera's own axes, so it is turned by the camera's rotation
    // before being added to the position.
    EXPECT_LT(Vector3::Distance(l.camera.position, cam->transform().position() + cam->transform().rotation() * c->viewOffset), 1e-5f);
    // A point 5 units ahead of the unmoved camera. The eye sits 0.1 lower, so the point appears
    // 0.1 higher in view space; the roll of 2 degrees only scales that by cos 2, about 0.9994,
    // which is well within the tolerance.
    const Vector3 straightAhead = l.camera.view.MultiplyPoint(cam->transform().position() + cam->transform().forward() * 5.0f);
    EXPECT_NEAR(straightAhead.y, 0.1f, 1e-3f) << "the picture dips: what was dead ahead now sits above the middle";
    // The camera's real right axis, seen through the rolled view, is tilted by the roll. 57.29578
    // turns radians into degrees, and the absolute value leaves the direction of the roll open.
    const Vector3 right = l.camera.view.MultiplyVector(cam->transform().right());
    EXPECT_NEAR(std::fabs(std::atan2(right.y, right.x) * 57.29578f), 2.0f, 1e-2f) << "and rolls by viewRoll";
    // With both values back at zero the view must equal the camera's matrix again, so nothing of
    // the offset may linger between frames.
    c->viewOffset = Vector3::Zero();
    c->viewRoll = 0.0f;
    scene.Render(200, 400);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(l.camera.view.m[i], c->worldToCameraMatrix().m[i]);
}

TEST_F(SceneRendererTest, OnlyActiveEnabledVisibleRenderersWithAMeshAreDrawnAtTheirWorldPose) {
    SceneRenderer scene(engine(), recorder_);
    // A moved and turned parent makes the child's world matrix differ from its local one, so a
    // renderer that used the local pose would be caught.
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({1, 2, 3});
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* child = MakeShape("sphere", {}, Color(1, 0, 0));
    child->transform().SetParent(&parent->transform(), false);
    child->transform().SetLocalPosition({0, 0, 2});
    child->transform().SetLocalScale({2, 2, 2});
    MeshRenderer* cr = child->GetComponent<MeshRenderer>();
    cr->cutMaterial.color = Color(1, 1, 0);
    cr->castShadow = true;
    cr->shadowY = 0.5f;

    // Each of these five objects breaks just one condition: inactive object, disabled component,
    // invisible renderer, no mesh filter, and an empty primitive name. The sphere above is the
    // only one left to draw.
    MakeShape("box", {}, Color(0, 1, 0))->SetActive(false);
    MakeShape("box", {}, Color(0, 1, 0))->GetComponent<MeshRenderer>()->SetEnabled(false);
    MakeShape("box", {}, Color(0, 1, 0))->GetComponent<MeshRenderer>()->visible = false;
    GameObject::Create("NoFilter")->AddComponent<MeshRenderer>();
    MakeShape("box", {}, Color(0, 1, 0))->GetComponent<MeshFilter>()->primitive.clear();

    scene.Render(200, 400);
    const RenderList& l = recorder_.last;
    ASSERT_EQ(l.items.size(), 1u);
    const DrawItem& item = l.items[0];
    // The pointers are compared, not the contents: the item must share the library's mesh instead
    // of carrying a copy.
    EXPECT_EQ(item.mesh.get(), MeshLibrary::Get("sphere").get());
    Matrix4x4 expected = child->transform().localToWorldMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(item.model.m[i], expected.m[i]);
    EXPECT_EQ(item.material.color, Color(1, 0, 0));
    EXPECT_EQ(item.cutMaterial.color, Color(1, 1, 0));
    EXPECT_TRUE(item.castShadow);
    EXPECT_EQ(item.shadowY, 0.5f);

    // Destroyed at once, because no frame runs between this line and the next Render().
    Object::DestroyImmediate(child);
    scene.Render(200, 400);
    EXPECT_TRUE(recorder_.last.items.empty()) << "a destroyed renderer leaves the list";
}

TEST_F(SceneRendererTest, AnUnknownPrimitiveIsReportedOnceAndDrawsNothing) {
    SceneRenderer scene(engine(), recorder_);
    MakeShape("teapot", {}, Color::White());
    // Three renders would leave three messages if the failed lookup were reported each time.
    for (int i = 0; i < 3; ++i) scene.Render(200, 400);
    EXPECT_TRUE(recorder_.last.items.empty());
    int reports = 0;
    for (const std::string& line : Debug::CapturedTexts())
        if (line.find("unknown primitive 'teapot'") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

TEST_F(SceneRendererTest, ParticlesTrailsAndTheInterfaceGoIntoTheList) {
    // Created before the frames below, because its construction is what switches the interface's
    // drawing on.
    SceneRenderer scene(engine(), recorder_);
    EXPECT_TRUE(UiSystem::Get().drawEnabled()) << "a scene renderer turns the UI draw list on";

    ParticleSystem* ps = GameObject::Create("Splash")->AddComponent<ParticleSystem>();
    ps->burstCount = 12;
    ps->Play();
    GameObject* blade = GameObject::Create("Blade");
    blade->AddComponent<TrailRenderer>();
    // One step and one frame at a time, so that the trail gets a point for each position. The
    // trail still holds these five after the extra frame further down, in which the blade stands
    // still.
    for (int i = 0; i < 5; ++i) {
        blade->transform().Translate({0.2f, 0, 0});
        engine().Frame();
    }

    GameObject* canvas = MakeCanvas();
    RectTransform& icon =
        RectTransform::Create(canvas->transform(), "Rect", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    auto sprite = std::make_shared<Sprite>();
    auto picture = std::make_shared<Picture>(2, 2, Color(1, 0, 0));
    sprite->texture = picture;
    sprite->width = sprite->height = 2;
    Image* image = icon.gameObject().AddComponent<Image>();
    image->SetSprite(sprite);
    // The angle has to travel beside the rectangle as the quad's own rotation, which is why the
    // check below compares only the centre of the two rectangles.
    icon.transform().SetLocalEulerAngles({0, 0, 30});
    RectTransform& label =
        RectTransform::Create(canvas->transform(), "Rect", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {300, 80});
    Text* text = label.gameObject().AddComponent<Text>();
    text->SetText("Score 10");
    // One anchor value is split into two alignments in the command, right and bottom.
    text->SetAlignment(TextAnchor::LowerRight);
    text->SetColor(Color(0, 1, 0));
    engine().Frame();

    scene.Render(200, 400);
    const RenderList& l = recorder_.last;
    EXPECT_EQ(l.particles.size(), 12u);
    ASSERT_EQ(l.trails.size(), 1u);
    EXPECT_EQ(l.trails[0].points.size(), 5u);
    ASSERT_EQ(l.ui.size(), 2u);
    // Commands keep the order in which the elements were created, so the icon comes first and the
    // label second. get_if gives null for the other kind of command, and the ASSERT stops the test
    // before the pointer is used.
    const UiQuad* quad = std::get_if<UiQuad>(&l.ui[0]);
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->texture.get(), picture.get());
    EXPECT_NEAR(quad->rotation, 30.0f, 1e-3f);
    const Rect& r = icon.screenRect();
    EXPECT_NEAR(quad->rect.x + quad->rect.width * 0.5f, r.x + r.width * 0.5f, 0.01f);
    const UiText* t = std::get_if<UiText>(&l.ui[1]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "Score 10");
    EXPECT_EQ(t->horizontal, HorizontalAlign::Right);
    EXPECT_EQ(t->vertical, VerticalAlign::Bottom);
    EXPECT_EQ(t->color, Color(0, 1, 0));

    // Fewer commands next frame: the list shrinks with them.
    label.gameObject().SetActive(false);
    ps->Clear();
    engine().Frame();
    scene.Render(200, 400);
    EXPECT_EQ(recorder_.last.ui.size(), 1u);
    EXPECT_TRUE(recorder_.last.particles.empty());
}

namespace {

// Renders the scene of a fresh engine offscreen; skips where EGL cannot start.
class SceneImageTest : public EngineFixture {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 240;

    void SetUp() override {
        EngineFixture::SetUp();
        std::string error;
        context_ = OffscreenContext::Create(kWidth, kHeight, 4, &error);
        // Only a missing context skips the test. Once there is one, a renderer that can't be
        // created counts as a failure.
        if (!context_) GTEST_SKIP() << "no offscreen GL here: " << error;
        renderer_ = GlRenderer::Create(&error);
        ASSERT_TRUE(renderer_) << error;
        engine().SetScreenSize(kWidth, kHeight);
        scene_ = std::make_unique<SceneRenderer>(engine(), *renderer_);
        camera_ = MakeCamera({0, 0, -5}, {0, 0, 0});
        sky_ = GameObject::Create("Sky")->AddComponent<SkySettings>();
        // The fog begins far behind everything these tests place, so it does not tint the colours
        // they measure.
        sky_->fogStart = 100.0f;
        sky_->fogEnd = 200.0f;
    }
    void TearDown() override {
        // The scene renderer goes first because it was given a reference to the GL renderer. This
        // also runs after a skipped or failed SetUp(), when some of these pointers are still null,
        // and resetting a null pointer does nothing.
        scene_.reset();
        renderer_.reset();  // GL objects go before their context
        context_.reset();
        EngineFixture::TearDown();
    }
    // One colour for all three bands gives an even background, so a differing pixel must come from
    // something that was drawn.
    void PlainSky(const Color& c) { sky_->top = sky_->horizon = sky_->bottom = c; }

    Frame Draw() {
        scene_->Render(kWidth, kHeight);
        Frame f;
        f.width = kWidth;
        f.height = kHeight;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
        // function that returns a frame.
        EXPECT_TRUE(renderer_->ReadPixels(f.rgba));
        return f;
    }
    // Mean colour around the pixel a world point lands on.
    Color PixelAt(const Frame& f, const Vector3& world, int radius = 1) const {
        Vector3 s = camera_->GetComponent<Camera>()->WorldToScreenPoint(world);
        // Screen height 0 is the bottom row, which is row 239 of a 240 row frame.
        int x = static_cast<int>(s.x), y = kHeight - 1 - static_cast<int>(s.y);
        // The right and lower limits are exclusive, so the added 1 makes the patch symmetric: 3 by
        // 3 pixels for radius 1 and 5 by 5 for radius 2.
        return f.Mean(x - radius, y - radius, x + radius + 1, y + radius + 1);
    }

    std::unique_ptr<OffscreenContext> context_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<SceneRenderer> scene_;
    GameObject* camera_ = nullptr;
    SkySettings* sky_ = nullptr;
};

}  // namespace

TEST_F(SceneImageTest, SkyColourAtTheTopAndALitBoxWhereItStandsInFrontOfTheCamera) {
    sky_->top = Color(0.1f, 0.3f, 0.9f);
    sky_->horizon = Color(0.9f, 0.9f, 0.9f);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(40, 30, 0));
    sun->AddComponent<DirectionalLight>();
    GameObject* box = MakeShape("box", {0, 0, 0}, Color::FromHex("#D03020"));
    box->transform().SetRotation(Quaternion::Euler(20, 35, 0));
    engine().RunFrames(1);
    Frame f = Draw();

    // The means are on a scale of 0 to 255. The sky's top colour has blue about 204 above red, so
    // a lead of 60 leaves room for the blend towards the horizon.
    Color top = f.Mean(0, 0, kWidth, 6);
    EXPECT_GT(top.b, top.r + 60) << "the top of the picture is the sky's top colour";
    Color centre = PixelAt(f, {0, 0, 0}, 2);
    EXPECT_GT(centre.r, centre.g + 60) << "the box shows its red in the middle";
    EXPECT_GT(centre.r, centre.b + 60);
    // The camera looks level along z, so the horizon lies at half the height, and the 6 pixels at
    // the left edge are clear of the box.
    Color side = f.Mean(0, kHeight / 2 - 3, 6, kHeight / 2 + 3);
    EXPECT_LT(ColorDistance(side, Bytes(sky_->horizon)), 40.0f) << "beside the box: the sky at the horizon";

    // The same spot again without the box: the red must vanish and the horizon show, which proves
    // that the red came from the box.
    box->GetComponent<MeshRenderer>()->visible = false;
    Color hidden = PixelAt(Draw(), {0, 0, 0}, 2);
    EXPECT_LT(ColorDistance(hidden, Bytes(sky_->horizon)), 40.0f);
}

TEST_F(SceneImageTest, ATransparentItemBlendsWithWhatIsBehindIt) {
    PlainSky(Color::Black());
    // Both boxes are unlit, so the expected values can be worked out from their colours alone.
    // This one is at z = 2, behind the glass as seen from z = -5.
    GameObject* back = MakeShape("box", {0, 0, 2}, Color::White(), false);
    back->transform().SetLocalScale({3, 3, 0.2f});
    GameObject* glass = MakeShape("box", {0, 0, 0}, Color(1, 0, 0, 0.5f), false);
    glass->GetComponent<MeshRenderer>()->material.transparent = true;
    glass->transform().SetLocalScale({1, 1, 0.1f});
    engine().RunFrames(1);
    // Half red over white: the red channel is 127.5 + 127.5 = 255, while green and blue keep only
    // the white's half, about 128.
    Color c = PixelAt(Draw(), {0, 0, 0}, 2);
    EXPECT_NEAR(c.r, 255.0f, 12.0f);
    EXPECT_NEAR(c.g, 128.0f, 16.0f) << "half the white behind shows through the red";
    EXPECT_NEAR(c.b, 128.0f, 16.0f);
}

TEST_F(SceneImageTest, AParticleBurstChangesThePixelsWhereItPlaysAndIsGoneAfterItsLifetime) {
    PlainSky(Color(0.2f, 0.3f, 0.4f));
    GameObject* go = GameObject::Create("Splash");
    go->transform().SetPosition({0, 0, 0});
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    ps->burstCount = 40;
    // Particles fly in all directions but slowly, at most 0.6 * 0.5 = 0.3 units in a lifetime, so
    // the burst stays around the middle. Equal start and end colours keep it distinct from the sky
    // for its whole life.
    ps->spreadAngle = 180.0f;
    ps->startSpeedMin = 0.2f;
    ps->startSpeedMax = 0.6f;
    ps->lifetimeMin = 0.3f;
    ps->lifetimeMax = 0.5f;
    ps->startSize = 0.5f;
    ps->endSize = 0.3f;
    ps->startColor = Color(1, 0.8f, 0.1f);
    ps->endColor = Color(1, 0.8f, 0.1f);
    const Color sky = Bytes(Color(0.2f, 0.3f, 0.4f));
    engine().RunFrames(1);
    // Counts the pixels that differ from the sky in a 60 by 60 area around the object's position
    // on screen. Of those 3600 pixels the burst must change more than 300.
    auto changed = [&](const Frame& f) {
        Vector3 s = camera_->GetComponent<Camera>()->WorldToScreenPoint({0, 0, 0});
        int x = static_cast<int>(s.x), y = kHeight - static_cast<int>(s.y);
        return f.CountDifferent(x - 30, y - 30, x + 30, y + 30, sky, 20.0f);
    };
    EXPECT_EQ(changed(Draw()), 0) << "nothing before the burst";
    ps->Play();
    engine().RunFrames(2);
    EXPECT_GT(changed(Draw()), 300) << "the burst covers the middle";
    // 0.55 seconds is more than the longest lifetime of 0.5, so the whole burst has ended.
    engine().RunFor(0.55f);
    EXPECT_EQ(ps->particleCount(), 0);
    Frame after = Draw();
    EXPECT_EQ(changed(after), 0) << "back to the background after the lifetime";
    // The whole picture is searched as well, in case something remains outside the middle area.
    EXPECT_EQ(after.CountDifferent(0, 0, kWidth, kHeight, sky, 20.0f), 0);
}

TEST_F(SceneImageTest, AnImageOnTheCanvasShowsAtItsRectangleWithItsPicture) {
    PlainSky(Color::Black());
    GameObject* canvas = MakeCanvas();
    // Left of the centre and above it, while the picture below goes to the right and lower down,
    // so the two rectangles don't overlap.
    RectTransform& plain =
        RectTransform::Create(canvas->transform(), "Rect", {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, 300}, {300, 200});
    plain.gameObject().AddComponent<Image>()->SetColor(Color(0, 1, 0));
    RectTransform& pic =
        RectTransform::Create(canvas->transform(), "Rect", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -300}, {400, 400});
    auto picture = std::make_shared<Picture>(2, 2, Color(1, 0, 0));
    picture->SetPixel(0, 0, Color(0, 0, 1));  // top-left blue, the rest red
    auto sprite = std::make_shared<Sprite>();
    sprite->width = sprite->height = 2;
    sprite->texture = picture;
    pic.gameObject().AddComponent<Image>()->SetSprite(sprite);
    engine().RunFrames(1);
    Frame f = Draw();

    auto meanOf = [&](const Rect& r, float fx0, float fy0, float fx1, float fy1) {
        // Fractions of the rectangle, y up; the frame counts rows from the top.
        int x0 = int(r.x + r.width * fx0), x1 = int(r.x + r.width * fx1);
        // Turning y over also swaps the ends: the upper fraction gives the smaller row. For a
        // rectangle at y = 100 with height 40 and fractions 0.25 to 0.75, the rows run from 240 -
        // 130 = 110 to 240 - 110 = 130.
        int y0 = kHeight - int(r.y + r.height * fy1), y1 = kHeight - int(r.y + r.height * fy0);
        return f.Mean(x0, y0, x1, y1);
    };
    // The place is read back from the layout, in screen pixels, so the test needn't know how
    // canvas units are scaled to this small screen.
    const Rect& pr = plain.screenRect();
    EXPECT_LT(ColorDistance(meanOf(pr, 0.2f, 0.2f, 0.8f, 0.8f), Color(0, 255, 0)), 10.0f);
    // A strip 4 pixels high that starts 4 pixels above the upper edge, close enough to notice an
    // image that is drawn too tall.
    Rect above = pr;
    above.y += pr.height + 4;
    above.height = 4;
    EXPECT_LT(ColorDistance(meanOf(above, 0.2f, 0, 0.8f, 1), Color(0, 0, 0)), 10.0f) << "nothing outside it";
    // The two samples lie inside opposite quarters of the image, away from the lines where the
    // four pixels meet.
    const Rect& r = pic.screenRect();
    EXPECT_LT(ColorDistance(meanOf(r, 0.05f, 0.6f, 0.3f, 0.95f), Color(0, 0, 255)), 40.0f)
        << "the picture's top-left pixel is blue";
    EXPECT_LT(ColorDistance(meanOf(r, 0.6f, 0.05f, 0.95f, 0.4f), Color(255, 0, 0)), 40.0f) << "its bottom-right pixel red";
}

TEST_F(SceneImageTest, ALevelSizedSceneStaysUnderOneHundredFiftyDrawCalls) {
    camera_->transform().SetPosition({0, 6, -8});
    camera_->transform().LookAt({0, 0, 14});
    GameObject::Create("Sun")->AddComponent<DirectionalLight>();
    // Five primitives and three meshes of the scene's own, one with a cut face.
    std::vector<std::shared_ptr<const Mesh>> own;
    for (int i = 0; i < 3; ++i) {
        // A copy, since its vertices and submeshes are changed below and the library's mesh must
        // stay as it is.
        auto m = std::make_shared<Mesh>(*MeshLibrary::Get(i == 0 ? "sphere" : "box"));
        if (i == 0) {
            // Dividing by 6 and then multiplying by 3 gives about half the indices, always in
            // whole triangles: 2160 indices would split into 1080 and 1080. The second submesh
            // takes whatever is left, so none are lost.
            Mesh::SubMesh half{0, static_cast<uint32_t>(m->indices.size() / 6 * 3)};
            m->subMeshes = {half, {half.indexCount, static_cast<uint32_t>(m->indices.size()) - half.indexCount}};
        }
        // Stretched by 1.0, 1.3 and 1.6 in x. The bounds were copied from the library's mesh, so
        // they have to be worked out again afterwards.
        for (MeshVertex& v : m->vertices) v.position = Vector3::Scale(v.position, {1.0f + i * 0.3f, 1.0f, 1.0f});
        m->RecalculateBounds();
        own.push_back(m);
    }
    for (int i = 0; i < 100; ++i) {
        const std::string& name = MeshLibrary::Names()[i % 5];
        // Six columns, 1.5 apart from x = -3.75 to 3.75, in rows 1.6 apart going away from the
        // camera. The colour changes with i, so the limit has to hold although no two items look
        // the same.
        GameObject* go = MakeShape(name.c_str(), {float(i % 6) * 1.5f - 3.75f, 0.5f + 0.2f * (i % 3), float(i / 6) * 1.6f},
                                   Color(0.2f + 0.008f * i, 0.8f - 0.005f * i, 0.3f));
        // Three of every eight items, 36 in all, get one of the scene's own meshes, and the other
        // 64 stay with the library's primitives.
        if (i % 8 >= 5) go->GetComponent<MeshFilter>()->mesh = own[i % 8 - 5];
        MeshRenderer* r = go->GetComponent<MeshRenderer>();
        r->castShadow = i % 2 == 0;
        r->shadowY = 0.0f;
        r->cutMaterial.color = Color(1, 0.9f, 0.6f);
        // Items 0, 20, 40, 60 and 80 are transparent. Their numbers are even, so they cast shadows
        // as well.
        if (i % 20 == 0) {
            r->material.transparent = true;
            r->material.color.a = 0.5f;
        }
    }
    ParticleSystem* ps = GameObject::Create("Splash")->AddComponent<ParticleSystem>();
    ps->burstCount = 100;
    ps->Play();
    GameObject* canvas = MakeCanvas();
    // Each image has a label as its child, so pictures and text alternate and the interface can't
    // be grouped simply by kind without regard to order.
    for (int i = 0; i < 10; ++i) {
        RectTransform& rt = RectTransform::Create(canvas->transform(), "Rect", {0.5f, 0.5f}, {0.5f, 0.5f},
                                                  {-400.0f + i * 90.0f, 800}, {80, 80});
        rt.gameObject().AddComponent<Image>()->SetColor(Color(1, 1, 1, 0.8f));
        RectTransform& label =
            RectTransform::Create(rt.transform(), "Rect", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80});
        label.gameObject().AddComponent<Text>()->SetText(std::to_string(i));
    }
    engine().RunFrames(1);
    // Drawn only for its count of calls; the pixels are not looked at.
    Draw();
    int calls = renderer_->LastDrawCalls();
    std::cout << "level-sized scene: " << scene_->list().items.size() << " items, " << calls << " draw calls\n";
    // Guards the limit below, which an empty scene would also meet. One call for each of the 100
    // items and 50 shadows would already reach 150 before sky, particles and interface, so the
    // limit holds only if items are drawn together.
    EXPECT_GE(scene_->list().items.size(), 100u);
    EXPECT_LT(calls, 150);
}

TEST_F(SceneImageTest, ATurnedImageIsDrawnTurned) {
    PlainSky(Color::Black());
    GameObject* canvas = MakeCanvas();
    RectTransform& bar =
        RectTransform::Create(canvas->transform(), "Rect", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 80});
    bar.gameObject().AddComponent<Image>()->SetColor(Color(1, 1, 0));
    // A quarter turn exchanges the bar's length and thickness on screen, the clearest case to tell
    // from an unturned one.
    bar.transform().SetLocalEulerAngles({0, 0, 90});
    engine().RunFrames(1);
    Frame f = Draw();
    const int cx = kWidth / 2, cy = kHeight / 2;
    // The two patches lie the same distance from the centre, one above it and one to the right. An
    // unturned bar would light the second and miss the first. The red channel is enough, as the
    // bar is yellow on black.
    EXPECT_GT(f.Mean(cx - 1, cy - 40, cx + 1, cy - 30).r, 200.0f) << "the bar now stands upright";
    EXPECT_LT(f.Mean(cx + 30, cy - 1, cx + 40, cy + 1).r, 20.0f) << "and no longer lies across";
}
