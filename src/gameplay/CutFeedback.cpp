#include "gameplay/CutFeedback.h"

#include <string>

#include "gameplay/BladeFlash.h"
#include "gameplay/CameraKick.h"
#include "gameplay/FruitSliceable.h"
#include "platform/scene/GameObject.h"
#include "ui/CoinFlight.h"
#include "ui/PopupLayer.h"

namespace {

// The caption floats a little above the fruit, clear of its juice.
constexpr float kCaptionLift = 0.35f;

}  // namespace

void CutFeedback::OnEnable() {
    // Once per copy: the effect is switched on once, where the fruit was cut.
    if (shown_) return;
    shown_ = true;
    const platform::Vector3 at = transform().position();
    if (PopupLayer* popups = PopupLayer::Find())
        popups->ShowAt(at + platform::Vector3{0.0f, kCaptionLift, 0.0f}, "+" + std::to_string(FruitSliceable::coinsPerCut),
                       captionColor);
    if (CoinFlight* flight = CoinFlight::Find()) flight->LaunchAt(at, coins, 70.0f);
    CameraKick::KickMain(kick);
    BladeFlash::FlashAll();
}
