#pragma once

#include "platform/render/Color.h"
#include "platform/scene/Component.h"

/// What a cut shows beyond its juice: it sits on a fruit's "cutEffect" child, whose copy the cut
/// switches on where the fruit was, and at that moment pops the coins the cut paid ("+30") over
/// the fruit, sends a few coins flying to the counter, kicks the picture and flashes the blade.
/// The juice burst and the splat are particle systems of the effect itself. Presentation only:
/// it reads nothing the game decides and changes neither the clock nor the coins.
class CutFeedback : public platform::Component {
    PLATFORM_COMPONENT(CutFeedback)

public:
    /// Dip of the picture's kick, in world units.
    float kick = 0.06f;
    /// Coins that fly from the fruit to the counter.
    int coins = 3;
    /// Colour of the "+30".
    platform::Color captionColor{1.0f, 0.89f, 0.3f, 1.0f};

    void OnEnable() override;

private:
    bool shown_ = false;
};
