/*
 * Draws a RenderList into the bound framebuffer by running the passes in a fixed order over shared
 * programs, pictures and quad indices. Init creates those shared parts before the passes that use
 * them. Render builds missing programs through Prepare, resets GL state, clears, draws the passes,
 * then evicts unused meshes and pictures and fills in the frame's counters. ReadPixels works from
 * the size given to the last Render, so it needs a frame before it.
 */
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/log/Debug.h"
#include "platform/render/gl/GlEffects.h"
#include "platform/render/gl/GlMeshBatches.h"
#include "platform/render/gl/GlPrograms.h"
#include "platform/render/gl/GlQuadIndices.h"
#include "platform/render/gl/GlTextures.h"
#include "platform/render/gl/GlUiBatches.h"

namespace platform {

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string* error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->Init(error)) return nullptr;
    return r;
}

bool GlRenderer::Init(std::string* error) {
    programs_ = std::make_unique<GlPrograms>();
    if (!programs_->Build(GlProgramId::Sky, error)) return false;
    textures_ = std::make_unique<GlTextures>();
    quads_ = std::make_unique<GlQuadIndices>(256);
    meshes_ = std::make_unique<GlMeshBatches>();
    effects_ = std::make_unique<GlEffects>(*quads_);
    ui_ = std::make_unique<GlUiBatches>(*quads_);

    // GL errors stay pending until read, so one check covers the buffers and other objects made
    // above.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(err) + " while setting up the renderer";
        return false;
    }
    return true;
}

GlRenderer::~GlRenderer() {
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveRb_) glDeleteRenderbuffers(1, &resolveRb_);
}

void GlRenderer::SetFonts(std::shared_ptr<Font> regular, std::shared_ptr<Font> bold) {
    ui_->SetFonts(std::move(regular), std::move(bold));
}

int GlRenderer::ProgramsBuilt() const { return programs_->builtCount(); }

double GlRenderer::ProgramSeconds() const { return programs_->buildSeconds(); }

void GlRenderer::Prepare(const RenderList& list) {
    // A failed program is not counted as built, so after a failure this shortcut stays off and
    // each call looks at the list again.
    if (programs_->builtCount() == static_cast<int>(GlProgramId::Count)) return;
    const bool shadows =
        std::any_of(list.items.begin(), list.items.end(), [](const DrawItem& item) { return item.castShadow; });
    const std::pair<GlProgramId, bool> needs[] = {
        {GlProgramId::Sky, true},
        {GlProgramId::Mesh, !list.items.empty()},
        {GlProgramId::Effect, shadows || !list.trails.empty()},
        {GlProgramId::Particle, !list.particles.empty()},
        {GlProgramId::Ui, !list.ui.empty()},
    };
    for (const auto& [id, needed] : needs) {
        if (!needed || programs_->Built(id)) continue;
        std::string error;
        // A program that failed before leaves error empty, so its message is logged once and not
        // in each frame.
        if (!programs_->Build(id, &error) && !error.empty()) Debug::LogError("render: " + error);
    }
}

// Goes on after a failure, unlike GlPrograms::Build without an id, so one broken program does not
// hold back the rest.
void GlRenderer::BuildAllPrograms() {
    for (int i = 0; i < static_cast<int>(GlProgramId::Count); ++i) {
        const GlProgramId id = static_cast<GlProgramId>(i);
        if (programs_->Built(id)) continue;
        std::string error;
        if (!programs_->Build(id, &error) && !error.empty()) Debug::LogError("render: " + error);
    }
}

void GlRenderer::Render(const RenderList& list, int width, int height) {
    ++frameNumber_;
    stats_ = Stats{};
    const int builtBefore = programs_->builtCount();
    textures_->BeginFrame(frameNumber_);
    lastWidth_ = width;
    lastHeight_ = height;
    // The size is stored first, so after an empty frame ReadPixels returns false instead of using
    // an older frame's size.
    if (width <= 0 || height <= 0) return;
    Prepare(list);
    stats_.programsBuilt = programs_->builtCount() - builtBefore;

    // glClear obeys the scissor test and the depth and colour masks, so whatever an earlier pass
    // or the host left set is undone before it.
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(list.sky.horizon.r, list.sky.horizon.g, list.sky.horizon.b, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_POLYGON_OFFSET_FILL);

    effects_->DrawSky(list, *programs_, stats_);
    // Collect sorts the batches that both mesh draws use and gathers the blobs for DrawShadows, so
    // it precedes all three.
    meshes_->Collect(list, *textures_, frameNumber_, stats_);
    meshes_->DrawOpaque(list, *programs_, textures_->MeshSampler(), stats_);
    effects_->DrawShadows(list, meshes_->Blobs(), *programs_, stats_);
    meshes_->DrawTransparent(list, *programs_, textures_->MeshSampler(), stats_);
    effects_->DrawParticles(list, *programs_, *textures_, stats_);
    effects_->DrawTrails(list, *programs_, stats_);
    ui_->Draw(list, width, height, *programs_, *textures_, stats_);

    glBindVertexArray(0);
    // A sampler left on unit 0 would override the parameters of a texture bound there later.
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    meshes_->Evict(frameNumber_, kEvictAfterFrames);
    textures_->Evict(kEvictPicturesAfterFrames);
    stats_.textureUploads = textures_->Uploads();
    stats_.textureRows = textures_->RowsUploaded();
    // Counted after eviction, so these are the entries kept for the next frame.
    stats_.cachedMeshes = meshes_->Cached();
    stats_.cachedTextures = textures_->Cached();
#ifdef __EMSCRIPTEN__
    // In a browser glGetError waits for the GPU process to catch up, most of a frame under a
    // software rasteriser; the first frame shows whether the renderer's calls are sound.
    if (glErrorChecked_) return;
    glErrorChecked_ = true;
#endif
    GLenum err = glGetError();
    // Only the first error is logged, so one that repeats each frame does not flood the log.
    if (err != GL_NO_ERROR && !glErrorLogged_) {
        glErrorLogged_ = true;
        Debug::LogError("render: GL error " + std::to_string(err) + " during a frame");
    }
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba) {
    rgba.clear();
    if (lastWidth_ <= 0 || lastHeight_ <= 0) return false;
    const int w = lastWidth_, h = lastHeight_;
    GLint readFbo = 0, drawFbo = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    // Clears errors left by earlier calls, so the check after glReadPixels speaks for this
    // readback alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (readFbo != 0 && samples > 0) {
        // A multisampled framebuffer object cannot be read directly: resolve into our own first.
        if (!resolveFbo_ || resolveW_ != w || resolveH_ != h) {
            if (!resolveFbo_) glGenFramebuffers(1, &resolveFbo_);
            if (!resolveRb_) glGenRenderbuffers(1, &resolveRb_);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveRb_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb_);
            resolveW_ = w;
            resolveH_ = h;
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // ES 3.0 resolves samples only between equal rectangles, so this blit cannot scale as
        // well.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    bool ok = glGetError() == GL_NO_ERROR;
    // Both bindings go back before the result is judged, so a failed read leaves the caller's
    // framebuffers bound too.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
    if (!ok) return false;
    rgba.resize(bottomUp.size());
    // GL returns the bottom row first: with h = 3, output row 0 comes from row 2 and output row 2
    // from row 0.
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[rowBytes * y], &bottomUp[rowBytes * (h - 1 - y)], rowBytes);
    return true;
}

}  // namespace platform
