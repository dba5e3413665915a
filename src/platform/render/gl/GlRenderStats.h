#pragma once

#include <cstddef>

namespace platform {

/// What the GL renderer's last frame cost; each pass adds its own draws.
struct GlRenderStats {
    int drawCalls = 0;
    int triangles = 0;
    /// Mesh instances drawn (after culling).
    int instances = 0;
    /// Items left out because they lie outside the view.
    int culled = 0;
    int meshUploads = 0;
    int textureUploads = 0;
    /// Rows of pictures sent to the GPU: whole pictures, and the changed rows of a refresh.
    int textureRows = 0;
    /// Shader programs built by this frame (before its first draw).
    int programsBuilt = 0;
    /// The interface was drawn from the frame before's vertices (its list had not changed).
    bool uiReused = false;
    size_t cachedMeshes = 0;
    size_t cachedTextures = 0;
};

}  // namespace platform
