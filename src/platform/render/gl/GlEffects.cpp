/*
 * Builds and draws the sky, blob shadows, particles and trails, with the vertex data coming from
 * the CPU. Shadows and trails expand into the same world-space vertex type, share one scratch
 * vector, one vertex array and one buffer, and differ in the Shape uniform and the index buffer.
 * Particles instead send one small instance record each and reuse a fixed quad. Each pass sets the
 * depth, cull and blend state it relies on, so it does not depend on which pass ran before it, and
 * adds its draw to the stats.
 */
#include "platform/render/gl/GlEffects.h"

#include <algorithm>
#include <cstring>

#include "platform/render/gl/GlPrograms.h"
#include "platform/render/gl/GlQuadIndices.h"
#include "platform/render/gl/GlTextures.h"
#include "platform/render/gl/GlVertexAttributes.h"

namespace platform {

namespace {

using A = GlVertexAttributes;

}  // namespace

GlEffects::GlEffects(GlQuadIndices& quads) : quads_(quads) {
    glGenVertexArrays(1, &skyVao_);

    // Particles: a unit quad per instance.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    // An attribute pointer captures the array buffer bound when it is set, so the corners must be
    // described before particleVbo_ is bound.
    A::Point(0, 2, GL_FLOAT, 8, 0);
    glGenBuffers(1, &particleVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    A::Point(1, 4, GL_FLOAT, sizeof(ParticleInstance), 0, true);
    A::Point(2, 4, GL_UNSIGNED_BYTE, sizeof(ParticleInstance), offsetof(ParticleInstance, rgba), true);
    A::Point(3, 1, GL_FLOAT, sizeof(ParticleInstance), offsetof(ParticleInstance, rotation), true);
    // The vertex array records this element buffer, so DrawParticles only has to bind quadVao_ to
    // get its indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads_.Buffer());

    // Shadows draw through the quad indices, trails through their own; each binds its own.
    glGenVertexArrays(1, &dynamicVao_);
    glBindVertexArray(dynamicVao_);
    glGenBuffers(1, &dynamicVbo_);
    glGenBuffers(1, &dynamicIbo_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    A::Point(A::kPosition, 3, GL_FLOAT, sizeof(EffectVertex), 0);
    A::Point(A::kUv, 2, GL_FLOAT, sizeof(EffectVertex), offsetof(EffectVertex, u));
    A::Point(A::kColor, 4, GL_UNSIGNED_BYTE, sizeof(EffectVertex), offsetof(EffectVertex, rgba));
    glBindVertexArray(0);
}

// The quad index buffer belongs to quads_ and is not deleted here.
GlEffects::~GlEffects() {
    GLuint vaos[] = {skyVao_, quadVao_, dynamicVao_};
    GLuint buffers[] = {quadVbo_, particleVbo_, dynamicVbo_, dynamicIbo_};
    glDeleteVertexArrays(3, vaos);
    glDeleteBuffers(4, buffers);
}

void GlEffects::DrawSky(const RenderList& list, GlPrograms& programs, GlRenderStats& stats) {
    Matrix4x4 rotationOnly = list.camera.view;
    // Dropping the translation column leaves only the camera's turn, so moving the camera does not
    // shift the sky. The inverse then maps screen positions back to world directions.
    rotationOnly.At(0, 3) = rotationOnly.At(1, 3) = rotationOnly.At(2, 3) = 0.0f;
    Matrix4x4 inverse = (list.camera.projection * rotationOnly).Inverse();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    programs.Use(GlProgramId::Sky);
    programs.Set(GlUniform::InverseViewProj, inverse);
    programs.Set(GlUniform::Top, list.sky.top);
    programs.Set(GlUniform::Horizon, list.sky.horizon);
    programs.Set(GlUniform::Bottom, list.sky.bottom);
    glBindVertexArray(skyVao_);
    // No attribute is set up in skyVao_, so the vertex shader has to place the three corners
    // without vertex data.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
}

void GlEffects::DrawShadows(const RenderList& list, const std::vector<GlMeshBatches::Blob>& blobs, GlPrograms& programs,
                            GlRenderStats& stats) {
    if (blobs.empty()) return;
    effectVertices_.clear();
    for (const auto& blob : blobs) {
        uint8_t rgba[4];
        A::PackColor(Color(0.05f, 0.06f, 0.10f, blob.alpha), rgba);
        const float r = blob.radius;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // The shape coordinate runs from -1 to 1, so its length is 1 at one radius from the
            // centre. A blob at x 2, z 3 with radius 1.5 has its first corner at x 0.5, z 1.5 with
            // coordinate (-1, -1).
            EffectVertex v{blob.center.x + c[0] * r, blob.center.y, blob.center.z + c[1] * r, c[0], c[1], {}};
            std::memcpy(v.rgba, rgba, 4);
            effectVertices_.push_back(v);
        }
    }
    // The shared index buffer must cover as many quads as there are blobs before the draw reads
    // it: 3 blobs give 12 vertices, 18 indices and 6 triangles.
    quads_.Ensure(blobs.size());
    const Matrix4x4 viewProj = list.camera.projection * list.camera.view;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The zero and one factors for alpha leave the target's alpha as it was, so shadows darken
    // only the colour.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Pulled towards the camera so a disc lying on the ground does not flicker with it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    programs.Use(GlProgramId::Effect);
    programs.Set(GlUniform::ViewProj, viewProj);
    programs.Set(GlUniform::Shape, 0);
    glBindVertexArray(dynamicVao_);
    // DrawTrails leaves its own index buffer recorded in this same vertex array, so the quad
    // indices are bound again on each call.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads_.Buffer());
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectVertices_.size() * sizeof(EffectVertex)),
                 effectVertices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(blobs.size() * 6), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(blobs.size() * 2);
    // Polygon offset is global state and would also shift the depth of whatever is filled next.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void GlEffects::DrawParticles(const RenderList& list, GlPrograms& programs, GlTextures& textures, GlRenderStats& stats) {
    if (list.particles.empty()) return;
    particles_.clear();
    for (const ParticleQuad& q : list.particles) {
        if (q.size <= 0.0f || q.color.a <= 0.0f) continue;
        // Rotation arrives in degrees and is stored in radians: 90 becomes about 1.5708.
        ParticleInstance inst{q.position.x, q.position.y, q.position.z, q.size, {}, q.rotation * 0.017453292f};
        A::PackColor(q.color, inst.rgba);
        particles_.push_back(inst);
    }
    // The list can hold nothing but particles without size or opacity; leaving here avoids an
    // empty upload and draw.
    if (particles_.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha accumulates as coverage here: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    programs.Use(GlProgramId::Particle);
    programs.Set(GlUniform::View, list.camera.view);
    programs.Set(GlUniform::Projection, list.camera.projection);
    programs.Set(GlUniform::Texture, 0);
    programs.Set(GlUniform::Textured, list.particleTexture ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, textures.UiSampler());
    glBindTexture(GL_TEXTURE_2D, textures.TextureFor(list.particleTexture));
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles_.size() * sizeof(ParticleInstance)),
                 particles_.data(), GL_STREAM_DRAW);
    // The six indices describe one quad that repeats per instance, so 200 particles cost one draw
    // and count as 400 triangles.
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(particles_.size()));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(particles_.size() * 2);
    glBindVertexArray(0);
}

// Gathers the strips into one vertex and one index list, two vertices per point, so the whole set
// goes out in a single draw. Strips with fewer than two points have no direction and are skipped.
void GlEffects::DrawTrails(const RenderList& list, GlPrograms& programs, GlRenderStats& stats) {
    effectVertices_.clear();
    effectIndices_.clear();
    for (const TrailStrip& strip : list.trails) {
        const size_t n = strip.points.size();
        if (n < 2) continue;
        Vector3 lastSide{1, 0, 0};
        const uint32_t base = static_cast<uint32_t>(effectVertices_.size());
        for (size_t i = 0; i < n; ++i) {
            const Vector3& pt = strip.points[i];
            // The direction comes from the neighbours on both sides, clamped at the ends. With
            // three points it is p1 - p0, then p2 - p0, then p2 - p1.
            Vector3 tangent = strip.points[std::min(i + 1, n - 1)] - strip.points[i > 0 ? i - 1 : 0];
            // Perpendicular to both the trail and the line to the camera, which turns the ribbon's
            // flat side to the viewer.
            Vector3 side = Vector3::Normalize(Vector3::Cross(tangent, list.camera.position - pt));
            if (side == Vector3::Zero()) side = lastSide;  // seen end-on: keep the last orientation
            lastSide = side;
            // A list shorter than the points repeats its last entry: widths 0.4 and 0.2 over four
            // points give 0.4, 0.2, 0.2, 0.2. Colours follow the same rule.
            float width = strip.widths.empty() ? 0.1f : strip.widths[std::min(i, strip.widths.size() - 1)];
            Color color = strip.colors.empty() ? Color::White() : strip.colors[std::min(i, strip.colors.size() - 1)];
            // n is at least 2 here, so the divisor is never zero. Five points give 0, 0.25, 0.5,
            // 0.75 and 1.
            float u = static_cast<float>(i) / static_cast<float>(n - 1);
            Vector3 a = pt - side * (width * 0.5f), b = pt + side * (width * 0.5f);
            EffectVertex va{a.x, a.y, a.z, u, 0.0f, {}}, vb{b.x, b.y, b.z, u, 1.0f, {}};
            A::PackColor(color, va.rgba);
            A::PackColor(color, vb.rgba);
            effectVertices_.push_back(va);
            effectVertices_.push_back(vb);
        }
        for (uint32_t i = 0; i + 1 < n; ++i) {
            // Adding base keeps the strips separate within the shared buffer. With base 4 and i =
            // 1, a is 6 and the two triangles are 6, 7, 9 and 6, 9, 8.
            uint32_t a = base + i * 2;
            effectIndices_.insert(effectIndices_.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    if (effectIndices_.empty()) return;
    const Matrix4x4 viewProj = list.camera.projection * list.camera.view;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    programs.Use(GlProgramId::Effect);
    programs.Set(GlUniform::ViewProj, viewProj);
    programs.Set(GlUniform::Shape, 1);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectVertices_.size() * sizeof(EffectVertex)),
                 effectVertices_.data(), GL_STREAM_DRAW);
    // The element binding is stored in the bound vertex array, so this must come after dynamicVao_
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectIndices_.size() * 4), effectIndices_.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(effectIndices_.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(effectIndices_.size() / 3);
    glBindVertexArray(0);
}

}  // namespace platform
