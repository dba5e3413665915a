#include "platform/content/EngineComponents.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/scene/Camera.h"

namespace platform {

void RegisterEngineComponents(ComponentRegistry& registry) { Camera::RegisterType(registry); }

}  // namespace platform
