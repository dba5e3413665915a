#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CallBack.h"
#include "core/EventCenter.h"
#include "core/GameData.h"
#include "core/GameLoader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"
#include "support/FakeSliceable.h"

/// The engine fixture plus what the sword-and-fruit tests share: a main camera, a sword collider,
/// real fruit from the templates with a fake sliceable, the coin balance and a log of the events
/// a cut or a hit raises.
class GameplayFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        platform::GameObject* cam = platform::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<platform::Camera>();
        for (EventType e : {EventType::add_money_after_slice, EventType::on_slice_big, EventType::lose, EventType::win})
            EventCenter::AddListener(e, CallBack<>([this, e] { events.push_back(e); }));
    }

    /// The coins of the save record.
    static int32_t& Money() { return GameData::Instance()._gameData._money; }

    /// How many times `e` was raised.
    int Count(EventType e) const {
        int n = 0;
        for (EventType x : events) n += x == e;
        return n;
    }

    /// A trigger box tagged "sword" at `at`, turned by `euler`, like the weapon's collider.
    platform::BoxCollider* MakeSword(platform::Vector3 at = {0, 50, 0}, platform::Vector3 euler = {}) {
        platform::GameObject* go = platform::GameObject::Create("sword1(Clone)");
        go->SetTag("sword");
        go->transform().SetPosition(at);
        go->transform().SetEulerAngles(euler);
        auto* box = go->AddComponent<platform::BoxCollider>();
        box->size = {0.8f, 0.5f, 0.5f};
        box->isTrigger = true;
        return box;
    }

    /// A whole fruit of table row `id` at `at`, its sliceable replaced by a fake.
    platform::GameObject* MakeFruit(platform::Vector3 at = {0, 0, 10}, int32_t id = 1) {
        platform::GameObject* fruit = GameLoader::Instance().LoadFruit(id);
        fruit->transform().SetPosition(at);
        fakes.push_back(UseFakeSliceable(*fruit));
        return fruit;
    }

    /// Runs one frame that holds exactly one physics step at time scale 1.
    void Step() { engine().Frame(platform::Time::fixedDeltaTime() / platform::Time::timeScale()); }

    /// The sword sweeps through `target`: one physics step inside, one outside again.
    void Swipe(platform::Collider& sword, const platform::GameObject& target) {
        platform::Vector3 away = sword.transform().position();
        sword.transform().SetPosition(target.transform().position());
        Step();
        sword.transform().SetPosition(away);
        Step();
    }

    platform::Camera* camera = nullptr;
    std::vector<FakeSliceable*> fakes;
    std::vector<EventType> events;
};
