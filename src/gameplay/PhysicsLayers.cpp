/*
 * Goes through the world's layers and switches off their contacts with the thrower layer, thrower
 * against thrower included, leaving the sword pair on.
 */
#include "gameplay/PhysicsLayers.h"

#include "platform/physics/PhysicsWorld.h"

void PhysicsLayers::SetUp(platform::PhysicsWorld& world) {
    for (int layer = 0; layer < platform::PhysicsWorld::kLayerCount; ++layer)
        world.IgnoreLayerCollision(thrower, layer, layer != sword);
}
