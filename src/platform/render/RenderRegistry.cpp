/*
 * Finds the current engine's registry; Find answers null where an engine or registry is missing,
 * without creating one.
 */
#include "platform/render/RenderRegistry.h"

#include "platform/scene/Engine.h"

namespace platform {

RenderRegistry& RenderRegistry::Get() { return Engine::Current().GetSystem<RenderRegistry>(); }

RenderRegistry* RenderRegistry::Find() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->FindSystem<RenderRegistry>() : nullptr;
}

}  // namespace platform
