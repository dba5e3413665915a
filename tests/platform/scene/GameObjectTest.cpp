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

// A small class tree for the component look-ups: final classes are told by their type record,
// the others by a cast.
class Shape : public Component {
    PLATFORM_COMPONENT(Shape)
};
class Round final : public Shape {
    PLATFORM_COMPONENT(Round)
};
class Square final : public Shape {
    PLATFORM_COMPONENT(Square)
};
class Label final : public Component {
    PLATFORM_COMPONENT(Label)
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

// Each look-up answers what a cast would: a final class matches only itself, a base class every
// class below it, and a component being destroyed is passed over.
TEST_F(GameObjectTest, ComponentLookupsMatchExactlyTheComponentsOfTheAskedClass) {
    GameObject* go = GameObject::Create("holder");
    auto* label = go->AddComponent<Label>();
    auto* square = go->AddComponent<Square>();
    auto* round = go->AddComponent<Round>();
    auto* child = GameObject::Create("child");
    child->transform().SetParent(&go->transform());
    auto* childRound = child->AddComponent<Round>();

    EXPECT_EQ(go->GetComponent<Round>(), round);
    EXPECT_EQ(go->GetComponent<Square>(), square);
    EXPECT_EQ(go->GetComponent<Label>(), label);
    EXPECT_EQ(go->GetComponent<Shape>(), square);  // the first Shape added
    EXPECT_EQ(go->GetComponent<Transform>(), &go->transform());
    EXPECT_EQ(child->GetComponent<Square>(), nullptr);
    EXPECT_EQ(child->GetComponentInParent<Square>(), square);
    EXPECT_EQ(go->GetComponents<Shape>(), (std::vector<Shape*>{square, round}));
    EXPECT_EQ(go->GetComponentsInChildren<Round>(), (std::vector<Round*>{round, childRound}));
    EXPECT_EQ(GameObject::FindObjectsOfType<Round>(), (std::vector<Round*>{round, childRound}));
    EXPECT_EQ(GameObject::FindObjectsOfType<Shape>(), (std::vector<Shape*>{square, round, childRound}));

    const Component* asComponent = label;
    EXPECT_EQ(ComponentCast<Label>(asComponent), label);
    EXPECT_EQ(ComponentCast<Round>(asComponent), nullptr);
    EXPECT_EQ(ComponentCast<Shape>(asComponent), nullptr);

    Object::DestroyImmediate(square);
    EXPECT_EQ(go->GetComponent<Square>(), nullptr);
    EXPECT_EQ(go->GetComponent<Shape>(), round);
}
