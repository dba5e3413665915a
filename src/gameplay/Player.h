#pragma once

#include <cstdint>

#include "platform/async/Task.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

/// The component on the player template: turns the drag of pointer 0 into the position and
/// tilt of the sword in front of the camera, and equips the saved sword and trail.
///
/// The sword follows the finger relatively: only the pointer's motion since the previous frame
/// moves it, per frame and in pixels, so slow motion never slows it.
class Player final : public platform::Component {
    PLATFORM_COMPONENT(Player)

public:
    /// Not used by the code.
    platform::Ref<platform::GameObject> swordGoModel;
    /// Used only by the angle-only aiming model, which the game does not use.
    float visualPanelSize = 30.0f;
    float visualPanelDis = 10.0f;

    /// Replaces the sword by the weapon of this id (row 1 when the id has no row).
    void SetWeapon(int32_t weaponId);
    /// Switches on the trail variant of this id on the current weapon.
    void SetTrail(int32_t trailId);

    void OnCreate() override {}
    void OnStart() override;
    void OnFrame() override;
    void OnCollisionEnter(const platform::Collision&) override {}

    /// The sword's screen point in pixels (for tests and the bot).
    platform::Vector2 targetPosition() const { return targetPos; }
    /// The last roll angle in degrees.
    float rollDegrees() const { return degree; }
    /// The delayed copy of the sword's screen point.
    platform::Vector2 oldPosition() const { return oldPos; }
    /// The current weapon instance.
    platform::GameObject* weapon() const { return swordGo.get(); }

private:
    void SwordModel2(bool init);
    void SetOldPos(platform::Vector3 pos);
    static platform::Task SetOldPosRoutine(platform::Ref<Player> self, platform::Vector3 pos);

    platform::Ref<platform::Transform> swordTransform;
    platform::Ref<platform::GameObject> swordGo;
    platform::Vector2 fingerPos;
    float subx = 0.0f;
    float suby = 0.0f;
    platform::Vector2 oldPos{0, 0};
    float degree = 0.0f;
    platform::Vector2 oldMousePosition;
    float far = 2.5f;
    platform::Vector2 targetPos{0.5f, 0.5f};
    platform::Vector2 oldMouse{0, 0};
};
