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
