#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/ButtonTip.h"

/// The win page, shown each time a level is completed (hidden, not destroyed, when left). Every
/// showing adds 100 trail energy, offers an interstitial, shows the progress towards the next
/// locked trail (unlocking and equipping it once the energy suffices) and counts up the level's
/// coins. Buttons: next level, a rewarded video for twice the level's coins on top (dimmed while
/// no video is ready), and share (its tip says "Shared!").
///
/// Template contract (below the page's root): "bg/next_btn", "bg/more_btn", "bg/shareBtn"
/// (Buttons), "bg/Slider" (Slider, shown or hidden as a whole), "bg/Slider/trail_img" (Image),
/// "bg/coin_bg/coin_text" (Text).
class Win_Window final : public platform::Component {
    PLATFORM_COMPONENT(Win_Window)

public:
    /// Icon of the next locked trail.
    platform::Ref<platform::Image> _particleImg;
    /// The rewarded-video button.
    platform::Ref<platform::Button> _moreBtn;
    /// The next-level button.
    platform::Ref<platform::Button> _nextBtn;
    /// Declared for the template's sake; nothing sets or reads it.
    platform::Ref<platform::Transform> _unlockTrail;
    /// Trail-energy progress, 0..1.
    platform::Ref<platform::Slider> _unlockSlider;
    /// Coins of the level ("X25").
    platform::Ref<platform::Text> _coinText;
    /// The share button.
    platform::Ref<platform::Button> shareBtn;

    void OnCreate() override;
    void OnEnable() override;

private:
    int32_t GetWitchTrailIcon();
    void OnNextClick();
    void OnMoreClick();
    void OnShareClick();
    // The reward of the video asked for by the more button; `wonCoins` is levelCoin at the click.
    static void OnMoreReward(int32_t wonCoins);

    platform::Ref<ButtonTip> shareTip_;
};
