/*
 * Tracks a thrown fruit's time on screen and whether it may be cut; the grace period and EndCuts
 * meet in the cutsEnded_ count.
 */
#include "gameplay/Fruit.h"

#include "platform/scene/Camera.h"
#include "platform/time/Time.h"

using platform::Ref;

void Fruit::OnStart() {
    canSlice = false;
    EnableCanSlice();
}

void Fruit::OnFrame() {
    const platform::Camera* camera = platform::Camera::main();
    if (!camera) return;
    platform::Vector3 v = camera->WorldToViewportPoint(transform().position());
    // The depth test matters because a point behind the camera can still land between 0 and 1.
    bool inView = v.z > camera->nearClipPlane && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
    if (inView) seen_ += platform::Time::unscaledDeltaTime();
}

void Fruit::EndCuts() {
    canSlice = false;
    ++cutsEnded_;
}

void Fruit::EnableCanSlice() { EnableCanSliceRoutine(Ref<Fruit>(this), cutsEnded_); }

platform::Task Fruit::EnableCanSliceRoutine(Ref<Fruit> self, uint32_t cutsEnded) {
    co_await platform::WaitRealtime(0.3f);
    Fruit* fruit = self.get();
    // A period begun at count 0 finds 1 after a cut and leaves canSlice false.
    if (fruit && fruit->cutsEnded_ == cutsEnded) fruit->canSlice = true;
}
