#include "platform/render/MeshRenderer.h"

#include "platform/render/MeshFilter.h"
#include "platform/render/RenderRegistry.h"
#include "platform/scene/GameObject.h"

namespace platform {

MeshFilter* MeshRenderer::filter() {
    MeshFilter* f = filter_.get();
    if (f && &f->gameObject() == &gameObject()) return f;
    f = gameObject().GetComponent<MeshFilter>();
    filter_ = f;
    return f;
}

void MeshRenderer::OnEnable() {
    // Found now, while the object is being switched on, rather than by the first frame drawn.
    filter();
    RenderRegistry::Add(RenderRegistry::Get().meshRenderers, this);
}

void MeshRenderer::OnDisable() {
    if (RenderRegistry* r = RenderRegistry::Find()) RenderRegistry::Remove(r->meshRenderers, this);
}

}  // namespace platform
