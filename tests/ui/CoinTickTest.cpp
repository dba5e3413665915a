#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventCenter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/time/Time.h"
#include "support/GameFixture.h"
#include "ui/CoinTick.h"
#include "ui/Main_Window.h"

using namespace platform;

namespace {

class CoinTickTest : public GameFixture {};

}  // namespace

// A count-up of 30 coins on the HUD is heard as a run of ticks, never closer together than the
// tick's interval and never one per coin; a quiet counter plays nothing.
TEST_F(CoinTickTest, ACountUpTicksAtMostOncePerIntervalOfRealTime) {
    std::vector<double> ticks;
    engine().GetSystem<AudioSystem>().SetPlayListener([&ticks](const AudioClip& clip) {
        if (clip.name().find("coin") != std::string::npos) ticks.push_back(Time::realtimeSinceStartupAsDouble());
    });
    CoinTick* tick = GameObject::FindObjectOfType<CoinTick>();
    ASSERT_NE(tick, nullptr);
    engine().RunFor(0.5f);
    EXPECT_TRUE(ticks.empty());

    GameData::Instance()._gameData._money += 30;
    EventCenter::Broadcast(EventType::add_money_after_slice);
    engine().RunFor(1.0f);
    EXPECT_EQ(GameObject::FindObjectOfType<Main_Window>()->nowMoney, GameData::Instance()._gameData._money);
    EXPECT_GE(ticks.size(), 4u);
    EXPECT_LE(ticks.size(), static_cast<size_t>(0.6f / tick->interval) + 1);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], tick->interval - 1e-6);
}

// The display also jumps to the balance when it is refreshed (a purchase, a doubled reward): a
// jump up ticks once, a drop is silent and the count-ups after it tick from the new balance.
TEST_F(CoinTickTest, RefreshedBalancesTickOnlyWhenTheyRise) {
    int ticks = 0;
    engine().GetSystem<AudioSystem>().SetPlayListener([&ticks](const AudioClip& clip) {
        if (clip.name().find("coin") != std::string::npos) ++ticks;
    });
    engine().RunFor(0.5f);
    struct Step {
        int32_t change;
        EventType event;
        int ticksAtLeast;
        int ticksAtMost;
    };
    const Step steps[] = {
        {-500, EventType::refresh_main_coin, 0, 0},
        {30, EventType::add_money_after_slice, 4, 9},
        {200, EventType::refresh_main_coin, 1, 1},
    };
    GameData::Instance()._gameData._money += 1000;
    EventCenter::Broadcast(EventType::refresh_main_coin);
    engine().RunFor(0.5f);
    ticks = 0;
    for (const Step& step : steps) {
        GameData::Instance()._gameData._money += step.change;
        EventCenter::Broadcast(step.event);
        engine().RunFor(1.0f);
        EXPECT_GE(ticks, step.ticksAtLeast) << "change " << step.change;
        EXPECT_LE(ticks, step.ticksAtMost) << "change " << step.change;
        ticks = 0;
    }
}
