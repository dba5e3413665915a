#pragma once

namespace platform {
class ComponentRegistry;
}

/// Registers the course's component types (Rotate, rot, BezierMove) with the template registry,
/// so content can name them. Registering again replaces the earlier entries.
void RegisterLevelComponents(platform::ComponentRegistry& registry);
