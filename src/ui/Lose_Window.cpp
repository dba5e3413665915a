/*
 * Binds the page's controls once in OnCreate and refreshes progress and coins each time the page
 * is enabled. Both ways out close the page before acting on the game: back restarts at once, while
 * revive goes through a rewarded video and continues the run only from its reward callback.
 */
#include "ui/Lose_Window.h"

#include "core/GM.h"
#include "platform/tween/Tweens.h"
#include "services/OMSDK.h"
#include "ui/TrailUnlock.h"
#include "ui/UIPageManager.h"
#include "ui/VideoButton.h"
#include "ui/WindowLookup.h"

using platform::Ref;

void Lose_Window::OnCreate() {
    const platform::Transform& root = transform();
    // Handlers hold this reference instead of a bare pointer, so a click does nothing once the
    // page is gone.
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
    _continueBtn->gameObject().AddComponent<VideoButton>();
    _coinText = &WindowLookup::Get<platform::Text>(root, "bg/coin_bg/coin_text");
}

int32_t Lose_Window::GetWitchTrailIcon() { return TrailUnlock::NextLockedTrail(); }

void Lose_Window::OnEnable() {
    OMSDK::Instance().showInterAd();

    // The ratio returned here is the slider's goal for CountUp, so this call must come first.
    const float ratio = TrailUnlock::ShowProgress(GetWitchTrailIcon(), *_unlockSlider, *_particleImg, false);
    StartCoroutine(TrailUnlock::CountUp(_unlockSlider, ratio, _coinText, platform::Ref<platform::Component>(this)));
}

void Lose_Window::OnNextClick() {
    UIPageManager::instance().closePage(PageType::lose, false);
    GM::Instance().Restart();
}

// The reward handler is static and works through singletons, so it needs no live page when the
// video ends.
void Lose_Window::OnContinueClick() { OMSDK::Instance().ShowVideoAd(&Lose_Window::OnContinueReward); }

void Lose_Window::OnContinueReward() {
    UIPageManager::instance().closePage(PageType::lose, false);
    platform::Tweens::Play(GM::Instance().player->transform());
    GM::Instance().ContinueRun();
}
