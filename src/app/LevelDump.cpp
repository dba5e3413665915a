/*
 * Builds one level in the current engine and writes its course as compact JSON. The creator's
 * maxNode and built list are read only after CreateLevel has returned, since they describe the
 * course just made. Fields come out in the order they are added, because ordered_json keeps
 * insertion order.
 */
#include "app/LevelDump.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "core/GameLoader.h"
#include "level/LevelCreator.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

using platform::Vector3;

namespace {

// Four decimals keep the dump readable and stable across float rounding.
double Round(float v) {
    // For example, 1.23456 becomes 12345.6, rounds to 12346 and comes out as 1.2346.
    double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
    // Negative zero also equals 0.0, so -0.00001, which rounds to -0.0, is written as plain 0.0.
    return r == 0.0 ? 0.0 : r;
}

nlohmann::ordered_json Vec(const Vector3& v) { return {Round(v.x), Round(v.y), Round(v.z)}; }

float Yaw(const platform::Transform& t) {
    // Angles above 180 come down by a full turn: 270 becomes -90, while 180 stays as it is.
    float y = t.eulerAngles().y;
    return y > 180.0f ? y - 360.0f : y;
}

}  // namespace

std::string LevelDump::Dump(int level) {
    RegisterGameComponents(platform::ComponentRegistry::Instance());
    platform::GameObject* seed = GameLoader::Instance().LoadLevelSeed();
    seed->SetActive(true);
    platform::GameObject* root = platform::GameObject::Create("root");
    LevelCreator& creator = LevelCreator::Instance();
    auto points = creator.CreateLevel(level, root->transform(), seed->transform());

    nlohmann::ordered_json out;
    out["level"] = level;
    out["middle"] = creator.maxNode;
    out["pieces"] = nlohmann::ordered_json::array();
    out["enemies"] = nlohmann::ordered_json::array();
    for (const LevelCreator::Built& b : creator.built) {
        const platform::Transform& t = *b.transform;
        if (b.kind == LevelCreator::Built::Kind::Piece) {
            out["pieces"].push_back({{"name", b.templateName},
                                     {"position", Vec(t.position())},
                                     {"yaw", Round(Yaw(t))},
                                     {"scale", Vec(t.localScale())}});
        } else {
            out["enemies"].push_back({{"template", b.templateName}, {"position", Vec(t.position())}});
        }
    }
    out["points"] = nlohmann::ordered_json::array();
    for (const auto& p : points) {
        if (const platform::Transform* t = p.get()) {
            out["points"].push_back({{"name", t->name()}, {"position", Vec(t->position())}, {"tag", t->tag()}});
        } else {
            // A point whose reference is empty keeps its slot as null, so the points after it keep
            // their index.
            out["points"].push_back(nullptr);
        }
    }
    return out.dump();
}
