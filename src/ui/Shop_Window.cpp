/*
 * Runs the shop on the shared GameData: locks, choices and the balance are read from it and
 * written back to it, and Refresh redraws the page from it. OnCreate wires the buttons and one
 * listener per item toggle; choosing an item stores its id, updates the preview and notifies GM.
 * BuyRandom and AddMoneyClick change the balance, save, broadcast refresh_main_coin so that the
 * main window follows, and then refresh this page.
 */
#include "ui/Shop_Window.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/EventCenter.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "core/RefHolder.h"
#include "platform/random/Random.h"
#include "services/AppsFlyerManager.h"
#include "services/OMSDK.h"
#include "ui/UIPageManager.h"
#include "ui/VideoButton.h"
#include "ui/WindowLookup.h"

using platform::Color;
using platform::Ref;
using platform::Toggle;
using platform::Transform;

namespace {

constexpr float kTipSeconds = 2.0f;

bool Contains(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The children of a grid, copied so handlers that run while it is walked cannot upset the walk.
std::vector<Ref<Transform>> Items(const Transform& grid) {
    // Weak handles: an entry whose object is destroyed by a handler during the walk turns empty,
    // which is why the refresh loops test each item.
    std::vector<Ref<Transform>> items;
    for (Transform* child : grid.children()) items.emplace_back(child);
    return items;
}

}  // namespace

void Shop_Window::OnCreate() {
    const Transform& root = transform();
    Ref<Shop_Window> self(this);
    closeButton = &WindowLookup::Get<platform::Button>(root, "close_btn");
    closeButton->onClick.AddListener([self] {
        if (self) self->OnCloseClick();
    });

    moneyText = &WindowLookup::Get<platform::Text>(root, "coin/Text");
    gridWeapon = &WindowLookup::Find(root, "grid_bg_sword");
    gridTrail = &WindowLookup::Find(root, "grid_bg_trail");
    itemImage = &WindowLookup::Get<platform::Image>(root, "item_show/item");
    tip = &WindowLookup::Find(root, "tip");

    anyoneWeaponButton = &WindowLookup::Get<platform::Button>(*gridWeapon, "anyone_btn");
    moneyWeaponButton = &WindowLookup::Get<platform::Button>(*gridWeapon, "add_money_btn");
    anyoneTrailButton = &WindowLookup::Get<platform::Button>(*gridTrail, "anyone_btn");
    moneyTrailButton = &WindowLookup::Get<platform::Button>(*gridTrail, "add_money_btn");

    anyoneWeaponButton->onClick.AddListener([self] {
        if (self) self->AnyWeaponClick();
    });
    moneyWeaponButton->onClick.AddListener([self] {
        if (self) self->AddMoneyClick();
    });
    anyoneTrailButton->onClick.AddListener([self] {
        if (self) self->AnyTrailClick();
    });
    moneyTrailButton->onClick.AddListener([self] {
        if (self) self->AddMoneyClick();
    });
    moneyWeaponButton->gameObject().AddComponent<VideoButton>();
    moneyTrailButton->gameObject().AddComponent<VideoButton>();

    // Both calls use gridWeapon and gridTrail, so they come after the lookups above.
    InitWeaponToggle();
    InitTrailToggle();
}

Transform& Shop_Window::ItemsOf(Grid grid) const {
    return WindowLookup::Find(grid == Grid::Weapon ? *gridWeapon : *gridTrail, "grid");
}

void Shop_Window::InitWeaponToggle() { InitToggles(Grid::Weapon); }

void Shop_Window::InitTrailToggle() { InitToggles(Grid::Trail); }

void Shop_Window::InitToggles(Grid grid) {
    const GameDataStruct& data = GameData::Instance()._gameData;
    Ref<Shop_Window> self(this);
    for (const Ref<Transform>& item : Items(ItemsOf(grid))) {
        Toggle& toggle = WindowLookup::Get<Toggle>(*item, "");
        toggle.onValueChanged.AddListener([self, item, grid](bool) {
            if (!self || !item) return;
            if (grid == Grid::Weapon) {
                self->OnWeaponToggle(*item);
            } else {
                self->OnTrailToggle(*item);
            }
        });
        ApplyLock(*item, grid == Grid::Weapon ? data.weaponUnLockId : data.trailUnLockId);
    }
}

void Shop_Window::ApplyLock(Transform& item, const std::vector<int32_t>& unlocked) {
    // The object's name is its id: an item named "6" is open only if 6 is in the unlocked list.
    const bool open = Contains(unlocked, WindowLookup::ParseId(item.name()));
    WindowLookup::Get<Toggle>(item, "").SetInteractable(open);
    WindowLookup::Get<platform::Image>(item, "Image").SetColor(open ? Color::White() : Color::Black());
    // The padlock over a locked item, where the template draws one.
    if (Transform* lock = item.Find("lock")) lock->gameObject().SetActive(!open);
}

void Shop_Window::OnEnable() { Refresh(); }

// Gives back the canStart that Main_Window::OnShopClick took away, so a drag on the main page can
// start a run again.
void Shop_Window::OnDisable() { RefHolder::Instance().canStart = true; }

void Shop_Window::OnDestroy() { RefHolder::Instance().canStart = true; }

void Shop_Window::Refresh() {
    moneyText->SetText(std::to_string(GameData::Instance()._gameData._money));
    RefreshTrail();
    RefreshWeapon();
}

void Shop_Window::RefreshTrail() {
    for (const Ref<Transform>& item : Items(ItemsOf(Grid::Trail))) {
        if (!item) continue;
        const GameDataStruct& data = GameData::Instance()._gameData;
        ApplyLock(*item, data.trailUnLockId);
        if (WindowLookup::ParseId(item->name()) == data._trailId) WindowLookup::Get<Toggle>(*item, "").SetIsOn(true);
    }
}

void Shop_Window::RefreshWeapon() {
    for (const Ref<Transform>& item : Items(ItemsOf(Grid::Weapon))) {
        if (!item) continue;
        const GameDataStruct& data = GameData::Instance()._gameData;
        ApplyLock(*item, data.weaponUnLockId);
        if (WindowLookup::ParseId(item->name()) != data._swordId) continue;
        Toggle& toggle = WindowLookup::Get<Toggle>(*item, "");
        // Switching on a toggle that is already on changes nothing, so its listeners are invoked
        // by hand; that way opening the page still redraws the preview and applies the saved
        // sword.
        if (toggle.isOn()) {
            toggle.onValueChanged.Invoke(true);
        } else {
            toggle.SetIsOn(true);
        }
    }
}

void Shop_Window::OnWeaponToggle(Transform& t) {
    // Refresh selects the saved item in both grids; without this check the hidden grid would
    // replace the preview of the one on show.
    if (!gridWeapon->gameObject().activeInHierarchy()) return;
    itemImage->SetSprite(WindowLookup::Get<platform::Image>(t, "Image").sprite());
    // Follows SetSprite because the native size comes from the sprite now in place.
    itemImage->SetNativeSize();
    itemImage->transform().SetLocalEulerAngles({0.0f, 0.0f, -45.0f});
    itemImage->transform().SetLocalScale(platform::Vector3::One());
    GameData::Instance()._gameData._swordId = WindowLookup::ParseId(t.name());
    GM::Instance().UpdateWeaponOrTrail();
}

void Shop_Window::OnTrailToggle(Transform& t) {
    if (!gridTrail->gameObject().activeInHierarchy()) return;
    itemImage->SetSprite(WindowLookup::Get<platform::Image>(t, "Image").sprite());
    itemImage->SetNativeSize();
    // Both grids share this one preview image, so the -45 degree tilt of a sword, and the half
    // scale used for trail "6", have to be overwritten on every choice.
    itemImage->transform().SetLocalEulerAngles(platform::Vector3::Zero());
    itemImage->transform().SetLocalScale(t.name() == "6" ? platform::Vector3{0.5f, 0.5f, 0.5f}
                                                         : platform::Vector3::One());
    GameData::Instance()._gameData._trailId = WindowLookup::ParseId(t.name());
    GM::Instance().UpdateWeaponOrTrail();
}

void Shop_Window::AnyWeaponClick() { BuyRandom(Grid::Weapon); }

void Shop_Window::AnyTrailClick() { BuyRandom(Grid::Trail); }

void Shop_Window::BuyRandom(Grid grid) {
    GameDataStruct& data = GameData::Instance()._gameData;
    // A balance of 9999 only shows the tip; exactly 10000 buys and leaves 0.
    if (data._money < kUnlockPrice) {
        ShowTip();
        return;
    }
    std::vector<int32_t>& unlocked = grid == Grid::Weapon ? data.weaponUnLockId : data.trailUnLockId;
    std::vector<Ref<Transform>> locked;
    for (const Ref<Transform>& item : Items(ItemsOf(grid)))
        if (!Contains(unlocked, WindowLookup::ParseId(item->name()))) locked.push_back(item);
    // Leaves before any payment when everything in the grid is unlocked, and guarantees that the
    // draw below has at least one entry.
    if (locked.empty()) return;

    const Ref<Transform> picked = locked[platform::Random::Range(0, static_cast<int32_t>(locked.size()))];
    const int32_t id = WindowLookup::ParseId(picked->name());
    Toggle& toggle = WindowLookup::Get<Toggle>(*picked, "");
    Ref<Toggle> keep(&toggle);
    // Switching the toggle on runs the listener from InitToggles, which equips the item when its
    // grid is showing. Since listeners run in between, the toggle is reached through the handle
    // keep afterwards.
    toggle.SetIsOn(true);
    keep->SetInteractable(true);
    unlocked.push_back(id);
    data.AddMoney(-kUnlockPrice);
    // The new id and the price go into the data before the save, the broadcast and Refresh,
    // because these work from that data; ApplyLock would otherwise lock the item again.
    GameData::Instance().SaveOrReport();
    EventCenter::Broadcast(EventType::refresh_main_coin);
    Refresh();
    AppsFlyerManager::Instance().sendEventString(grid == Grid::Weapon ? "buy_weapon" : "buy_trail", std::nullopt);
}

void Shop_Window::AddMoneyClick() {
    Ref<Shop_Window> self(this);
    // The reward does not depend on the window: the coins are added and saved even if the shop has
    // closed before the callback runs, and only the redraw needs self.
    OMSDK::Instance().ShowVideoAd([self] {
        GameData::Instance()._gameData.AddMoney(kVideoCoins);
        GameData::Instance().SaveOrReport();
        EventCenter::Broadcast(EventType::refresh_main_coin);
        if (self) self->Refresh();
    });
    AppsFlyerManager::Instance().sendEventString("buy_gold", std::nullopt);
}

void Shop_Window::ShowTip() { ShowTipRoutine(tip); }

// Static and given the notice as a weak handle, so nothing of the window is used after the wait;
// if the page is destroyed within the two seconds, the check skips the hiding.
platform::Task Shop_Window::ShowTipRoutine(Ref<Transform> notice) {
    notice->gameObject().SetActive(true);
    co_await platform::WaitRealtime(kTipSeconds);
    if (notice) notice->gameObject().SetActive(false);
}

void Shop_Window::OnCloseClick() { UIPageManager::instance().closePage(PageType::shop, true); }
