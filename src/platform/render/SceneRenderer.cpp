/*
 * Turns the live scene into a RenderList and hands it to the renderer. Build runs four steps, each
 * overwriting its own part of the one list kept between frames. Components are reached through the
 * RenderRegistry and the interface through the UiSystem's draw list. Items, trails and interface
 * entries are written over last frame's slots and then cut to the new count, so a slot must have
 * its old values replaced before it is drawn again.
 */
#include "platform/render/SceneRenderer.h"

#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/SkySettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Screen.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"

namespace platform {

namespace {

ScreenRect ToScreen(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Relies on the anchors being numbered row by row, three to a row from the top left: value 5 gives
// 5 % 3 = 2 (Right) and 5 / 3 = 1 (Middle).
void SetAlignment(TextAnchor anchor, UiText& t) {
    int i = static_cast<int>(anchor);
    static const HorizontalAlign h[3] = {HorizontalAlign::Left, HorizontalAlign::Center, HorizontalAlign::Right};
    static const VerticalAlign v[3] = {VerticalAlign::Top, VerticalAlign::Middle, VerticalAlign::Bottom};
    t.horizontal = h[i % 3];
    t.vertical = v[i / 3];
}

// Writes into the list's slot of the same kind when there is one, so strings and optional
// members keep their storage from frame to frame.
template <typename T>
T& Slot(std::vector<UiCommand>& ui, size_t index) {
    // The index may be at most the current size, so callers count up from 0 one at a time.
    // Appending can move the whole list, so a returned reference must not be used after the next
    // call.
    if (index == ui.size()) return std::get<T>(ui.emplace_back(std::in_place_type<T>));
    if (T* t = std::get_if<T>(&ui[index])) return *t;
    // A slot holding the other kind is replaced by a fresh T, which gives up the old entry's
    // storage.
    return ui[index].emplace<T>();
}

}  // namespace

SceneRenderer::SceneRenderer(Engine& engine, Renderer& renderer) : engine_(engine), renderer_(renderer) {
    engine_.GetSystem<UiSystem>().SetDrawEnabled(true);
}

const RenderList& SceneRenderer::Build() {
    BuildView();
    BuildItems();
    BuildEffects();
    BuildUi();
    return list_;
}

void SceneRenderer::Render(int width, int height) {
    Build();
    renderer_.Render(list_, width, height);
}

void SceneRenderer::BuildView() {
    if (Camera* camera = Camera::main()) {
        list_.camera.view = camera->viewMatrix();
        list_.camera.projection = camera->projectionMatrix();
        list_.camera.position = camera->viewPosition();
    } else {
        // Without a main camera the scene is still drawn, from the origin looking along +Z with a
        // 60 degree field of view.
        list_.camera = RenderView::Perspective(Vector3::Zero(), Quaternion::Identity(), 60.0f,
                                               float(Screen::width()) / float(Screen::height()));
    }
    RenderRegistry* registry = engine_.FindSystem<RenderRegistry>();
    // Components are listed in the order they were enabled, so when the front one is disabled the
    // next takes over. Falling back to a new Light or Sky keeps last frame's values from
    // lingering.
    list_.light = registry && !registry->lights.empty() ? registry->lights.front()->ToLight() : Light{};
    list_.sky = registry && !registry->skies.empty() ? registry->skies.front()->ToSky() : Sky{};
}

void SceneRenderer::BuildItems() {
    RenderRegistry* registry = engine_.FindSystem<RenderRegistry>();
    size_t n = 0;
    if (registry) {
        // Each item is written over last frame's in the same place; the shared pointers (the
        // mesh, the pictures) are copied only when they changed, as most stay from frame to frame.
        for (MeshRenderer* r : registry->meshRenderers) {
            // Skipped renderers take no slot: with three renderers and the second invisible, the
            // others fill slots 0 and 1 and n ends at 2.
            if (!r->visible) continue;
            MeshFilter* filter = r->filter();
            if (!filter) continue;
            const std::shared_ptr<const Mesh>& mesh = filter->sharedMesh();
            if (!mesh || mesh->indices.empty()) continue;
            // Since n grows by one per filled slot, it is either an existing index or exactly the
            // size, where a new item is appended.
            DrawItem& item = n == list_.items.size() ? list_.items.emplace_back() : list_.items[n];
            ++n;
            if (item.mesh != mesh) item.mesh = mesh;
            item.model = r->transform().localToWorldMatrix();
            if (!(item.material == r->material)) item.material = r->material;
            if (!(item.cutMaterial == r->cutMaterial)) item.cutMaterial = r->cutMaterial;
            item.castShadow = r->castShadow;
            item.shadowY = r->shadowY;
        }
    }
    // Drops what a longer earlier frame left behind, which also lets go of those items' meshes and
    // pictures. With no registry n is 0 and the list empties.
    list_.items.resize(n);
}

void SceneRenderer::BuildEffects() {
    // All systems append to this one list, so it has to be emptied first.
    list_.particles.clear();
    RenderRegistry* registry = engine_.FindSystem<RenderRegistry>();
    size_t trails = 0;
    if (registry) {
        for (ParticleSystem* p : registry->particleSystems) p->AppendQuads(list_.particles);
        for (TrailRenderer* t : registry->trailRenderers) {
            if (trails == list_.trails.size()) list_.trails.emplace_back();
            // A trail with nothing to draw leaves the count alone, so the next trail refills the
            // same slot.
            if (t->BuildStrip(list_.trails[trails])) ++trails;
        }
    }
    // Strips past the count are dropped; the ones kept reuse their storage next frame.
    list_.trails.resize(trails);
}

void SceneRenderer::BuildUi() {
    UiSystem* ui = engine_.FindSystem<UiSystem>();
    size_t n = 0;
    if (ui) {
        // Commands are copied in their own order, because that order decides what lies on top.
        for (const UiDrawList::Command& command : ui->drawList().commands()) {
            if (const UiDrawList::Quad* q = std::get_if<UiDrawList::Quad>(&command)) {
                // A reused slot still holds last frame's quad, so every field is assigned here,
                // and an unclipped quad must reset its clip or it would inherit the old one.
                UiQuad& out = Slot<UiQuad>(list_.ui, n++);
                out.rect = ToScreen(q->rect);
                out.color = q->color;
                out.texture = q->sprite ? q->sprite->texture : nullptr;
                out.uv = ToScreen(q->uv);
                out.rotation = q->rotation;
                if (q->clipped)
                    out.clip = ToScreen(q->clip);
                else
                    out.clip.reset();
            } else if (const UiDrawList::TextRun* t = std::get_if<UiDrawList::TextRun>(&command)) {
                UiText& out = Slot<UiText>(list_.ui, n++);
                out.text = t->text;
                out.rect = ToScreen(t->rect);
                out.fontSize = t->fontSize;
                out.color = t->color;
                SetAlignment(t->alignment, out);
                out.wrap = t->wrap;
                out.bold = t->bold;
                // Null selects the renderer's default font.
                out.font.reset();
                out.rotation = t->rotation;
                if (t->clipped)
                    out.clip = ToScreen(t->clip);
                else
                    out.clip.reset();
            }
        }
    }
    list_.ui.resize(n);
}

}  // namespace platform
