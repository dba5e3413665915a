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

void FruitBreaker::OnTriggerEnter(platform::Collider& other) {
    GameObject& fruit = other.gameObject();
    // A whole fruit ends the run whether or not it still carries its tag: slow motion takes the
    // tag off a fruit it held for its whole second, and that fruit is still whole.
    FruitSliceable* sliceable = fruit.GetComponent<FruitSliceable>();
    if (!sliceable) {
        if (fruit.CompareTag("fruit")) throw MissingReferenceError("Fruit '" + fruit.name() + "' has no FruitSliceable.");
        return;
    }
    if (sliceable->fruitType != FruitType::full) return;

    PlayEvent event{PlayEvent::Kind::breach};
    const Fruit* thrown = fruit.GetComponent<Fruit>();
    event.seenSeconds = thrown ? thrown->seenSeconds() : 0.0f;
    PlayRecord::Report(event);
    platform::Transform& camera = platform::Camera::RequireMain().transform();
    platform::Tweens::Kill(camera, true);
    platform::Tweens::ShakePosition(camera, 0.3f, 1.0f, 10.0f, 90.0f, false, true);
    platform::Object::Destroy(&fruit);
    EventCenter::Broadcast(EventType::lose);
}
