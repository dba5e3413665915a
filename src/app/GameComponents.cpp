/*
 * Fills the template registry by handing it to the level, gameplay and interface folders in turn.
 */
#include "app/GameComponents.h"

#include "gameplay/GameplayComponents.h"
#include "level/LevelComponents.h"
#include "ui/UiComponents.h"

void RegisterGameComponents(platform::ComponentRegistry& registry) {
    RegisterLevelComponents(registry);
    RegisterGameplayComponents(registry);
    RegisterUiComponents(registry);
}
