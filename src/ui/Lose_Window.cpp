#include "ui/Lose_Window.h"

#include <cmath>
#include <string>

#include "core/GM.h"
#include "core/GameData.h"
#include "core/RefHolder.h"
#include "platform/tween/Tweens.h"
#include "services/OMSDK.h"
#include "ui/TrailUnlock.h"
#include "ui/UIPageManager.h"
#include "ui/WindowLookup.h"

using platform::Ref;

namespace {

constexpr float kTweenSeconds = 1.5f;

}  // namespace

void Lose_Window::OnCreate() {
    const platform::Transform& root = transform();
    Ref<Lose_Window> self(this);
    _backBtn = &WindowLookup::Get<platform::Button>(root, "bg/back_btn");
    _backBtn->onClick.AddListener([self] {
        if (self) self->OnNextClick();
    });
    _particleImg = &WindowLookup::Get<platform::Image>(root, "bg/Slider/trail_img");
    _unlockSlider = &WindowLookup::Get<platform::Slider>(root, "bg/Slider");
    _continueBtn = &WindowLookup::Get<platform::Button>(root, "bg/revive_btn");
    _continueBtn->onClick.AddListener([self] {
        if (self) self->OnContinueClick();
    });
    _coinText = &WindowLookup::Get<platform::Text>(root, "bg/coin_bg/coin_text");
}

int32_t Lose_Window::GetWitchTrailIcon() { return TrailUnlock::NextLockedTrail(); }

void Lose_Window::OnEnable() {
    GameDataStruct& data = GameData::Instance()._gameData;
    OMSDK::Instance().showInterAd();

    const int32_t id = GetWitchTrailIcon();
    if (id == -1) {
        _unlockSlider->gameObject().SetActive(false);
    } else {
        _unlockSlider->gameObject().SetActive(true);
        _particleImg->SetSprite(TrailUnlock::Icon(id));
        _particleImg->SetNativeSize();
        _particleImg->transform().SetLocalScale({0.5f, 0.5f, 0.0f});
        float ratio = data.energy / static_cast<float>(TrailUnlock::NeedEnergy(id));
        if (ratio >= 1.0f) {
            data.trailUnLockId.push_back(id);
            data._trailId = id;
            ratio = 1.0f;
        }
        Ref<platform::Slider> slider = _unlockSlider;
        platform::Tweens::Float(0.0f, ratio, kTweenSeconds, [slider](float v) {
            if (slider) slider->SetValue(v);
        }).SetTarget(*this);
    }

    Ref<platform::Text> coinText = _coinText;
    platform::Tweens::Float(0.0f, 1.0f, kTweenSeconds, [coinText](float v) {
        if (!coinText) return;
        const float coins = static_cast<float>(RefHolder::Instance().levelCoin) * v;
        coinText->SetText("X" + std::to_string(static_cast<long long>(std::ceil(coins))));
    }).SetTarget(*this);
}

void Lose_Window::OnNextClick() {
    UIPageManager::instance().closePage(PageType::lose, false);
    GM::Instance().Restart();
}

void Lose_Window::OnContinueClick() { OMSDK::Instance().ShowVideoAd(&Lose_Window::OnContinueReward); }

void Lose_Window::OnContinueReward() {
    UIPageManager::instance().closePage(PageType::lose, false);
    platform::Tweens::Play(GM::Instance().player->transform());
}
