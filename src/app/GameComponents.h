#pragma once

namespace platform {
class ComponentRegistry;
}

/// Registers every game component type with the template registry, so content can name them:
/// the engine's own are there already (ComponentRegistry::Instance), each game folder adds its
/// own. Registering again replaces the earlier entries, so calling it more than once is harmless.
void RegisterGameComponents(platform::ComponentRegistry& registry);
