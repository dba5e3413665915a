#pragma once

namespace platform {
class ComponentRegistry;
}

/// Registers the game's component types with the template registry, so content can name them.
/// Registering again replaces the earlier entries, so calling it more than once is harmless.
void RegisterGameComponents(platform::ComponentRegistry& registry);
