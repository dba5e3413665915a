/*
 * Parses the name of a moment in play with an optional frame delay, then watches the running game
 * until the moment has come and the delay has passed. OnFrame taps its way to the shop screens for
 * the moments that need them. OnLateFrame asks Happened until it first says yes, switches the auto
 * players off and from then on counts frames, and due compares that count with the delay.
 */
#include "app/ShotMoment.h"

#include "app/AutoPlayer.h"

#include "core/GM.h"
#include "core/RefHolder.h"
#include "gameplay/FruitSliceable.h"
#include "gameplay/GiftFruit.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "ui/Lose_Window.h"
#include "ui/Main_Window.h"
#include "ui/Shop_Window.h"
#include "ui/Win_Window.h"

using platform::GameObject;

namespace {

struct Named {
    const char* name;
    ShotMoment::Kind kind;
};

constexpr Named kMoments[] = {
    {"ready", ShotMoment::Kind::ready}, {"run", ShotMoment::Kind::run},     {"throw", ShotMoment::Kind::thrown},
    {"cut", ShotMoment::Kind::cut},     {"slow", ShotMoment::Kind::slow},   {"gift", ShotMoment::Kind::gift},
    {"burst", ShotMoment::Kind::burst}, {"win", ShotMoment::Kind::win},     {"lose", ShotMoment::Kind::lose},
    {"shop", ShotMoment::Kind::shop},   {"trails", ShotMoment::Kind::trails}, {"next", ShotMoment::Kind::next},
};

constexpr int kMostFramesAfter = 100000;

// Any order will do for the search, since the first sliceable of type huff settles the answer.
bool PieceAlive() {
    for (FruitSliceable* sliceable : GameObject::FindObjectsOfTypeAnyOrder<FruitSliceable>())
        if (sliceable->fruitType == FruitType::huff) return true;
    return false;
}

}  // namespace

// Written out by hand and used in the error text, while Parse searches kMoments: a moment added to
// one must be added to the other.
const char* ShotMoment::Names() { return "ready|run|throw|cut|slow|gift|burst|win|lose|shop|trails|next"; }

std::optional<ShotMoment::Spec> ShotMoment::Parse(const std::string& text, std::string& error) {
    const size_t plus = text.find('+');
    // Without a plus sign, find gives npos and substr takes the whole text; "cut+30" gives "cut".
    const std::string name = text.substr(0, plus);
    Spec spec;
    bool known = false;
    for (const Named& m : kMoments) {
        if (name == m.name) {
            spec.kind = m.kind;
            known = true;
        }
    }
    if (!known) {
        error = "a moment is one of " + std::string(Names()) + ", optionally +FRAMES";
        return std::nullopt;
    }
    if (plus == std::string::npos) return spec;
    const std::string count = text.substr(plus + 1);
    long long frames = 0;
    // A plus sign with nothing after it is refused instead of being read as 0.
    bool digits = !count.empty();
    for (char c : count) {
        // The limit is tested before each digit is added, so the number never passes 1000009 and
        // long input cannot overflow. "100001" gets through the loop and is turned away by the
        // test after it.
        if (c < '0' || c > '9' || frames > kMostFramesAfter) {
            digits = false;
            break;
        }
        frames = frames * 10 + (c - '0');
    }
    if (!digits || frames > kMostFramesAfter) {
        error = "the frames after a moment are a whole number from 0 to " + std::to_string(kMostFramesAfter);
        return std::nullopt;
    }
    spec.after = static_cast<int>(frames);
    return spec;
}

void ShotMoment::OnFrame() {
    const bool shop = spec.kind == Kind::shop || spec.kind == Kind::trails;
    if (shop && !tapped_) TapShopButton();
    // This can run in the same frame as the shop tap. Until the window and its tab are there it
    // returns without setting tabTapped_, and so is tried again next frame.
    if (spec.kind == Kind::trails && tapped_ && !tabTapped_) TapTrailsTab();
}

// Moments are looked for late in the frame, after cuts are delivered and windows opened, so the
// frame they are first seen in is the one that shows them.
void ShotMoment::OnLateFrame() {
    if (seenFrame_ < 0) {
        if (!Happened()) return;
        seenFrame_ = 0;
        // Hands off from here on: the picture shows the moment, not what the bot does next
        // (press "next" on the win window, say).
        for (AutoPlayer* bot : GameObject::FindObjectsOfType<AutoPlayer>()) bot->SetEnabled(false);
        return;
    }
    ++seenFrame_;
}

// The count is below zero while the moment is awaited, 0 in the frame it is seen and one more in
// each later frame. With a delay of 30, this turns true 30 frames after the moment.
bool ShotMoment::due() const { return seenFrame_ >= spec.after; }

// More than a test: burst and next note their earlier stage in giftOpened_ and won_, so this has
// to be asked every frame or that stage can be missed.
bool ShotMoment::Happened() {
    GM& gm = GM::Instance();
    switch (spec.kind) {
        case Kind::ready:
            return gm.gameState == GameState::ready && gm.levelRoot() && RefHolder::Instance().canStart;
        case Kind::run: return gm.gameState == GameState::running;
        case Kind::thrown: return AutoPlayer::WholeFruitInFlight();
        case Kind::cut: return PieceAlive();
        case Kind::slow: return platform::Time::timeScale() < 1.0f;
        case Kind::gift: {
            const GiftFruit* gift = GameObject::FindObjectOfType<GiftFruit>();
            return gift && gift->hits() > 0;
        }
        case Kind::burst: {
            // Once its window has opened the gift goes only by bursting (it switches itself off).
            const GiftFruit* gift = GameObject::FindObjectOfType<GiftFruit>();
            if (gift && gift->windowOpen()) giftOpened_ = true;
            // A missing gift alone proves nothing, since there may not have been one yet; it
            // counts only after an open window was seen.
            return giftOpened_ && !gift;
        }
        case Kind::win: return GameObject::FindObjectOfType<Win_Window>() != nullptr;
        case Kind::lose: return GameObject::FindObjectOfType<Lose_Window>() != nullptr;
        case Kind::shop: return GameObject::FindObjectOfType<Shop_Window>() != nullptr;
        case Kind::next:
            // The game is ready again only once the next course is built.
            if (GameObject::FindObjectOfType<Win_Window>()) won_ = true;
            // The game is also ready before a first run, so the win window must have been seen
            // earlier.
            return won_ && gm.gameState == GameState::ready && gm.levelRoot();
        case Kind::trails: {
            const Shop_Window* shop = GameObject::FindObjectOfType<Shop_Window>();
            // The shop can be open with another tab in front, so the trail grid itself must be
            // active.
            return shop && shop->gridTrail && shop->gridTrail->gameObject().activeInHierarchy();
        }
    }
    return false;
}

void ShotMoment::TapShopButton() {
    // Each early return leaves tapped_ unset, so the tap is tried again next frame until the
    // button can take it.
    if (GM::Instance().gameState != GameState::ready || !RefHolder::Instance().canStart) return;
    Main_Window* main = GameObject::FindObjectOfType<Main_Window>();
    if (!main || !main->shopBtn || !main->shopBtn->gameObject().activeInHierarchy()) return;
    platform::Engine& engine = platform::Engine::Current();
    // The click is sent to the button's place on the screen instead of calling the window's code
    // directly.
    engine.virtualPointer().Click(engine.GetSystem<platform::UiSystem>().ScreenPointOf(main->shopBtn->gameObject()));
    tapped_ = true;
}

void ShotMoment::TapTrailsTab() {
    const Shop_Window* shop = GameObject::FindObjectOfType<Shop_Window>();
    if (!shop) return;
    // The tab is looked up by object path, so this depends on those names in the shop window's
    // content.
    const platform::Transform* tab = shop->transform().Find("tabs/trail_tab");
    if (!tab || !tab->gameObject().activeInHierarchy()) return;
    platform::Engine& engine = platform::Engine::Current();
    engine.virtualPointer().Click(engine.GetSystem<platform::UiSystem>().ScreenPointOf(tab->gameObject()));
    tabTapped_ = true;
}
