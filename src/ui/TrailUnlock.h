#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Sprite.h"

namespace platform {
class Component;
class Image;
class Slider;
class Text;
}  // namespace platform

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

    /// What the win and lose windows show each time they open for the next locked trail `id`
    /// (-1: every trail is unlocked, the slider hides): the slider fills toward the trail's
    /// energy and shows its icon; enough energy
    /// unlocks and equips that trail, and with `resetEnergy` (a win) spends the energy. The
    /// tweens belong to `owner`.
    static void ShowProgress(int32_t id, platform::Slider& slider, platform::Image& icon, platform::Component& owner,
                             bool resetEnergy);
    /// Counts the level's coins up in `text` as "X<n>" over the windows' tween time.
    static void CountUpLevelCoins(platform::Text& text, platform::Component& owner);
};
