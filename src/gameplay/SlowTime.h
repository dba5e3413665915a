#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

/// A trigger zone that slows the game to a tenth while a fruit (tag "fruit") is inside, for at
/// most 1 s of real time in a row. When the zone empties, or the second is used up, normal time
/// returns; in the second case the fruit still inside lose their tag, so they neither slow time
/// again nor end the run at a breaker (they can still be cut). The zone is the one place that
/// sets the time scale during play: every frame without fruit inside puts it back to 1.
class SlowTime : public platform::Component {
    PLATFORM_COMPONENT(SlowTime)

public:
    /// Not read; the zone always slows to 0.1.
    float timeScale = 0.1f;

    /// Nothing to set up.
    void OnStart() override {}
    /// Counts a fruit that enters.
    void OnTriggerEnter(platform::Collider& other) override;
    /// Drops a fruit that leaves.
    void OnTriggerExit(platform::Collider& other) override;
    /// Prunes gone fruit, then slows time or puts it back.
    void OnFrame() override;

    /// Fruit colliders counted as inside (for tests).
    size_t fruitCount() const { return fruitList.size(); }
    /// Real seconds spent in the current stretch of slow motion (for tests).
    float slowSeconds() const { return slowTime; }

private:
    static void RemoveFirst(std::vector<platform::Ref<platform::Collider>>& list, const platform::Collider* c);

    [[maybe_unused]] float defaultFixTime = 0.02f;
    [[maybe_unused]] int32_t countFruit = 0;
    std::vector<platform::Ref<platform::Collider>> fruitList;
    float slowTime = 0.0f;
    float maxSlowTime = 1.0f;
    std::vector<platform::Ref<platform::Collider>> removeCollider;
};
