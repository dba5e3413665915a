// Renders templates of the content folder offscreen, one picture each: a fruit whole and, with
// --cut, beside its two halves cut through the middle (to see the flesh), or a sword as the
// shop shows it.
//
//     render_items OUT.png KEY [--cut] [--size WxH] [--turn DEG] [--content DIR]
//
// KEY is a template key ("prefabs/fruit/apple"). Needs EGL (Mesa's software renderer will do).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/OffscreenHost.h"
#include "app/GameComponents.h"
#include "platform/app/Application.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentStore.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SkySettings.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/slicing/MeshSlicer.h"

using namespace platform;

namespace {

struct Options {
    std::string out;
    std::string key;
    bool cut = false;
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
    return positional == 2;
}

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

void BuildScene(const Options& o) {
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

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: render_items OUT.png KEY [--cut] [--size WxH] [--turn DEG] [--content DIR]\n");
        return 2;
    }
    Application::SetContentPath(o.content);
    Application::SetHeadless(true);
    RegisterGameComponents(ComponentRegistry::Instance());
    Engine engine;
    OffscreenHost host(engine, o.width, o.height, [&] { BuildScene(o); });
    std::string error;
    if (!host.Start(&error)) {
        std::fprintf(stderr, "render_items: cannot render offscreen: %s\n", error.c_str());
        return 1;
    }
    host.Step(1);
    host.Render();
    if (!host.SavePng(o.out)) {
        std::fprintf(stderr, "render_items: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("render_items: wrote %s\n", o.out.c_str());
    return 0;
}
