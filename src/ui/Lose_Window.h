#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

/// The lose page, shown each time a fruit gets past the player (hidden, not destroyed, when
/// left). Every showing offers an interstitial, shows the progress towards the next locked trail
/// (unlocking it when the energy left by the last win already suffices; a loss awards none) and
/// counts up the level's coins. Buttons: revive after a rewarded video, and back (restart the
/// same level).
///
/// Template contract (below the page's root): "bg/back_btn", "bg/revive_btn" (Buttons),
/// "bg/Slider" (Slider, shown or hidden as a whole), "bg/Slider/trail_img" (Image),
/// "bg/coin_bg/coin_text" (Text).
class Lose_Window final : public platform::Component {
    PLATFORM_COMPONENT(Lose_Window)

public:
    /// Icon of the next locked trail.
    platform::Ref<platform::Image> _particleImg;
    /// The back button: restarts the level.
    platform::Ref<platform::Button> _backBtn;
    /// The revive button.
    platform::Ref<platform::Button> _continueBtn;
    /// Declared for the template's sake; nothing sets or reads it.
    platform::Ref<platform::Transform> _unlockTrail;
    /// Trail-energy progress, 0..1.
    platform::Ref<platform::Slider> _unlockSlider;
    /// Coins of the level ("X25").
    platform::Ref<platform::Text> _coinText;

    void OnCreate() override;
    void OnEnable() override;

private:
    int32_t GetWitchTrailIcon();
    void OnNextClick();
    void OnContinueClick();
    // The reward of the revive video: hides the page and lets the halted player go on.
    static void OnContinueReward();
};
