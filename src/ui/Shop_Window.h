#pragma once

#include <cstdint>
#include <vector>

#include "platform/async/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

/// The shop page: two grids of items (swords, trails), each item a toggle named by its id, in a
/// one-of-many group. Unlocked items can be chosen and are equipped at once; locked ones show a
/// black silhouette of their icon, and their padlock, and cannot be chosen. Each grid unlocks a random locked item for 10000 coins
/// and grants 5000 coins per rewarded video. A preview shows the chosen item. Closing destroys
/// the copy; while it is open no run can start.
///
/// Template contract (below the page's root): "close_btn" (Button), "coin/Text" (Text),
/// "grid_bg_sword" and "grid_bg_trail", each with "grid" (one child per item, named by its id,
/// with a Toggle, a child "Image" with an Image and optionally a child "lock", shown only while
/// the item is locked), "anyone_btn" and "add_money_btn" (Buttons);
/// "item_show/item" (Image); "tip" (the not-enough-coins notice). The template's own controls
/// show one grid at a time; the choice handlers act only for the grid that is showing.
class Shop_Window : public platform::Component {
    PLATFORM_COMPONENT(Shop_Window)

public:
    /// Price of one random unlock, either grid.
    static constexpr int32_t kUnlockPrice = 10000;
    /// Coins granted per rewarded video.
    static constexpr int32_t kVideoCoins = 5000;

    /// "close_btn".
    platform::Ref<platform::Button> closeButton;
    /// "coin/Text": the balance.
    platform::Ref<platform::Text> moneyText;
    /// "grid_bg_sword".
    platform::Ref<platform::Transform> gridWeapon;
    /// "grid_bg_trail".
    platform::Ref<platform::Transform> gridTrail;
    /// "item_show/item": the preview.
    platform::Ref<platform::Image> itemImage;
    /// "grid_bg_sword/anyone_btn".
    platform::Ref<platform::Button> anyoneWeaponButton;
    /// "grid_bg_sword/add_money_btn".
    platform::Ref<platform::Button> moneyWeaponButton;
    /// "grid_bg_trail/anyone_btn".
    platform::Ref<platform::Button> anyoneTrailButton;
    /// "grid_bg_trail/add_money_btn".
    platform::Ref<platform::Button> moneyTrailButton;
    /// "tip": the not-enough-coins notice.
    platform::Ref<platform::Transform> tip;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class Grid { Weapon, Trail };

    void InitWeaponToggle();
    void InitTrailToggle();
    void InitToggles(Grid grid);
    void Refresh();
    void RefreshTrail();
    void RefreshWeapon();
    void ApplyLock(platform::Transform& item, const std::vector<int32_t>& unlocked);
    void OnWeaponToggle(platform::Transform& t);
    void OnTrailToggle(platform::Transform& t);
    void AnyWeaponClick();
    void AnyTrailClick();
    void BuyRandom(Grid grid);
    void AddMoneyClick();
    void ShowTip();
    static platform::Task ShowTipRoutine(platform::Ref<platform::Transform> notice);
    void OnCloseClick();

    platform::Transform& ItemsOf(Grid grid) const;
};
