#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

/// The coin tick of the heads-up display: while the main window counts coins up, the sound
/// "coin" plays as the count rises, at most once every `interval` seconds of real time, so a
/// count-up of 30 coins in 0.6 s is a quick run of ticks rather than a buzz. The main window
/// tells it each count it shows.
class CoinTick : public platform::Component {
    PLATFORM_COMPONENT(CoinTick)

public:
    /// Least real seconds between two ticks.
    float interval = 0.075f;
    /// Volume of a tick.
    float volume = 0.55f;

    /// The tick of the current scene, or null.
    static CoinTick* Find();
    /// Hears the count the display now shows. The next frame ticks when the count is above the
    /// one of the frame before, unless the last tick was less than `interval` ago; the first
    /// count heard only sets the start.
    void CountShown(int32_t count);

    void OnFrame() override;

    /// Ticks played since this component was made.
    int ticks() const { return ticks_; }

private:
    int32_t told_ = 0;
    bool heard_ = false;
    int32_t shown_ = 0;
    bool seen_ = false;
    double lastTick_ = -1.0;
    int ticks_ = 0;
};
