#pragma once

#include "platform/render/RenderList.h"
#include "platform/render/Renderer.h"

namespace platform {

class Engine;

/// Draws the scene of an engine with a renderer, once per frame after Engine::Frame().
///
/// Each Render builds a RenderList from the scene: the view of Camera::main() (aspect from
/// the Screen), the first enabled DirectionalLight and SkySettings (else the list's defaults),
/// every enabled MeshRenderer whose object has a MeshFilter with a mesh, the particles of every
/// ParticleSystem, the ribbon of every TrailRenderer, and the UI draw list on top. The list's
/// storage is kept between frames, so a steady scene builds without allocating.
///
/// Making one turns on the UI draw list of the engine (UiSystem::SetDrawEnabled), so the frame
/// after it has the interface too.
class SceneRenderer {
public:
    /// Draws `engine`'s scene (it must be the current engine while rendering) with `renderer`.
    SceneRenderer(Engine& engine, Renderer& renderer);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Fills the render list from the scene as it is now and returns it.
    const RenderList& Build();
    /// Builds the list and draws it into a target of width x height pixels.
    void Render(int width, int height);

    /// The list of the last Build.
    const RenderList& list() const { return list_; }
    /// The renderer drawn with.
    Renderer& renderer() { return renderer_; }
    /// Draw calls of the last Render.
    int lastDrawCalls() const { return renderer_.LastDrawCalls(); }

private:
    void BuildView();
    void BuildItems();
    void BuildEffects();
    void BuildUi();

    Engine& engine_;
    Renderer& renderer_;
    RenderList list_;
};

}  // namespace platform
