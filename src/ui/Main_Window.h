#pragma once

#include <cstdint>

#include "platform/async/Task.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class CoinTick;

/// The heads-up display of the main page, on screen for as long as the game runs: the coin
/// balance (counted up coin by coin as coins are earned), the level caption, the combo caption
/// for quick big hits and the shop button. A drag of more than 10 pixels while the game is ready
/// starts the run, unless the press went down on a control (the shop button, say). It keeps `levelCoin` of RefHolder, the coins earned in the current level.
///
/// Template contract (paths below the page's root): "TopAre/CoinBtn/Text" (Text),
/// "TopAre/Title" (Text), "comb" (Text and TweenAnimation), "RightAre/SwordBtn" (Button),
/// "Bottom" (any object; shown while ready, hidden while running).
///
/// Its event-bus listeners live as long as the window; they are removed when it is destroyed,
/// so the bus never calls into a window that is gone.
class Main_Window final : public platform::Component {
    PLATFORM_COMPONENT(Main_Window)

public:
    /// The coin balance on display.
    platform::Ref<platform::Text> _coinText;
    /// "Level " and the level number.
    platform::Ref<platform::Text> _levelText;
    /// Coin count shown during a count-up.
    int32_t nowMoney = 0;
    /// The saved balance as last seen; earnings are measured from it.
    int32_t moneyPoint = 0;
    /// Big hits in the current combo.
    int32_t lian = 0;
    /// True while the combo caption shows.
    bool isComb = false;
    /// Game-clock time of the last big hit.
    float combTime = 0.0f;
    /// The combo caption.
    platform::Ref<platform::Text> combText;
    /// The caption's animation, restarted at each combo hit.
    platform::Ref<platform::TweenAnimation> dta;
    /// The shop button.
    platform::Ref<platform::Button> shopBtn;
    /// Screen position where the last press went down.
    platform::Vector3 pos;

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void Refresh();
    void OnRefreshMainCoin();
    void UpdateLevelText();
    void OnLevelChangeEvent();
    void UpdateState();
    void OnShopClick();
    void OnAddCoinEvent();
    platform::Task DelayAddMoney(int32_t money);
    void OnSliceBig();
    void LostComb();
    void StartGame();
    void ShowCount(int32_t count);

    platform::Ref<CoinTick> tick_;
    bool listening_ = false;
    // True while the current press is one that went down on an interactable control.
    bool pressOnControl_ = false;
};
