#pragma once

namespace platform {
class ComponentRegistry;
}

/// Registers the interface's component types that content names (TabToggle) with the template
/// registry. Registering again replaces the earlier entries.
void RegisterUiComponents(platform::ComponentRegistry& registry);
