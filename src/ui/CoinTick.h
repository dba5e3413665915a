#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class Main_Window;

/// The coin tick of the heads-up display: while the main window counts coins up, the sound
/// "coin" plays as the count rises, at most once every `interval` seconds of real time, so a
/// count-up of 30 coins in 0.6 s is a quick run of ticks rather than a buzz. It only reads the
/// count on display.
class CoinTick : public platform::Component {
    PLATFORM_COMPONENT(CoinTick)

public:
    /// Least real seconds between two ticks.
    float interval = 0.075f;
    /// Volume of a tick.
    float volume = 0.55f;

    void OnFrame() override;

    /// Ticks played since this component was made.
    int ticks() const { return ticks_; }

private:
    platform::Ref<Main_Window> hud_;
    int32_t shown_ = 0;
    bool seen_ = false;
    double lastTick_ = -1.0;
    int ticks_ = 0;
};
