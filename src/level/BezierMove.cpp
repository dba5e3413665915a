/*
 * Every frame takes a new curve from the present position, and once `speed` seconds have passed
 * starts a tween to the next sample on it. The control point is updated last, so a step bends by
 * the one from the frame before.
 */
#include "level/BezierMove.h"

#include "level/BezierTool.h"
#include "platform/random/Random.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"

using platform::Vector3;

namespace {
constexpr int kSamples = 99;
}  // namespace

void BezierMove::OnStart() {
    float x = platform::Random::Range(-0.5f, 0.5f);
    float y = platform::Random::Range(-0.68f, 0.68f);
    offset = {x, y, 0.0f};
    line.reserve(kSamples);
}

void BezierMove::OnFrame() {
    // The target is gone (its level was rebuilt): nothing left to fly to.
    if (!End) return;
    time += platform::Time::deltaTime();
    Bezier_Creat();
    if (time >= speed) {
        time = 0.0f;
        Bezier_Move();
    }
    platform::Transform& end = *End;
    // Keeps just the distance along z; 9 units away puts the control point 6 units from an
    // unrotated, unscaled target, before the offset.
    Vector3 d{0.0f, 0.0f, (transform().position() - end.position()).z};
    Move = end.TransformPoint(d / 1.5f) + offset;
}

// The curve from where the object is now, through the control point, to the target.
void BezierMove::Bezier_Creat() {
    from_ = transform().position();
    through_ = Move;
    to_ = End->position();
    sampled_ = true;
    lineFilled_ = false;
}

Vector3 BezierMove::Sample(int32_t k) const {
    // Index 0 gives t = 0.01 and index 98 gives 0.99.
    float t = static_cast<float>((k + 1) * 0.01);
    return BezierTool::BezierMath2(from_, through_, to_, t);
}

const std::vector<Vector3>& BezierMove::samples() const {
    // Filled on the first request after a new curve; before any curve the list is empty.
    if (sampled_ && !lineFilled_) {
        line.clear();
        for (int k = 0; k < kSamples; ++k) line.push_back(Sample(k));
        lineFilled_ = true;
    }
    return line;
}

void BezierMove::Bezier_Move() {
    if (!IsFind) return;
    ++i;
    if (i >= kSamples) {
        IsFind = false;
        // The last step still runs, at t = 0.99, and stepping then ends.
        i = kSamples - 1;
    }
    platform::Tweens::Move(transform(), Sample(i), speed).SetEase(platform::Ease::Linear);
}
