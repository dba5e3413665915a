/*
 * Finds the lowest trail id missing from the save record, weighs the saved energy against that
 * trail's cost and animates the outcome. NextLockedTrail supplies the id, ShowProgress prepares
 * the slider and may unlock the trail, and the ratio it returns is what CountUp fills the slider
 * to. ShowProgress changes the save record, so asking for the next locked trail afterwards can
 * give another id.
 */
#include "ui/TrailUnlock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameData.h"
#include "core/GameLoader.h"
#include "core/RefHolder.h"
#include "data/TrailDataMgr.h"
#include "platform/content/ContentStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/time/Time.h"
#include "services/OMSDK.h"

namespace {

// How long the slider and the coin count take to fill.
constexpr float kTweenSeconds = 1.5f;
constexpr double kAdvertWaitSeconds = 30.0;

const TrailDataBean& Row(int32_t id) {
    const TrailDataBean* row = TrailDataMgr::instance().GetDataById(id);
    if (!row) throw platform::MissingReferenceError("There is no trail with id " + std::to_string(id) + ".");
    return *row;
}

}  // namespace

int32_t TrailUnlock::NextLockedTrail() {
    const std::vector<int32_t>& unlocked = GameData::Instance()._gameData.trailUnLockId;
    const auto count = static_cast<int32_t>(TrailDataMgr::instance().idDataDic.size());
    // The row count doubles as the highest id, so the table's ids must run from 1 without gaps.
    // With rows 1, 2 and 4 the loop would stop at 3, an id for which Row throws.
    for (int32_t id = 1; id <= count; ++id)
        if (std::find(unlocked.begin(), unlocked.end(), id) == unlocked.end()) return id;
    return -1;
}

std::shared_ptr<const platform::Sprite> TrailUnlock::Icon(int32_t id) {
    GameLoader::Instance().LoadTrailIcon(id);
    // The loaded icon, shared with the content store that keeps it.
    return platform::ContentStore::Current().LoadSprite(Row(id).IconPath());
}

int32_t TrailUnlock::NeedEnergy(int32_t id) { return Row(id).NeedEnergy(); }

float TrailUnlock::ShowProgress(int32_t id, platform::Slider& slider, platform::Image& icon, bool resetEnergy) {
    GameDataStruct& data = GameData::Instance()._gameData;
    if (id == -1) {
        slider.gameObject().SetActive(false);
        return 0.0f;
    }
    // An earlier call with -1 may have left the slider hidden.
    slider.gameObject().SetActive(true);
    slider.SetValue(0.0f);
    icon.SetSprite(Icon(id));
    icon.SetNativeSize();
    icon.transform().SetLocalScale({0.5f, 0.5f, 0.0f});
    // Energy 150 against a need of 200 gives 0.75; energy 250 gives 1.25, which unlocks the trail
    // and is cut to 1.
    float ratio = data.energy / static_cast<float>(NeedEnergy(id));
    if (ratio >= 1.0f) {
        data.trailUnLockId.push_back(id);
        data._trailId = id;
        // The whole store is emptied, surplus included: 250 against a need of 200 leaves 0, not
        // 50.
        if (resetEnergy) data.energy = 0.0f;
        ratio = 1.0f;
    }
    return ratio;
}

platform::Task TrailUnlock::CountUp(platform::Ref<platform::Slider> slider, float ratio, platform::Ref<platform::Text> text,
                                    platform::Ref<platform::Component> owner) {
    if (text) text->SetText("X0");
    // A network that never reports the close holds the count-ups this long at most.
    const double giveUpAt = platform::Time::realtimeSinceStartupAsDouble() + kAdvertWaitSeconds;
    while (OMSDK::Instance().isInterstitialShowing() && platform::Time::realtimeSinceStartupAsDouble() < giveUpAt)
        co_await platform::NextFrame();
    // The owner may have been destroyed during the wait, and both tweens below dereference it.
    if (!owner) co_return;
    // ShowProgress hides the slider when no trail is left, and then only the coins count up.
    if (slider && slider->gameObject().activeSelf()) {
        platform::Tweens::Float(0.0f, ratio, kTweenSeconds, [slider](float v) {
            if (slider) slider->SetValue(v);
        }).SetTarget(*owner);
    }
    platform::Tweens::Float(0.0f, 1.0f, kTweenSeconds, [text](float v) {
        if (!text) return;
        // levelCoin is read again at every step, and rounding up shows whole coins: 25 coins at v
        // = 0.5 give 12.5, shown as "X13".
        const float coins = static_cast<float>(RefHolder::Instance().levelCoin) * v;
        text->SetText("X" + std::to_string(static_cast<long long>(std::ceil(coins))));
    }).SetTarget(*owner);
}
