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
    Vector3 d{0.0f, 0.0f, (transform().position() - end.position()).z};
    Move = end.TransformPoint(d / 1.5f) + offset;
}

void BezierMove::Bezier_Creat() {
    line.clear();
    Vector3 p0 = transform().position();
    Vector3 p2 = End->position();
    for (int k = 0; k < kSamples; ++k) {
        float t = static_cast<float>((k + 1) * 0.01);
        line.push_back(BezierTool::BezierMath2(p0, Move, p2, t));
    }
}

void BezierMove::Bezier_Move() {
    if (!IsFind) return;
    ++i;
    if (i >= static_cast<int32_t>(line.size())) {
        IsFind = false;
        i = static_cast<int32_t>(line.size()) - 1;
    }
    platform::Tweens::Move(transform(), line[static_cast<size_t>(i)], speed).SetEase(platform::Ease::Linear);
}
