#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Sprite.h"

/// What the win and lose windows share about the next sword trail to unlock: which one it is,
/// its icon and the energy it needs. Trail ids run 1..N, N being the trail table's row count.
class TrailUnlock {
public:
    /// The first id of 1..N that the save record has not unlocked, or -1 when all are.
    static int32_t NextLockedTrail();
    /// The icon of trail `id` as a UI picture; throws when the trail has no row or no icon.
    static std::shared_ptr<const platform::Sprite> Icon(int32_t id);
    /// `needEnergy` of trail `id`; throws MissingReferenceError when the trail has no row.
    static int32_t NeedEnergy(int32_t id);
};
