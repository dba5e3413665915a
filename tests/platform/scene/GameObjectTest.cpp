#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// Destroys an object at once (its own unless told) from the hook named in `when`.
class Destroyer : public Component {
    PLATFORM_COMPONENT(Destroyer)

public:
    Destroyer() = default;
    explicit Destroyer(std::string hook) : when(std::move(hook)) {}

    std::string when;
    Ref<GameObject> target;
    void OnCreate() override { Maybe("create"); }
    void OnEnable() override { Maybe("enable"); }
    void OnDisable() override { Maybe("disable"); }
    void OnDestroy() override { Maybe("destroy"); }

private:
    void Maybe(const char* hook) {
        if (when == hook) Object::DestroyImmediate(target ? target.get() : &gameObject());
    }
};

class GameObjectTest : public EngineFixture {};

}  // namespace

// Scene building, activation and immediate destruction call hooks outside a frame; a hook that
// destroys an object there (its own, or the one being destroyed around it) must still return
// into live memory. ASan checks the returns.
TEST_F(GameObjectTest, HooksOutsideAFrameMayDestroyObjectsAtOnce) {
    struct Case {
        std::string name;
        std::function<void(GameObject*)> act;
    };
    const std::vector<Case> cases = {
        {"creation hook", [](GameObject* go) { go->AddComponent<Destroyer>("create"); }},
        {"enable hook from SetActive",
         [](GameObject* go) {
             go->SetActive(false);
             go->AddComponent<Destroyer>()->when = "enable";
             go->SetActive(true);
         }},
        {"disable hook from SetEnabled",
         [](GameObject* go) {
             auto* d = go->AddComponent<Destroyer>();
             d->when = "disable";
             d->SetEnabled(false);
         }},
        {"enable hook from SetParent",
         [](GameObject* go) {
             GameObject* off = GameObject::Create("off");
             off->SetActive(false);
             go->transform().SetParent(&off->transform());
             go->AddComponent<Destroyer>()->when = "enable";
             go->transform().SetParent(nullptr);
         }},
        {"destroy hook of a child destroying its parent",
         [](GameObject* go) {
             GameObject* child = GameObject::Create("child");
             child->transform().SetParent(&go->transform());
             auto* d = child->AddComponent<Destroyer>();
             d->when = "destroy";
             d->target = go;
             Object::DestroyImmediate(child);
         }},
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create("doomed");
        Ref<GameObject> ref(go);
        c.act(go);
        EXPECT_FALSE(ref) << c.name;
    }
}
