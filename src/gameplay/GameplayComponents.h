#pragma once

namespace platform {
class ComponentRegistry;
}

/// Registers gameplay's component types (player, sword, fruit, gift, slow motion, tests) with the
/// template registry, so content can name them. Registering again replaces the earlier entries.
void RegisterGameplayComponents(platform::ComponentRegistry& registry);
