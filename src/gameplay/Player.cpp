/*
 * Moves a screen point, `targetPos`, by the pointer's motion and derives the sword's whole pose
 * from it. The point's place gives the position, its offset from the screen centre gives pitch and
 * yaw, and its direction from the delayed `oldPos` gives the roll. SetWeapon must run before
 * OnStart and before SetTrail, because it alone sets the sword holder and the weapon they use.
 */
#include "gameplay/Player.h"

#include <cmath>

#include "core/GameLoader.h"
#include "data/TrailDataMgr.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Camera.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/scene/Screen.h"

using platform::Camera;
using platform::Input;
using platform::Mathf;
using platform::MissingReferenceError;
using platform::Ref;
using platform::Vector2;
using platform::Vector3;

void Player::OnStart() {
    Vector3 centre = Camera::RequireMain().ViewportToScreenPoint({0.5f, 0.5f, 0.0f});
    targetPos = {centre.x, centre.y};
    SwordModel2(true);
}

void Player::OnFrame() { SwordModel2(false); }

void Player::SwordModel2(bool init) {
    // A new press starts from its own point; otherwise the gap between the last release and this
    // touch would count as a drag.
    if (Input::GetMouseButtonDown(0)) oldMouse = Input::mousePosition();
    if (!Input::GetMouseButton(0) && !init) return;
    Vector2 pointer = Input::mousePosition();
    Vector2 delta = pointer - oldMouse;
    oldMouse = pointer;

    Camera& cam = Camera::RequireMain();
    Vector2 moved2 = targetPos + delta;
    Vector3 v = cam.ScreenToViewportPoint({moved2.x, moved2.y, 0.0f});
    if (init) {
        v = {0.5f, 0.5f, v.z};
    } else {
        // `targetPos` is rebuilt from the clamped value, so a drag past the edge is not stored up
        // and the sword turns back as soon as the finger does.
        v.x = Mathf::Clamp01(v.x);
        v.y = Mathf::Clamp01(v.y);
    }
    Vector3 screen = cam.ViewportToScreenPoint(v);
    targetPos = {screen.x, screen.y};

    float moved = Vector2::Distance(oldPos, targetPos);
    // Each frame more than 3 pixels away queues its own delayed write, so `oldPos` follows the
    // path 0.3 s behind.
    if (moved > 3.0f) SetOldPos({targetPos.x, targetPos.y, 0.0f});

    swordTransform->SetPosition(cam.ScreenToWorldPoint({targetPos.x, targetPos.y, far}));

    Vector3 vp = cam.ScreenToViewportPoint({targetPos.x, targetPos.y, 0.0f});
    Vector2 c{vp.x - 0.5f, vp.y - 0.5f};
    // Scales the height into units of screen width, so equal pixel distances count the same on
    // both axes.
    float h = c.y * (static_cast<float>(platform::Screen::height()) / static_cast<float>(platform::Screen::width()));
    float r = Vector2(c.x, std::min(h, 1.0f)).Magnitude();
    float z = r > 1.0f ? 0.0f : 1.0f - r;
    Vector2 n = Vector2(c.x, h).Normalized();
    // At the centre r = 0 and z = 1, so a = (0, 0.4, 1): yaw 0 and pitch about -21.8 degrees.
    Vector3 a{n.x * (1.0f - z), n.y * (1.0f - z) + 0.4f, z};

    float yaw = Vector3::Angle(Vector3::Forward(), Vector3::ProjectOnPlane(a, Vector3::Up()));
    // Vector3::Angle has no sign, so the side is taken from a.x here and from a.y for the pitch.
    if (!(a.x > 0.0f)) yaw = -yaw;
    float pitch = Vector3::Angle(Vector3::Forward(), Vector3::ProjectOnPlane(a, Vector3::Right()));
    if (a.y > 0.0f) pitch = -pitch;

    if (moved > 3.0f) {
        Vector2 d = targetPos - oldPos;
        // The quarter turn makes an upward stroke roll 0 and a stroke to the right -90 degrees.
        // Below the 3 pixel threshold the last roll stays, so a resting finger does not make the
        // blade jitter.
        float theta = std::atan2(d.y, d.x) - 1.5707964f;
        if (theta > 3.1415927f) theta -= 6.2831855f;
        if (theta < -3.1415927f) theta += 6.2831855f;
        degree = theta * 57.29578f;
    }
    swordTransform->SetLocalEulerAngles({pitch, yaw, degree});
}

void Player::SetOldPos(Vector3 pos) { SetOldPosRoutine(Ref<Player>(this), pos); }

platform::Task Player::SetOldPosRoutine(Ref<Player> self, Vector3 pos) {
    co_await platform::WaitRealtime(0.3f);
    // The player may be gone after the wait, so the reference is checked again.
    if (Player* p = self.get()) p->oldPos = {pos.x, pos.y};
}

void Player::SetWeapon(int32_t weaponId) {
    swordTransform = transform().Find("swordPlace");
    if (!swordTransform) throw MissingReferenceError("Player '" + name() + "' has no child \"swordPlace\".");
    platform::Transform& place = *swordTransform;
    for (platform::Transform* child : place.children()) platform::Object::Destroy(&child->gameObject());
    swordGo = GameLoader::Instance().LoadWeapon(weaponId);
    swordGo->transform().SetParent(&place, true);
    // The local pose is set after the parent because it is relative to the holder.
    swordGo->transform().SetLocalPosition(Vector3::Zero());
    swordGo->transform().SetLocalRotation(platform::Quaternion::Euler(0.0f, 90.0f, 90.0f));
}

void Player::SetTrail(int32_t trailId) {
    const TrailDataBean* row = TrailDataMgr::instance().GetDataById(trailId);
    if (!row) throw MissingReferenceError("There is no trail with id " + std::to_string(trailId) + ".");
    platform::Transform& weapon = swordGo->transform();
    // Switches off all of the weapon's direct children, so one variant at most is on; if the name
    // is then missing, they stay off.
    for (platform::Transform* child : weapon.children()) child->gameObject().SetActive(false);
    platform::Transform* variant = weapon.Find(row->Name());
    if (!variant)
        throw MissingReferenceError("Weapon '" + weapon.name() + "' has no trail variant \"" + row->Name() + "\".");
    variant->gameObject().SetActive(true);
}
