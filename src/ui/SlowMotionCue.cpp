/*
 * Fades an image in while the time scale is below 1 and out again afterwards, moving level_ in
 * real time.
 */
#include "ui/SlowMotionCue.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

void SlowMotionCue::OnCreate() { image_ = gameObject().GetComponent<platform::Image>(); }

void SlowMotionCue::OnFrame() {
    const float target = platform::Time::timeScale() < 1.0f ? 1.0f : 0.0f;
    const float seconds = target > level_ ? fadeIn : fadeOut;
    // A fade time of 0 gives a full step, reaching the target in one frame without dividing by
    // zero.
    const float step = seconds > 0.0f ? platform::Time::unscaledDeltaTime() / seconds : 1.0f;
    level_ = target > level_ ? std::min(target, level_ + step) : std::max(target, level_ - step);
    if (platform::Image* image = image_.get()) {
        platform::Color c = image->color();
        c.a = strength * level_;
        image->SetColor(c);
    }
}
