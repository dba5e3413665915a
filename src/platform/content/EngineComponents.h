#pragma once

namespace platform {

class ComponentRegistry;

/// Registers every engine component type that templates may name. Each type keeps its own
/// registration in its .cpp (a static `RegisterType(ComponentRegistry&)`); this function calls
/// them in one place, so no static-initialisation order is involved.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace platform
