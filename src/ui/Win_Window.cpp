#include "ui/Win_Window.h"

#include <optional>
#include <string>

#include "core/EventCenter.h"
#include "core/GameData.h"
#include "core/RefHolder.h"
#include "services/AppsFlyerManager.h"
#include "services/OMSDK.h"
#include "platform/sdk/LocalShortVideoBridge.h"
#include "services/Vornix.h"
#include "ui/ButtonTip.h"
#include "ui/TrailUnlock.h"
#include "ui/UIPageManager.h"
#include "ui/VideoButton.h"
#include "ui/WindowLookup.h"

using platform::Ref;

namespace {

constexpr float kEnergyPerWin = 100.0f;

}  // namespace

void Win_Window::OnCreate() {
    const platform::Transform& root = transform();
    Ref<Win_Window> self(this);
    _nextBtn = &WindowLookup::Get<platform::Button>(root, "bg/next_btn");
    _nextBtn->onClick.AddListener([self] {
        if (self) self->OnNextClick();
    });
    _particleImg = &WindowLookup::Get<platform::Image>(root, "bg/Slider/trail_img");
    _unlockSlider = &WindowLookup::Get<platform::Slider>(root, "bg/Slider");
    _moreBtn = &WindowLookup::Get<platform::Button>(root, "bg/more_btn");
    _moreBtn->onClick.AddListener([self] {
        if (self) self->OnMoreClick();
    });
    _coinText = &WindowLookup::Get<platform::Text>(root, "bg/coin_bg/coin_text");
    shareBtn = &WindowLookup::Get<platform::Button>(root, "bg/shareBtn");
    shareBtn->onClick.AddListener([self] {
        if (self) self->OnShareClick();
    });
    _moreBtn->gameObject().AddComponent<VideoButton>();
    shareTip_ = shareBtn->gameObject().AddComponent<ButtonTip>();
}

int32_t Win_Window::GetWitchTrailIcon() { return TrailUnlock::NextLockedTrail(); }

void Win_Window::OnEnable() {
    GameDataStruct& data = GameData::Instance()._gameData;
    data.energy += kEnergyPerWin;
    OMSDK::Instance().showInterAd();

    const float ratio = TrailUnlock::ShowProgress(GetWitchTrailIcon(), *_unlockSlider, *_particleImg, true);
    StartCoroutine(TrailUnlock::CountUp(_unlockSlider, ratio, _coinText, platform::Ref<platform::Component>(this)));
}

void Win_Window::OnNextClick() {
    UIPageManager::instance().closePage(PageType::win, false);
    EventCenter::Broadcast(EventType::clickNextLevel);
}

void Win_Window::OnMoreClick() {
    const int32_t wonCoins = RefHolder::Instance().levelCoin;
    OMSDK::Instance().ShowVideoAd([wonCoins] { OnMoreReward(wonCoins); });
    AppsFlyerManager::Instance().sendEventString("three_gold", std::nullopt);
}

void Win_Window::OnMoreReward(int32_t wonCoins) {
    UIPageManager& pages = UIPageManager::instance();
    platform::GameObject* page = pages.pageObject(PageType::win);
    GameDataStruct& data = GameData::Instance()._gameData;
    if (!page || !page->activeSelf()) {
        // The player went on while the video played: the next level is already built and its
        // levelCoin is fresh, so pay the coins of the level that was won and move on no further.
        data.AddMoney(2 * static_cast<int64_t>(wonCoins));
        GameData::Instance().SaveOrReport();
        EventCenter::Broadcast(EventType::refresh_main_coin);
        return;
    }
    pages.closePage(PageType::win, false);
    data.AddMoney(2 * static_cast<int64_t>(RefHolder::Instance().levelCoin));
    GameData::Instance().SaveOrReport();
    EventCenter::Broadcast(EventType::clickNextLevel);
    EventCenter::Broadcast(EventType::refresh_main_coin);
}

// The bridge's share does nothing here and runs no action; the local bridge leaves a notice of
// the request, which the button shows so the press is seen to have been taken.
void Win_Window::OnShareClick() {
    Vornix& bridge = Vornix::Instance();
    bridge.Share({});
    auto* local = dynamic_cast<platform::LocalShortVideoBridge*>(&bridge.bridge());
    const std::string notice = local ? local->TakeNotice() : std::string();
    if (!notice.empty() && shareTip_) shareTip_->Show(notice);
}
