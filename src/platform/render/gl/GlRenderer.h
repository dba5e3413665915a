#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Renderer.h"

namespace platform {

/// The OpenGL ES 3.0 renderer (`#version 300 es` shaders), drawing into whatever framebuffer is
/// bound when Render is called: the window's, or an OffscreenContext's.
///
/// A frame is drawn in this order: the sky gradient; opaque meshes (instanced: one draw per
/// mesh, sub-mesh and material kind); blob shadows (one draw); transparent meshes back to front;
/// particles (one draw); trails (one draw); the user interface (one draw per run of commands
/// sharing a texture and clip). Meshes and pictures are uploaded once per (object, version) and
/// dropped when they are gone or unused for kEvictAfterFrames frames.
///
/// Create and destroy it while its GL context is current.
class GlRenderer : public Renderer {
public:
    /// What the last frame cost.
    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        /// Mesh instances drawn (after culling).
        int instances = 0;
        /// Items left out because they lie outside the view.
        int culled = 0;
        int meshUploads = 0;
        int textureUploads = 0;
        size_t cachedMeshes = 0;
        size_t cachedTextures = 0;
    };

    /// Frames an unused mesh or picture stays on the GPU.
    static constexpr int kEvictAfterFrames = 30;

    /// A renderer for the current context; null with the reason in `error` when the shaders do
    /// not build (the context is not ES 3.0 capable).
    static std::unique_ptr<GlRenderer> Create(std::string* error = nullptr);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Render(const RenderList& list, int width, int height) override;
    int LastDrawCalls() const override { return stats_.drawCalls; }
    /// Reads the bound framebuffer (resolving multisampling) as RGBA8, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgba) override;
    std::string Name() const override { return "gles3"; }

    /// Counters of the last frame.
    const Stats& LastStats() const { return stats_; }
    /// Fonts for UiText without a font of its own; by default DejaVu Sans (see Font::DefaultPath),
    /// loaded on the first text.
    void SetFonts(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold);

private:
    struct GpuMesh;
    struct GpuTexture;
    struct Programs;
    struct FrameData;

    GlRenderer();
    bool Init(std::string* error);
    GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
    /// The GL texture of a picture, uploaded first when new or changed; with `upload` false a
    /// changed picture keeps its old pixels until a later call uploads it.
    GLuint TextureFor(const Picture* image, const std::shared_ptr<const Picture>& owner, bool upload = true);
    GLuint TextureFor(const Texture& texture) { return TextureFor(texture.get(), texture); }
    Font* FontFor(const UiText& text);
    void LoadDefaultFonts();
    void EnsureQuadIndices(size_t quads);
    void DrawSky(const RenderList& list);
    void CollectMeshes(const RenderList& list);
    void DrawMeshBatches(const RenderList& list, size_t begin, size_t end, bool transparent);
    void DrawShadows(const RenderList& list);
    void DrawParticles(const RenderList& list);
    void DrawTrails(const RenderList& list);
    void DrawUi(const RenderList& list, int width, int height);
    void Evict();

    std::unique_ptr<Programs> programs_;
    std::unique_ptr<FrameData> frame_;
    std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<const Picture*, std::unique_ptr<GpuTexture>> textures_;
    GLuint whiteTexture_ = 0;
    GLuint meshSampler_ = 0, uiSampler_ = 0;
    GLuint emptyVao_ = 0;
    GLuint instanceVbo_ = 0;
    GLuint quadVao_ = 0, quadVbo_ = 0;  // unit quad for instanced particles
    GLuint particleVbo_ = 0;
    GLuint dynamicVao_ = 0, dynamicVbo_ = 0, dynamicIbo_ = 0;  // shadows and trails
    GLuint uiVao_ = 0, uiVbo_ = 0;
    GLuint quadIbo_ = 0;  // 0,1,2, 0,2,3 per quad
    size_t quadIboQuads_ = 0;
    GLuint resolveFbo_ = 0, resolveRb_ = 0;
    int resolveW_ = 0, resolveH_ = 0;
    std::shared_ptr<Font> regularFont_, boldFont_;
    bool fontsTried_ = false;
    uint64_t frameNumber_ = 0;
    int lastWidth_ = 0, lastHeight_ = 0;
    bool glErrorLogged_ = false;
    // Browser builds check for GL errors on the first frame only.
    bool glErrorChecked_ = false;
    Stats stats_;
};

}  // namespace platform
