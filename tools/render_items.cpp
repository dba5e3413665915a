// Renders templates of the content folder offscreen, one picture each: a fruit whole and, with
// --cut, beside its two halves cut through the middle (to see the flesh); with --icon, an item
// alone on a clear background, framed to fill the picture and outlined, as the shop's icons
// are made (a sword lies on the diagonal, tip to the upper left, the way the shop turns it
// upright):
//
//     render_items OUT.png KEY [--cut | --icon] [--size WxH] [--turn DEG] [--content DIR]
//     render_items content/assets/icons/sword3.png prefabs/weapon/sword3 --icon --size 128x128
//
// KEY is a template key ("prefabs/fruit/apple"). Needs EGL (Mesa's software renderer will do).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/OffscreenHost.h"
#include "app/GameComponents.h"
#include "platform/app/Application.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentStore.h"
#include "platform/render/DirectionalLight.h"
#include "platform/math/Bounds.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Picture.h"

#include <stb/stb_image_write.h>
#include "platform/render/SkySettings.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/slicing/MeshSlicer.h"

using namespace platform;

namespace {

struct Options {
    std::string out;
    std::string key;
    bool cut = false;
    bool icon = false;
    int width = 512;
    int height = 256;
    float turn = 25.0f;
    std::string content = "content";
};

bool Parse(int argc, char** argv, Options& o) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--cut") {
            o.cut = true;
        } else if (a == "--icon") {
            o.icon = true;
        } else if (a == "--size") {
            const char* v = next();
            if (!v || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0) return false;
        } else if (a == "--turn") {
            const char* v = next();
            if (!v) return false;
            o.turn = std::strtof(v, nullptr);
        } else if (a == "--content") {
            const char* v = next();
            if (!v) return false;
            o.content = v;
        } else if (positional == 0) {
            o.out = a, ++positional;
        } else if (positional == 1) {
            o.key = a, ++positional;
        } else {
            return false;
        }
    }
    return positional == 2 && !(o.cut && o.icon);
}

// An icon is drawn this many times larger and shrunk, so its edges are smooth.
constexpr int kIconSupersample = 4;
// Part of the picture's smaller side the item spans, and its outline in final pixels.
constexpr float kIconFill = 0.84f;
constexpr float kIconOutline = 2.0f;
// Colour channels are kept to steps of this many, which the eye does not see at icon size and
// which keeps the PNG small (the browser download has a budget).
constexpr int kIconColourStep = 6;
// Cover under this (a few steps of 1/255) counts as background.
constexpr float kIconClearBelow = 4.0f / 255.0f;

/// Places a copy of the template at `x`, turned toward the camera, and with `mesh` when given.
GameObject* Place(const GameObject& original, float x, float turn, std::shared_ptr<const Mesh> mesh = nullptr) {
    GameObject* copy = GameObject::Instantiate(original);
    copy->SetActive(true);
    copy->transform().SetPosition({x, 0.0f, 0.0f});
    copy->transform().SetRotation(Quaternion::Euler(15.0f, turn, 0.0f) * copy->transform().rotation());
    if (mesh) {
        if (MeshFilter* filter = copy->GetComponent<MeshFilter>()) filter->mesh = std::move(mesh);
    }
    return copy;
}

/// The world box around every mesh under `root`.
Bounds WorldBounds(const GameObject& root) {
    Bounds box;
    bool any = false;
    for (const MeshFilter* filter : root.GetComponentsInChildren<MeshFilter>()) {
        if (!filter->mesh) continue;
        const Bounds world = filter->mesh->bounds.Transformed(filter->transform().localToWorldMatrix());
        if (any) {
            box.Encapsulate(world);
        } else {
            box = world;
            any = true;
        }
    }
    return box;
}

/// An item alone, turned as it is held in play (a weapon's +X up the screen, its flat to the
/// camera), rolled onto the diagonal (a weapon lies along its +Z from the tip, so the tip points
/// up to the left), turned `turn` degrees about the screen's up so its depth
/// shows, and framed by a narrow camera looking along +Z.
SkySettings* BuildIconScene(const Options& o) {
    GameObject* cameraGo = GameObject::Create("Main Camera");
    cameraGo->SetTag("MainCamera");
    Camera* camera = cameraGo->AddComponent<Camera>();
    camera->fieldOfView = 20.0f;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(35.0f, 20.0f, 0.0f));
    DirectionalLight* light = sun->AddComponent<DirectionalLight>();
    light->intensity = 0.95f;
    SkySettings* sky = sun->AddComponent<SkySettings>();

    GameObject* copy = GameObject::Instantiate(*ContentStore::Current().LoadTemplate(o.key));
    copy->SetActive(true);
    const bool weapon = copy->CompareTag("sword");
    const Quaternion held = weapon ? Quaternion::Euler(0.0f, 90.0f, 90.0f) : Quaternion::Identity();
    copy->transform().SetRotation(Quaternion::Euler(0.0f, 0.0f, weapon ? -45.0f : 0.0f) *
                                  Quaternion::Euler(0.0f, o.turn, 0.0f) * held);
    const Bounds box = WorldBounds(*copy);
    copy->transform().SetPosition(copy->transform().position() - box.center);

    const float aspect = static_cast<float>(o.width) / static_cast<float>(o.height);
    const float halfView = std::tan(camera->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    const float needY = std::max(box.extents.y, box.extents.x / aspect) / kIconFill;
    cameraGo->transform().SetPosition({0.0f, 0.0f, -(needY / halfView + box.extents.z)});
    return sky;
}

/// Builds the scene asked for; an icon's scene gives back its sky, which the icon repaints.
void BuildScene(const Options& o, Ref<SkySettings>& iconSky) {
    if (o.icon) {
        iconSky = BuildIconScene(o);
        return;
    }
    GameObject* cameraGo = GameObject::Create("Main Camera");
    cameraGo->SetTag("MainCamera");
    cameraGo->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(40.0f, -30.0f, 0.0f));
    sun->AddComponent<DirectionalLight>()->intensity = 0.8f;
    SkySettings* sky = sun->AddComponent<SkySettings>();
    sky->top = Color::FromHex("#3F86D8");
    sky->horizon = Color::FromHex("#CFE8F6");

    GameObject& original = *ContentStore::Current().LoadTemplate(o.key);
    const MeshFilter* filter = original.GetComponent<MeshFilter>();
    std::shared_ptr<const Mesh> mesh = filter ? filter->mesh : nullptr;
    const Vector3 scale = original.transform().localScale();
    const float size = mesh ? std::max({mesh->bounds.size().x * scale.x, mesh->bounds.size().y * scale.y,
                                        mesh->bounds.size().z * scale.z})
                            : 1.0f;
    if (o.cut && mesh) {
        Place(original, -size * 0.9f, o.turn);
        SliceResult halves = MeshSlicer::Slice(*mesh, SlicePlane{Vector3{1.0f, 0.0f, -0.35f}.Normalized(), 0.0f});
        // The halves open like a book, cut faces toward the camera.
        if (halves.negative) Place(original, size * 0.55f, o.turn + 95.0f, halves.negative);
        if (halves.positive) Place(original, size * 1.45f, o.turn - 55.0f, halves.positive);
        cameraGo->transform().SetPosition({size * 0.4f, size * 0.35f, -size * 2.6f});
    } else {
        Place(original, 0.0f, o.turn);
        cameraGo->transform().SetPosition({0.0f, size * 0.3f, -size * 1.6f});
    }
    cameraGo->transform().LookAt(cameraGo->transform().position() + Vector3{0.0f, -0.12f, 1.0f});
}

/// Draws the scene once over black and once over white: where the two agree the item covers
/// the pixel, and how far they part is how much of the background shows through.
bool ClearBackground(OffscreenHost& host, SkySettings& sky, std::vector<float>& premultiplied) {
    std::vector<uint8_t> over[2];
    for (int pass = 0; pass < 2; ++pass) {
        const Color bg = pass == 0 ? Color::Black() : Color::White();
        sky.top = sky.horizon = sky.bottom = bg;
        host.Render();
        if (!host.ReadPixels(over[pass])) return false;
    }
    const size_t n = over[0].size() / 4;
    premultiplied.assign(n * 4, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        float gap = 0.0f;
        for (int c = 0; c < 3; ++c) gap += (over[1][i * 4 + c] - over[0][i * 4 + c]) / 255.0f;
        // The sky's own shading parts the two by a hair less than all the way.
        float alpha = std::clamp(1.0f - gap / 3.0f, 0.0f, 1.0f);
        if (alpha < kIconClearBelow) alpha = 0.0f;
        for (int c = 0; c < 3; ++c) premultiplied[i * 4 + c] = std::min(over[0][i * 4 + c] / 255.0f, alpha);
        premultiplied[i * 4 + 3] = alpha;
    }
    return true;
}

/// The item over a clear background with a dark outline, shrunk to the asked size and saved.
bool SaveIcon(OffscreenHost& host, SkySettings& sky, const Options& o) {
    std::vector<float> item;
    if (!ClearBackground(host, sky, item)) return false;
    const int w = host.width(), h = host.height();
    // The outline: the item's cover spread over a disc, under the item.
    const float radius = kIconOutline * kIconSupersample;
    const int r = static_cast<int>(std::ceil(radius));
    std::vector<float> spread(static_cast<size_t>(w * h), 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float cover = 0.0f;
            for (int dy = -r; dy <= r && cover < 1.0f; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    const float reach = std::clamp(radius + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
                    cover = std::max(cover, item[static_cast<size_t>(sy * w + sx) * 4 + 3] * reach);
                }
            }
            spread[static_cast<size_t>(y * w + x)] = cover;
        }
    }
    const Color ink = Color::FromHex("#1E1B2E");
    std::vector<uint8_t> out(static_cast<size_t>(o.width * o.height) * 4);
    const float cell = 1.0f / (kIconSupersample * kIconSupersample);
    for (int y = 0; y < o.height; ++y) {
        for (int x = 0; x < o.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < kIconSupersample; ++sy) {
                for (int sx = 0; sx < kIconSupersample; ++sx) {
                    const size_t i = static_cast<size_t>((y * kIconSupersample + sy) * w + x * kIconSupersample + sx);
                    const float* p = &item[i * 4];
                    const float under = spread[i] * (1.0f - p[3]);
                    sum[0] += p[0] + ink.r * under;
                    sum[1] += p[1] + ink.g * under;
                    sum[2] += p[2] + ink.b * under;
                    sum[3] += p[3] + under;
                }
            }
            uint8_t* px = &out[static_cast<size_t>(y * o.width + x) * 4];
            const float alpha = sum[3] * cell;
            for (int c = 0; c < 3; ++c) {
                const int level = alpha > 0.0f ? Color::ToByte(sum[c] / sum[3]) : 0;
                px[c] = static_cast<uint8_t>(std::min(255, (level + kIconColourStep / 2) / kIconColourStep * kIconColourStep));
            }
            px[3] = Color::ToByte(alpha);
        }
    }
    // No row filter and the strongest packing: for icons on a clear background that makes the
    // smallest files the PNG writer can make (about a third smaller than its defaults).
    stbi_write_force_png_filter = 0;
    stbi_write_png_compression_level = 9;
    return Picture::SavePng(o.out, o.width, o.height, out);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: render_items OUT.png KEY [--cut | --icon] [--size WxH] [--turn DEG] [--content DIR]\n");
        return 2;
    }
    Application::SetContentPath(o.content);
    Application::SetHeadless(true);
    RegisterGameComponents(ComponentRegistry::Instance());
    Engine engine;
    const int scale = o.icon ? kIconSupersample : 1;
    Ref<SkySettings> iconSky;
    OffscreenHost host(engine, o.width * scale, o.height * scale, [&] { BuildScene(o, iconSky); });
    std::string error;
    if (!host.Start(&error)) {
        std::fprintf(stderr, "render_items: cannot render offscreen: %s\n", error.c_str());
        return 1;
    }
    host.Step(1);
    const bool saved = o.icon ? iconSky && SaveIcon(host, *iconSky, o) : (host.Render(), host.SavePng(o.out));
    if (!saved) {
        std::fprintf(stderr, "render_items: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("render_items: wrote %s\n", o.out.c_str());
    return 0;
}
