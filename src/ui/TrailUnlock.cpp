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

namespace {

// How long the slider and the coin count take to fill.
constexpr float kTweenSeconds = 1.5f;

const TrailDataBean& Row(int32_t id) {
    const TrailDataBean* row = TrailDataMgr::instance().GetDataById(id);
    if (!row) throw platform::MissingReferenceError("There is no trail with id " + std::to_string(id) + ".");
    return *row;
}

}  // namespace

int32_t TrailUnlock::NextLockedTrail() {
    const std::vector<int32_t>& unlocked = GameData::Instance()._gameData.trailUnLockId;
    const auto count = static_cast<int32_t>(TrailDataMgr::instance().idDataDic.size());
    for (int32_t id = 1; id <= count; ++id)
        if (std::find(unlocked.begin(), unlocked.end(), id) == unlocked.end()) return id;
    return -1;
}

std::shared_ptr<const platform::Sprite> TrailUnlock::Icon(int32_t id) {
    const std::string key = Row(id).IconPath();
    platform::Picture* picture = GameLoader::Instance().LoadTrailIcon(id);
    auto sprite = std::make_shared<platform::Sprite>();
    sprite->key = key;
    sprite->width = picture->width;
    sprite->height = picture->height;
    // The loaded icon, shared with the content store that keeps it.
    sprite->texture = platform::ContentStore::Current().SharedPicture(key);
    return sprite;
}

int32_t TrailUnlock::NeedEnergy(int32_t id) { return Row(id).NeedEnergy(); }

void TrailUnlock::ShowProgress(int32_t id, platform::Slider& slider, platform::Image& icon, platform::Component& owner,
                               bool resetEnergy) {
    GameDataStruct& data = GameData::Instance()._gameData;
    if (id == -1) {
        slider.gameObject().SetActive(false);
        return;
    }
    slider.gameObject().SetActive(true);
    icon.SetSprite(Icon(id));
    icon.SetNativeSize();
    icon.transform().SetLocalScale({0.5f, 0.5f, 0.0f});
    float ratio = data.energy / static_cast<float>(NeedEnergy(id));
    if (ratio >= 1.0f) {
        data.trailUnLockId.push_back(id);
        data._trailId = id;
        if (resetEnergy) data.energy = 0.0f;
        ratio = 1.0f;
    }
    platform::Ref<platform::Slider> target(&slider);
    platform::Tweens::Float(0.0f, ratio, kTweenSeconds, [target](float v) {
        if (target) target->SetValue(v);
    }).SetTarget(owner);
}

void TrailUnlock::CountUpLevelCoins(platform::Text& text, platform::Component& owner) {
    platform::Ref<platform::Text> target(&text);
    platform::Tweens::Float(0.0f, 1.0f, kTweenSeconds, [target](float v) {
        if (!target) return;
        const float coins = static_cast<float>(RefHolder::Instance().levelCoin) * v;
        target->SetText("X" + std::to_string(static_cast<long long>(std::ceil(coins))));
    }).SetTarget(owner);
}
