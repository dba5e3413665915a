#include "ui/CoinTick.h"

#include "core/GM.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "ui/Main_Window.h"

void CoinTick::OnFrame() {
    if (!hud_) {
        hud_ = platform::GameObject::FindObjectOfType<Main_Window>();
        seen_ = false;
        if (!hud_) return;
    }
    const int32_t now = hud_->nowMoney;
    const bool rose = seen_ && now > shown_;
    shown_ = now;
    seen_ = true;
    if (!rose) return;
    const double t = platform::Time::realtimeSinceStartupAsDouble();
    if (lastTick_ >= 0.0 && t - lastTick_ < interval) return;
    lastTick_ = t;
    ++ticks_;
    if (GM::Exists()) GM::Instance().PlayEffect("coin", volume);
}
