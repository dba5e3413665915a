#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "platform/render/RenderList.h"
#include "platform/render/gl/GlMeshBatches.h"
#include "platform/render/gl/GlRenderStats.h"

namespace platform {

class GlPrograms;
class GlQuadIndices;
class GlTextures;

/// The passes around the meshes, one draw each: the sky gradient behind everything, blob
/// shadows on the ground, particles and trails over the scene (blended, depth tested, no depth
/// writes). Their vertices are rebuilt every frame.
class GlEffects {
public:
    /// Creates the vertex arrays; the GL context must be current and `quads` outlive this.
    explicit GlEffects(GlQuadIndices& quads);
    ~GlEffects();
    GlEffects(const GlEffects&) = delete;
    GlEffects& operator=(const GlEffects&) = delete;

    /// The sky as one full-screen triangle, no depth.
    void DrawSky(const RenderList& list, GlPrograms& programs, GlRenderStats& stats);
    /// A soft disc per blob, pulled towards the camera so it does not flicker with the ground.
    void DrawShadows(const RenderList& list, const std::vector<GlMeshBatches::Blob>& blobs, GlPrograms& programs,
                     GlRenderStats& stats);
    /// Camera-facing quads, soft dots or the list's particle texture.
    void DrawParticles(const RenderList& list, GlPrograms& programs, GlTextures& textures, GlRenderStats& stats);
    /// Camera-facing ribbons through the trails' points, with soft edges.
    void DrawTrails(const RenderList& list, GlPrograms& programs, GlRenderStats& stats);

private:
    /// World-space vertex of shadows and trails: position, shape coordinate, colour.
    struct EffectVertex {
        float x, y, z;
        float u, v;
        uint8_t rgba[4];
    };
    static_assert(sizeof(EffectVertex) == 24, "effect vertex layout");
    struct ParticleInstance {
        float x, y, z, size;
        uint8_t rgba[4];
        float rotation;
    };
    static_assert(sizeof(ParticleInstance) == 24, "particle instance layout");

    GlQuadIndices& quads_;
    GLuint skyVao_ = 0;
    GLuint quadVao_ = 0, quadVbo_ = 0;  // unit quad for instanced particles
    GLuint particleVbo_ = 0;
    GLuint dynamicVao_ = 0, dynamicVbo_ = 0, dynamicIbo_ = 0;  // shadows and trails
    std::vector<EffectVertex> effectVertices_;
    std::vector<uint32_t> effectIndices_;
    std::vector<ParticleInstance> particles_;
};

}  // namespace platform
