#pragma once

#include <cstdint>

#include "platform/async/Task.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/slicing/AsyncSliceable.h"

/// The large fruit at the end of the course. When "gift_collider" (carried with the player)
/// meets it, a hitting window of 3 s of real time opens: every sword stroke into it pays 20
/// coins, raises `on_slice_big` then `add_money_after_slice`, shakes the camera, plays the hit
/// effect and the slice sound. Then the gift trembles and, 1.8 s later, bursts (a copy of its
/// child "boomEffect"), switches itself off and broadcasts `win`. The burst comes on the timer,
/// however many hits there were; the window opens once per gift.
class GiftFruit final : public platform::Component {
    PLATFORM_COMPONENT(GiftFruit)

public:
    /// Coins a hit pays.
    static constexpr int32_t coinsPerHit = 20;
    /// Real seconds the hitting window stays open.
    static constexpr float windowSeconds = 3.0f;

    /// Finds the hit effect (child "effect") and the asynchronous sliceable.
    void OnCreate() override;
    /// Hangs the gift under "root" at scale 1 where it stands, and names it "taozi".
    void OnStart() override;
    /// Opens the window on the first "gift_collider" contact; counts sword hits while it is open.
    void OnTriggerEnter(platform::Collider& other) override;

    /// True while the hitting window is open (for tests).
    bool windowOpen() const { return isStart; }
    /// Hits in the window (for tests).
    int32_t hits() const { return count; }

private:
    void StartWork();
    void Boom();
    void ShakeCamera();
    static platform::Task StartWorkRoutine(platform::Ref<GiftFruit> self);
    static platform::Task BoomRoutine(platform::Ref<GiftFruit> self);

    bool isStart = false;
    platform::Ref<platform::ParticleSystem> effect;
    int32_t count = 0;
    bool isWorked = false;
    platform::Ref<platform::AsyncSliceable> _sliceableAsync;
};
