#pragma once

#include <cstdint>
#include <memory>

#include "platform/async/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace platform {
class Image;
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
    /// (-1: every trail is unlocked, the slider hides): the slider, at 0, shows the trail's
    /// icon; enough energy unlocks and equips that trail, and with `resetEnergy` (a win) spends
    /// the energy. Returns the value the slider is to fill to (0 when hidden).
    static float ShowProgress(int32_t id, platform::Slider& slider, platform::Image& icon, bool resetEnergy);
    /// The windows' count-ups: the slider fills to `ratio` and the level's coins count up in
    /// `text` as "X<n>", both over the windows' tween time. An interstitial that covers the
    /// window when it opens is waited for, so the player sees them. Start it with the window's
    /// StartCoroutine: hiding the window drops a count-up still waiting.
    static platform::Task CountUp(platform::Ref<platform::Slider> slider, float ratio, platform::Ref<platform::Text> text,
                                  platform::Ref<platform::Component> owner);
};
