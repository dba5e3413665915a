/*
 * Runs the course as a chain of tweens: Cross starts one hop, its completion callback advances the
 * index and calls Cross again, and the chain ends once the index passes the last point. OnFrame
 * turns the object separately, toward the target Cross leaves for it.
 */
#include "level/LevelPathAnimate.h"

#include "platform/math/Quaternion.h"
#include "platform/tween/Tweens.h"

using platform::Ref;
using platform::Transform;
using platform::Tweens;
using platform::Vector3;

namespace {
// Travel height above each path point, and the fixed turn fraction per frame (frame-rate bound).
constexpr Vector3 kLift{0.0f, 1.3f, 0.0f};
constexpr float kTurn = 0.005f;
}  // namespace

void LevelPathAnimate::SetPoints(std::vector<Ref<Transform>> p) {
    points = std::move(p);
    hasPoints_ = true;
}

void LevelPathAnimate::StartAnimate() {
    index = 0;
    if (hasPoints_) Cross();
}

void LevelPathAnimate::Cross() {
    // The cast to signed comes before the subtraction, so an empty list gives -1 and returns at
    // index 0.
    if (index > static_cast<int32_t>(points.size()) - 1) return;
    Transform& p = *points[static_cast<size_t>(index)];
    Vector3 target = p.position() + kLift;
    Ref<LevelPathAnimate> self(this);
    auto done = [self] {
        if (LevelPathAnimate* me = self.get()) me->OnHopDone();
    };
    if (actionType == ActionType::move) {
        Tweens::Move(transform(), target, 3.0f).SetSpeedBased().SetEase(platform::Ease::Linear).OnComplete(done);
    } else {
        Tweens::Jump(transform(), target, 1.0f, 1, 1.8f).SetEase(platform::Ease::Linear).OnComplete(done);
    }
    // Read after the tween has started, so a point's tag picks how the hop leaving it travels, not
    // the one arriving. Any other tag keeps the current action.
    if (p.tag() == "path_move") {
        actionType = ActionType::move;
    } else if (p.tag() == "path_jump") {
        actionType = ActionType::jump;
    }
    // The last point looks at itself: with 4 points, index 1 looks at point 2 and index 3 at point
    // 3.
    size_t last = points.size() - 1;
    size_t next = static_cast<size_t>(index) < last ? static_cast<size_t>(index) + 1 : last;
    lookTarget = points[next]->position() + kLift;
}

void LevelPathAnimate::OnHopDone() {
    ++index;
    Cross();
}

void LevelPathAnimate::OnFrame() {
    if (lookTarget == Vector3::Zero()) return;
    Transform& t = transform();
    platform::Quaternion look = platform::Quaternion::LookRotation(lookTarget - t.position(), Vector3::Up());
    t.SetRotation(platform::Quaternion::Lerp(t.rotation(), look, kTurn));
}
