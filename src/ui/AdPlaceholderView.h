#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

/// Draws what the local ad network shows, for the window build: a full-screen dark panel while a
/// rewarded video or interstitial plays ("Rewarded video" or "Advert", the countdown in whole
/// seconds, a close "X", and on rewarded videos only the line about the reward), and the banner
/// strip at its edge of the screen, hidden while the panel covers it. Taps go back to the
/// network: the panel is ClickPlaceholder, the "X" ClosePlaceholder, the strip ClickBanner.
///
/// It builds its own canvas (drawn above the pages) on its object and follows the network of
/// OMSDK each frame; with another network behind OMSDK it shows nothing. Headless runs do not
/// make one.
class AdPlaceholderView : public platform::Component {
    PLATFORM_COMPONENT(AdPlaceholderView)

public:
    /// Draw order of the advert canvas, above the game's pages.
    static constexpr int kSortingOrder = 100;
    /// Canvas units per density-independent pixel of the banner's height.
    static constexpr float kUnitsPerDp = 3.0f;

    void OnCreate() override;
    void OnLateFrame() override;

    /// The full-screen panel (active while an advert shows).
    platform::GameObject* placeholderObject() const { return placeholder_.get(); }
    /// The banner strip (active while the banner is displayed).
    platform::GameObject* bannerObject() const { return banner_.get(); }
    /// The close button of the panel.
    platform::GameObject* closeObject() const { return close_.get(); }
    /// The panel's caption ("Rewarded video" or "Advert").
    const platform::Ref<platform::Text>& titleText() const { return title_; }
    /// The panel's line about the reward (shown on rewarded videos only).
    const platform::Ref<platform::Text>& rewardNoteText() const { return rewardNote_; }
    /// The panel's countdown in whole seconds.
    const platform::Ref<platform::Text>& countdownText() const { return countdown_; }

private:
    platform::Ref<platform::GameObject> placeholder_;
    platform::Ref<platform::GameObject> banner_;
    platform::Ref<platform::GameObject> close_;
    platform::Ref<platform::Text> title_;
    platform::Ref<platform::Text> countdown_;
    platform::Ref<platform::Text> rewardNote_;
    platform::Ref<platform::RectTransform> bannerRect_;
};
