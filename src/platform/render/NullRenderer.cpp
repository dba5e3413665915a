/*
 * Counts frames and ignores their content and size, drawing nothing.
 */
#include "platform/render/NullRenderer.h"

namespace platform {

void NullRenderer::Render(const RenderList&, int, int) { ++frames_; }

}  // namespace platform
