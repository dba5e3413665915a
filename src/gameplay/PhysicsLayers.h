#pragma once

namespace platform {
class PhysicsWorld;
}

/// The physics layers the game's content puts objects on (tools/template_nodes.py writes the
/// same numbers). A thrower's zone, the figure's big trigger, waits for the sword alone, so it
/// sits on a layer that meets only the sword's: everything else that passes through it (the
/// fruit in its own hand, pieces, the player's breaker, gift and slow-motion triggers) would be
/// a contact nobody reads, tested and sent every physics step.
class PhysicsLayers {
public:
    static constexpr int thrower = 8;
    static constexpr int sword = 9;

    /// Sets the thrower layer apart from every layer but the sword's.
    static void SetUp(platform::PhysicsWorld& world);
};
