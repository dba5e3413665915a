/*
 * Builds two hidden pieces of interface once, a full-screen advert panel and a banner strip, then
 * copies the local ad network's state into them late in each frame. Control runs the other way
 * through the click handlers, which only report the tap to the network; the view changes when the
 * network's state does. No advert state is kept here, so the network remains the one source of
 * what is visible.
 */
#include "ui/AdPlaceholderView.h"

#include <string>

#include "platform/sdk/LocalAdMediation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "services/OMSDK.h"
#include "ui/UiDecor.h"

using platform::Color;
using platform::GameObject;
using platform::RectTransform;
using platform::Vector2;

namespace {

// Gives null when OMSDK holds some other kind of mediation, so each caller checks the result
// before using it.
platform::LocalAdMediation* LocalNetwork() {
    return dynamic_cast<platform::LocalAdMediation*>(&OMSDK::Instance().mediation());
}

// The face of a button: unlike the decor around it, it catches the pointer.
platform::Image& AddButtonFace(RectTransform& rt, const Color& color, const std::string& spriteKey = "") {
    // An empty key skips the sprite lookup and leaves a plain rectangle of the given colour.
    platform::Image& image = UiDecor::Picture(rt, color, spriteKey.empty() ? nullptr : UiDecor::LoadSprite(spriteKey));
    image.SetRaycastTarget(true);
    return image;
}

platform::Text& AddText(RectTransform& rt, const std::string& s, int size, const Color& color) {
    platform::Text& text = UiDecor::Caption(rt, size, color);
    text.SetText(s);
    text.SetWrap(false);
    return text;
}

}  // namespace

void AdPlaceholderView::OnCreate() {
    GameObject& root = gameObject();
    // The canvas parts are laid out under this object, so it needs a RectTransform; one that is
    // already there is kept.
    if (!root.GetComponent<RectTransform>()) root.AddComponent<RectTransform>();
    root.AddComponent<platform::Canvas>()->SetSortingOrder(kSortingOrder);

    RectTransform& panel = RectTransform::Create(root.transform(), "placeholder", {0, 0}, {1, 1}, {}, {});
    AddButtonFace(panel, Color::FromHex("#0E1220"));
    // The handler captures nothing and looks the network up at the moment of the tap, so it
    // neither holds a pointer that could go stale nor misses a network installed after this view
    // was created.
    panel.gameObject().AddComponent<platform::Button>()->onClick.AddListener([] {
        if (auto* network = LocalNetwork()) network->ClickPlaceholder();
    });
    placeholder_ = &panel.gameObject();

    title_ =
        &AddText(RectTransform::Create(panel.transform(), "title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 330}, {900, 110}),
                 "Rewarded video", 80, Color::White());
    RectTransform& ring =
        RectTransform::Create(panel.transform(), "ring", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -20}, {300, 300});
    UiDecor::Picture(ring, Color::FromHex("#FFFFFF26"), UiDecor::LoadSprite("ui/circle"));
    // The countdown is a child of the ring and stretches over it, so moving or resizing the ring
    // carries the number along. Its text stays empty until OnLateFrame fills it.
    countdown_ =
        &AddText(RectTransform::Create(ring.transform(), "countdown", {0, 0}, {1, 1}, {}, {}), "", 150, Color::White());
    rewardNote_ =
        &AddText(RectTransform::Create(panel.transform(), "note", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -290}, {900, 60}),
                 "Closing early forfeits the reward", 36, Color::FromHex("#9AA4B8"));

    RectTransform& closeRect =
        RectTransform::Create(panel.transform(), "close", {1, 1}, {1, 1}, {-100, -110}, {130, 130});
    AddButtonFace(closeRect, Color::FromHex("#FFFFFF33"), "ui/circle");
    closeRect.gameObject().AddComponent<platform::Button>()->onClick.AddListener([] {
        if (auto* network = LocalNetwork()) network->ClosePlaceholder();
    });
    AddText(RectTransform::Create(closeRect.transform(), "label", {0, 0}, {1, 1}, {}, {}), "X", 70, Color::White());
    close_ = &closeRect.gameObject();

    // Anchors from {0, 0} to {1, 0} stretch the strip along the bottom edge. The height of 150 is
    // only a starting value, since OnLateFrame sets the edge and height whenever the banner is
    // shown.
    RectTransform& strip = RectTransform::Create(root.transform(), "banner", {0, 0}, {1, 0}, {}, {0, 150});
    strip.SetPivot({0.5f, 0.0f});
    AddButtonFace(strip, Color::FromHex("#F2F2F2"));
    strip.gameObject().AddComponent<platform::Button>()->onClick.AddListener([] {
        if (auto* network = LocalNetwork()) network->ClickBanner();
    });
    RectTransform& badge = RectTransform::Create(strip.transform(), "badge", {0, 0.5f}, {0, 0.5f}, {70, 0}, {90, 56});
    UiDecor::Picture(badge, Color::FromHex("#F5B400"), UiDecor::LoadSprite("ui/pill"));
    AddText(RectTransform::Create(badge.transform(), "label", {0, 0}, {1, 1}, {}, {}), "AD", 34, Color::White());
    AddText(RectTransform::Create(strip.transform(), "label", {0, 0}, {1, 1}, {}, {}), "Your banner here", 44,
            Color::FromHex("#4A4A4A"));
    banner_ = &strip.gameObject();
    bannerRect_ = &strip;

    // Both pieces start hidden and are switched on only from OnLateFrame. Their references are
    // stored above first, because hiding and later updates go through them.
    placeholder_->SetActive(false);
    banner_->SetActive(false);
}

void AdPlaceholderView::OnLateFrame() {
    platform::LocalAdMediation* network = LocalNetwork();
    // Without a local network a default state stands in, so the panel code below needs no null
    // check of its own.
    const platform::AdPlaceholder shown = network ? network->placeholder() : platform::AdPlaceholder{};
    placeholder_->SetActive(shown.visible);
    if (shown.visible) {
        // The placement's scene name is for the log; the player reads only the network's own words.
        const bool rewarded = shown.format == platform::AdFormat::Rewarded;
        title_->SetText(rewarded ? "Rewarded video" : "Advert");
        rewardNote_->gameObject().SetActive(rewarded);
        countdown_->SetText(std::to_string(shown.countdown));
    }

    // A full-screen advert covers everything, the banner included.
    const bool bannerShown = network && network->banner().visible && !shown.visible;
    banner_->SetActive(bannerShown);
    if (bannerShown) {
        const platform::BannerState& state = network->banner();
        const bool top = state.position == platform::BannerPosition::Top;
        // Anchors and pivot move to the same edge, so the strip grows inwards from it: at the top
        // both have y = 1 and the strip hangs down, at the bottom both have y = 0 and it rises.
        bannerRect_->SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
        bannerRect_->SetPivot({0.5f, top ? 1.0f : 0.0f});
        // The anchors already span the full width, so the width delta is 0. A banner height of 50
        // gives 50 * 3 = 150 canvas units.
        bannerRect_->SetSizeDelta({0, state.height * kUnitsPerDp});
    }
}
