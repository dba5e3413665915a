/*
 * Assembles a demo scene from engine parts in one pass: camera and sun, ground, then one platform
 * per segment with its fruit, trees and enemies, then the optional effects, and last the
 * interface. Shape and Caption are the building blocks for meshes and texts, and BuildHud lays out
 * the canvas. Positions, colours and variants are computed from the segment index, with no random
 * numbers in the layout. Once built, DemoSwing and DemoEater drive the sword and the enemies from
 * the engine clock on each frame.
 */
#include "support/DemoScene.h"

#include <cmath>
#include <string>

#include "platform/render/Animator.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkySettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

// Sweeps its object along a figure of eight in front of the camera, like a sword in play.
class DemoSwing : public Component {
    PLATFORM_COMPONENT(DemoSwing)

public:
    Vector3 centre;
    void OnFrame() override {
        // The pose is computed from absolute time, not added up, so it does not drift with the
        // frame rate. The vertical sine runs at twice the horizontal one, which gives the eight:
        // at t = 0 the object is at the centre, at t = pi/2 it is 1.1 to the side and level with
        // the centre again. One round takes 2 pi / 2.2, about 2.86 s.
        float t = Time::time() * 2.2f;
        transform().SetPosition(centre + Vector3(std::sin(t) * 1.1f, std::sin(2.0f * t) * 0.45f, 0.0f));
        transform().SetRotation(Quaternion::Euler(-20.0f, std::sin(t) * 35.0f, std::cos(t) * 30.0f));
    }
};

// Starts its animator's "eat" clip every `period` seconds, from `phase` on.
class DemoEater : public Component {
    PLATFORM_COMPONENT(DemoEater)

public:
    // Used as a divisor, so it must stay above zero.
    float period = 1.6f;
    float phase = 0.0f;
    void OnFrame() override {
        // Fires on the frame in which a multiple of the period is crossed. With period 1.6 and
        // phase 0.6, a frame from 2.19 s to 2.21 s goes from 1.59 to 1.61, so the floor steps from
        // 0 to 1 and the clip starts. The first crossing, from below zero to zero or above, comes
        // at the phase itself. A frame longer than a period still triggers once.
        float before = Time::time() - Time::deltaTime() - phase, now = Time::time() - phase;
        if (now >= 0.0f && std::floor(before / period) != std::floor(now / period))
            if (Animator* a = gameObject().GetComponent<Animator>()) a->SetTrigger("eat");
    }
};

// Creates an object with a mesh filter and a coloured renderer. Position and scale are local to
// the parent, or world values when there is none. Callers rely on the renderer being there and
// fetch it without a null check.
GameObject* Shape(const std::string& name, const char* primitive, const Vector3& position, const Vector3& scale,
                  const Color& color, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform().SetParent(parent, false);
    go->transform().SetLocalPosition(position);
    go->transform().SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->primitive = primitive;
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    r->material.color = color;
    return go;
}

// Stretches the text over its whole parent (anchors 0 to 1, no offset, no extra size), so the
// alignment alone decides where the words appear. Raycasts are switched off so that a caption does
// not take the pointer from the button beneath it.
Text& Caption(Transform& parent, const std::string& name, const std::string& text, int size, TextAnchor align,
              const Color& color) {
    RectTransform& rt = RectTransform::Create(parent, name, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Text* t = rt.gameObject().AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetAlignment(align);
    t->SetColor(color);
    t->SetRaycastTarget(false);
    return *t;
}

void BuildHud(int extraControls) {
    GameObject* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>();
    canvasGo->AddComponent<RectTransform>();
    Transform& canvas = canvasGo->transform();

    // Anchored along the full top edge, so the width is relative: -60 makes the bar 60 units
    // narrower than the canvas, while 130 is its actual height.
    RectTransform& bar = RectTransform::Create(canvas, "TopBar", {0, 1}, {1, 1}, {0, -90}, {-60, 130});
    bar.gameObject().AddComponent<Image>()->SetColor(Color(0.1f, 0.16f, 0.28f, 0.55f));
    Caption(bar.transform(), "Level", "LEVEL 1", 56, TextAnchor::MiddleLeft, Color::White()).SetBold(true);
    RectTransform& coinRt = RectTransform::Create(bar.transform(), "Coins", {0.55f, 0}, {1, 1}, {-30, 0}, {0, 0});
    Text* coins = coinRt.gameObject().AddComponent<Text>();
    coins->SetText("120");
    coins->SetFontSize(56);
    coins->SetBold(true);
    coins->SetAlignment(TextAnchor::MiddleRight);
    coins->SetColor(Color::FromHex("#FFD54A"));
    RectTransform& coin =
        RectTransform::Create(bar.transform(), "CoinIcon", {0.55f, 0.5f}, {0.55f, 0.5f}, {40, 0}, {64, 64});
    coin.gameObject().AddComponent<Image>()->SetColor(Color::FromHex("#FFC21A"));
    // Turns the square by 45 degrees so that it reads as a diamond.
    coin.transform().SetLocalEulerAngles({0, 0, 45});

    RectTransform& track = RectTransform::Create(canvas, "Progress", {0.5f, 1}, {0.5f, 1}, {0, -200}, {640, 28});
    track.gameObject().AddComponent<Image>()->SetColor(Color(1, 1, 1, 0.45f));
    RectTransform& fill = RectTransform::Create(track.transform(), "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Image* fillImage = fill.gameObject().AddComponent<Image>();
    fillImage->SetColor(Color::FromHex("#FF8A2A"));
    // The fill rectangle spans the whole track; the Filled type makes the amount count, so 0.35
    // shows about 224 of the 640 units.
    fillImage->SetType(Image::Type::Filled);
    fillImage->SetFillAmount(0.35f);

    for (int i = 0; i < extraControls; ++i) {
        // Five buttons to a row, centred on the middle column and stacked upwards from the bottom
        // edge. Button 7 falls in column 2 of row 1, at x = 0 and y = 230, and is captioned 8.
        int col = i % 5, row = i / 5;
        RectTransform& button = RectTransform::Create(canvas, "Button" + std::to_string(i), {0.5f, 0}, {0.5f, 0},
                                                      {(col - 2) * 200.0f, 120.0f + row * 110.0f}, {180, 90});
        button.gameObject().AddComponent<Image>()->SetColor(Color(0.15f, 0.55f, 0.95f, 0.9f));
        Caption(button.transform(), "Label", std::to_string(i + 1), 40, TextAnchor::MiddleCenter, Color::White());
    }
}

}  // namespace

// Adds to whatever the current engine already holds and removes nothing, so a second call would
// double the scene. With zero segments the loop is skipped, leaving ground, lighting, interface
// and any chosen effects.
void DemoScene::Build(const Options& options) {
    GameObject* cameraGo = GameObject::Create("Main Camera");
    cameraGo->SetTag("MainCamera");
    cameraGo->AddComponent<Camera>();
    cameraGo->transform().SetPosition({0.0f, 3.8f, -4.6f});
    // Comes after the position is set, because the direction is worked out from where the camera
    // stands.
    cameraGo->transform().LookAt({0.0f, 0.4f, 9.0f});

    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(48.0f, -35.0f, 0.0f));
    DirectionalLight* light = sun->AddComponent<DirectionalLight>();
    light->intensity = 0.75f;
    SkySettings* sky = sun->AddComponent<SkySettings>();
    sky->top = Color::FromHex("#3F86D8");
    sky->horizon = Color::FromHex("#CFE8F6");
    sky->fogStart = 25.0f;
    sky->fogEnd = 95.0f;

    const float length = 4.0f;  // platform pitch along the path
    const float pathEnd = options.segments * length;
    // The ground reaches from z = -40 to 80 beyond the path's end, whatever the segment count: 14
    // segments give a path end of 56, a centre at 48 and a length of 176. Its upper face lies at y
    // = 0.
    Shape("Ground", "box", {0.0f, -0.5f, pathEnd * 0.5f + 20.0f}, {70.0f, 1.0f, pathEnd + 120.0f},
          Color::FromHex("#86C46A"));

    // Skin and flesh colours are paired by index. Both arrays need as many entries as the modulus
    // used for kind below.
    const Color fruitColors[] = {Color::FromHex("#E63B2E"), Color::FromHex("#FF9F1C"), Color::FromHex("#FFD93B"),
                                 Color::FromHex("#7BC043"), Color::FromHex("#9B4DCA")};
    const Color fleshColors[] = {Color::FromHex("#FFF1D6"), Color::FromHex("#FFD08A"), Color::FromHex("#FFF6B0"),
                                 Color::FromHex("#E8F7C8"), Color::FromHex("#F1D6FF")};
    for (int i = 0; i < options.segments; ++i) {
        float z = 2.0f + i * length;
        GameObject* platform = Shape("Platform" + std::to_string(i), "box", {0.0f, 0.2f, z}, {2.8f, 0.4f, 3.5f},
                                     i % 2 ? Color::FromHex("#E9D3A5") : Color::FromHex("#D8BC8A"));
        platform->GetComponent<MeshRenderer>()->material.gloss = 0.1f;

        int kind = i % 5;
        // Cycles the fruit through left, middle and right: -0.8, 0, 0.8.
        float fx = (i % 3 - 1) * 0.8f;
        GameObject* fruit = Shape("Fruit" + std::to_string(i), "sphere", {fx, 1.35f + 0.25f * (i % 2), z + 0.5f},
                                  Vector3::One() * 0.62f, fruitColors[kind]);
        MeshRenderer* fr = fruit->GetComponent<MeshRenderer>();
        fr->material.gloss = 0.7f;
        fr->cutMaterial.color = fleshColors[kind];
        fr->castShadow = true;
        // Height of the platform's upper face, 0.2 + 0.4 / 2, so the shadow lies on the platform
        // and not on the ground.
        fr->shadowY = 0.4f;

        if (i % 2 == 0) {
            for (int side = -1; side <= 1; side += 2) {
                float tx = side * (3.4f + 0.6f * ((i / 2) % 3));
                Shape("Trunk", "cylinder", {tx, 0.6f, z + 1.0f}, {0.32f, 0.6f, 0.32f}, Color::FromHex("#8B5A2B"));
                // Crown shapes alternate across the path and from one pair to the next: segment 0
                // has a round crown on the left and a cone on the right, segment 2 the reverse.
                const bool round = (i / 2 + (side > 0 ? 1 : 0)) % 2 == 0;
                GameObject* crown =
                    round ? Shape("Crown", "sphere", {tx, 2.1f, z + 1.0f}, {1.9f, 1.7f, 1.9f}, Color::FromHex("#3FA34D"))
                          : Shape("Crown", "cone", {tx, 2.3f, z + 1.0f}, {1.8f, 2.4f, 1.8f}, Color::FromHex("#2E8B57"));
                crown->GetComponent<MeshRenderer>()->castShadow = true;
                crown->GetComponent<MeshRenderer>()->shadowY = 0.0f;
            }
        }

        if (i % 4 == 2) {
            GameObject* enemy = GameObject::Create("Enemy" + std::to_string(i));
            // Puts the enemy on the side away from the fruit, or at 0.9 when the fruit is in the
            // middle. Segments 2, 6 and 10 give x = -0.64, 0.64 and 0.9.
            enemy->transform().SetPosition({-fx * 0.8f + (fx == 0.0f ? 0.9f : 0.0f), 0.95f, z - 0.6f});
            // Half a turn makes the enemy face back towards the camera, so the eyes, placed at
            // positive local z, are on the visible side.
            enemy->transform().SetRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
            GameObject* body = Shape("Body", "capsule", {0, 0, 0}, {0.7f, 0.55f, 0.7f}, Color::FromHex("#5B6EE1"),
                                     &enemy->transform());
            body->GetComponent<MeshRenderer>()->castShadow = true;
            body->GetComponent<MeshRenderer>()->shadowY = 0.4f;
            for (int side = -1; side <= 1; side += 2) {
                GameObject* eye = Shape("Eye", "sphere", {side * 0.14f, 0.25f, 0.3f}, Vector3::One() * 0.16f,
                                        Color::White(), &enemy->transform());
                eye->GetComponent<MeshRenderer>()->material.lit = false;
                Shape("Pupil", "sphere", {side * 0.14f, 0.25f, 0.37f}, Vector3::One() * 0.07f,
                      Color::FromHex("#1A1A2A"), &enemy->transform());
            }
            if (options.effects) {
                Animator* animator = enemy->AddComponent<Animator>();
                // Two clips share the name that DemoEater triggers, one squashing and one bobbing,
                // with equal length.
                animator->clips.push_back({"eat", Animator::Kind::Squash, 0.45f, 0.25f, {}});
                animator->clips.push_back({"eat", Animator::Kind::Bob, 0.45f, 0.25f, {}});
                animator->clips.push_back({"throw", Animator::Kind::Swing, 0.5f, 35.0f, {}});
                DemoEater* eater = enemy->AddComponent<DemoEater>();
                // Staggers the enemies: segments 2, 6 and 10 first eat at 0.6, 1.8 and 3.0 s.
                eater->phase = 0.3f * i;
            }
        }
    }

    if (options.effects) {
        GameObject* splash = GameObject::Create("JuiceSplash");
        splash->transform().SetPosition({0.0f, 1.6f, 6.5f});
        ParticleSystem* ps = splash->AddComponent<ParticleSystem>();
        ps->looping = true;
        ps->duration = 0.9f;
        ps->burstCount = 28;
        ps->emissionRate = 20.0f;
        ps->lifetimeMin = 0.5f;
        ps->lifetimeMax = 0.9f;
        ps->startSpeedMin = 2.0f;
        ps->startSpeedMax = 4.0f;
        ps->spreadAngle = 65.0f;
        ps->gravityMultiplier = 1.0f;
        ps->startSize = 0.2f;
        ps->endSize = 0.06f;
        ps->startColor = Color::FromHex("#FFB02E");
        ps->endColor = Color::FromHex("#FF6A00").WithAlpha(0.0f);
        ps->Play();

        GameObject* sword = Shape("Sword", "box", {0, 0, 0}, {0.07f, 0.07f, 1.1f}, Color::FromHex("#DCE6F0"));
        sword->GetComponent<MeshRenderer>()->material.gloss = 1.0f;
        // DemoSwing sets the world position on each frame, so the origin given to Shape lasts only
        // until its first update.
        sword->AddComponent<DemoSwing>()->centre = {0.2f, 2.0f, 1.6f};
        GameObject* tip = GameObject::Create("Tip");
        tip->transform().SetParent(&sword->transform(), false);
        // Local units are scaled by the blade's length of 1.1, so 0.5 is the very end of the box,
        // 0.55 from its centre. As a child of the sword, the tip carries the trail along with the
        // swing.
        tip->transform().SetLocalPosition({0.0f, 0.0f, 0.5f});
        TrailRenderer* trail = tip->AddComponent<TrailRenderer>();
        trail->time = 0.35f;
        trail->startWidth = 0.22f;
        trail->endWidth = 0.0f;
        trail->startColor = Color(1.0f, 1.0f, 1.0f, 0.9f);
        trail->endColor = Color::FromHex("#7FDBFF").WithAlpha(0.0f);
    }

    BuildHud(options.uiControls);
}
