#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlRenderStats.h"

namespace platform {

class GlEffects;
class GlMeshBatches;
class GlPrograms;
class GlQuadIndices;
class GlTextures;
class GlUiBatches;

/// The OpenGL ES 3.0 renderer (`#version 300 es` shaders), drawing into whatever framebuffer is
/// bound when Render is called: the window's, or an OffscreenContext's.
///
/// A frame is drawn in this order: the sky gradient; opaque meshes (instanced: one draw per
/// mesh, sub-mesh and material kind); blob shadows (one draw); transparent meshes back to front;
/// particles (one draw); trails (one draw); the user interface (one draw per run of commands
/// sharing a texture and clip). Meshes and pictures are uploaded once per (object, version) and
/// dropped when they are gone or unused for kEvictAfterFrames (pictures
/// kEvictPicturesAfterFrames) frames.
///
/// The passes live in their own units: GlMeshBatches (meshes), GlEffects (sky, shadows,
/// particles, trails), GlUiBatches (interface), over GlPrograms (shaders and uniforms) and
/// GlTextures (picture cache).
///
/// Create and destroy it while its GL context is current.
class GlRenderer : public Renderer {
public:
    /// What the last frame cost.
    using Stats = GlRenderStats;

    /// Frames an unused mesh stays on the GPU.
    static constexpr int kEvictAfterFrames = 30;
    /// Frames an unused picture whose owner lives stays on the GPU: a minute, so the pictures of
    /// a window shown once a level (and the mipmaps made for them) are not uploaded again each time.
    static constexpr int kEvictPicturesAfterFrames = 60 * 60;

    /// A renderer for the current context; null with the reason in `error` when the sky's shaders
    /// (drawn in every frame) do not build: the context is not ES 3.0 capable. The other programs
    /// are built when a list first needs them (Prepare).
    static std::unique_ptr<GlRenderer> Create(std::string* error = nullptr);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds the programs `list` draws with that are not built yet (Render does it first too, so
    /// no program is ever compiled between two draws of a frame). A program that does not build
    /// is one error line, and what it would draw is missing.
    void Prepare(const RenderList& list) override;
    /// Builds every program not built yet. A host calls it after its first frame, so a pass seen
    /// first in the middle of a game (the first burst of particles) does not compile its program
    /// then, at a few milliseconds, while startup still builds only what the first frame draws.
    void BuildAllPrograms();
    void Render(const RenderList& list, int width, int height) override;
    int LastDrawCalls() const override { return stats_.drawCalls; }
    /// Reads the bound framebuffer (resolving multisampling) as RGBA8, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgba) override;
    std::string Name() const override { return "gles3"; }

    /// Counters of the last frame.
    const Stats& LastStats() const { return stats_; }
    /// Shader programs built so far, and the seconds that took (compiling and linking; a driver
    /// may finish its work on a program at its first draw).
    int ProgramsBuilt() const;
    double ProgramSeconds() const;
    /// Waits until every drawing issued so far is done.
    void Finish() { glFinish(); }
    /// Fonts for UiText without a font of its own; by default DejaVu Sans (see Font::DefaultPath),
    /// loaded on the first text.
    void SetFonts(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold);

private:
    GlRenderer() = default;
    bool Init(std::string* error);

    std::unique_ptr<GlPrograms> programs_;
    std::unique_ptr<GlTextures> textures_;
    std::unique_ptr<GlQuadIndices> quads_;
    std::unique_ptr<GlMeshBatches> meshes_;
    std::unique_ptr<GlEffects> effects_;
    std::unique_ptr<GlUiBatches> ui_;
    GLuint resolveFbo_ = 0, resolveRb_ = 0;
    int resolveW_ = 0, resolveH_ = 0;
    uint64_t frameNumber_ = 0;
    int lastWidth_ = 0, lastHeight_ = 0;
    bool glErrorLogged_ = false;
    // Browser builds check for GL errors on the first frame only.
    bool glErrorChecked_ = false;
    Stats stats_;
};

}  // namespace platform
