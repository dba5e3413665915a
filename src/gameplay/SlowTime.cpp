#include "gameplay/SlowTime.h"

#include <algorithm>

#include "core/GM.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

using platform::Collider;
using platform::Ref;
using platform::Time;

namespace {

constexpr float kSlowScale = 0.1f;
constexpr float kFixedStep = 0.02f;  // the physics step at time scale 1

}  // namespace

void SlowTime::RemoveFirst(std::vector<Ref<Collider>>& list, const Collider* c) {
    auto it = std::find_if(list.begin(), list.end(), [c](const Ref<Collider>& r) { return r.get() == c; });
    if (it != list.end()) list.erase(it);
}

void SlowTime::OnTriggerEnter(Collider& other) {
    if (other.gameObject().CompareTag("fruit")) fruitList.emplace_back(&other);
}

void SlowTime::OnTriggerExit(Collider& other) {
    if (other.gameObject().CompareTag("fruit")) RemoveFirst(fruitList, &other);
}

void SlowTime::OnFrame() {
    for (const Ref<Collider>& c : fruitList) {
        const Collider* collider = c.get();
        if (!collider || !collider->gameObject().activeSelf()) removeCollider.push_back(c);
    }
    for (const Ref<Collider>& c : removeCollider) RemoveFirst(fruitList, c.get());
    removeCollider.clear();

    if (!fruitList.empty() && slowTime < maxSlowTime) {
        // The low whoosh of time slowing, once per stretch.
        if (Time::timeScale() >= 1.0f && GM::Exists()) GM::Instance().PlayEffect("slow", 0.7f);
        Time::SetTimeScale(kSlowScale);
        Time::SetFixedDeltaTime(Time::timeScale() * kFixedStep);
        // The frame's delta was measured at the scale in force when it began, so the first
        // frame of a stretch counts ten times its real length.
        slowTime += Time::deltaTime() / Time::timeScale();
    } else {
        Time::SetTimeScale(1.0f);
        Time::SetFixedDeltaTime(Time::timeScale() * kFixedStep);
        slowTime = 0.0f;
        for (const Ref<Collider>& c : fruitList) c->gameObject().SetTag("Untagged");
        fruitList.clear();
    }
}
