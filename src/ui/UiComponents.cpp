/*
 * Binds the property name "target" to TabToggle's field in the registry.
 */
#include "ui/UiComponents.h"

#include "platform/content/ComponentRegistry.h"
#include "ui/TabToggle.h"

void RegisterUiComponents(platform::ComponentRegistry& registry) {
    registry.Register<TabToggle>().Property("target", &TabToggle::target);
}
