#include "ui/TrailUnlock.h"

#include <algorithm>
#include <string>

#include "core/GameData.h"
#include "core/GameLoader.h"
#include "data/TrailDataMgr.h"
#include "platform/scene/MissingReferenceError.h"

namespace {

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
    // The content store owns loaded pictures for as long as the engine runs.
    sprite->texture = std::shared_ptr<const platform::Picture>(std::shared_ptr<const platform::Picture>(), picture);
    return sprite;
}

int32_t TrailUnlock::NeedEnergy(int32_t id) { return Row(id).NeedEnergy(); }
