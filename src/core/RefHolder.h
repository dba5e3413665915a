#pragma once

#include <cstdint>

#include "core/Singleton.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

/// The few references and flags that several parts of the game share during a level.
class RefHolder : public Singleton<RefHolder> {
public:
    /// The current player instance.
    platform::Ref<platform::GameObject> player;
    /// The level seed instance, the store of course pieces.
    platform::Ref<platform::GameObject> levelSeedRoot;
    /// Coins earned in the current level.
    int32_t levelCoin = 0;
    /// Whether a drag on the screen may start a run.
    bool canStart = true;
};
