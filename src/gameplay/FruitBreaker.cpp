#include "gameplay/FruitBreaker.h"

#include "core/EventCenter.h"
#include "gameplay/Fruit.h"
#include "gameplay/FruitSliceable.h"
#include "gameplay/PlayRecord.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/tween/Tweens.h"

using platform::GameObject;
using platform::MissingReferenceError;

namespace {

float SeenSeconds(const GameObject& fruit) {
    const Fruit* thrown = fruit.GetComponent<Fruit>();
    return thrown ? thrown->seenSeconds() : 0.0f;
}

}  // namespace

void FruitBreaker::OnTriggerEnter(platform::Collider& other) {
    GameObject& fruit = other.gameObject();
    if (!fruit.CompareTag("fruit")) {
        const FruitSliceable* whole = fruit.GetComponent<FruitSliceable>();
        if (whole && whole->fruitType == FruitType::full && fruit.GetComponent<Fruit>()) {
            PlayEvent event{PlayEvent::Kind::pass};
            event.seenSeconds = SeenSeconds(fruit);
            PlayRecord::Report(event);
        }
        return;
    }
    FruitSliceable* sliceable = fruit.GetComponent<FruitSliceable>();
    if (!sliceable) throw MissingReferenceError("Fruit '" + fruit.name() + "' has no FruitSliceable.");
    if (sliceable->fruitType != FruitType::full) return;

    PlayEvent event{PlayEvent::Kind::breach};
    event.seenSeconds = SeenSeconds(fruit);
    PlayRecord::Report(event);
    platform::Transform& camera = platform::Camera::RequireMain().transform();
    platform::Tweens::Kill(camera, true);
    platform::Tweens::ShakePosition(camera, 0.3f, 1.0f, 10.0f, 90.0f, false, true);
    platform::Object::Destroy(&fruit);
    EventCenter::Broadcast(EventType::lose);
}
