/*
 * Holds the scene queries by type and by tag to the answers of a plain recursive walk. A series of
 * steps changes parents, sibling order, tags, activity and components, and after each one the
 * queries are compared with a fresh walk; the steps build on one another, so their order matters.
 * A second test lets a component run the queries from its own hooks and collects the counts in a
 * static list.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// Both the base and its subclasses are added to objects, so a query for Shape has to merge
// components of three classes into one list in hierarchy order.
class Shape : public Component {
    PLATFORM_COMPONENT(Shape)
};

class Round : public Shape {
    PLATFORM_COMPONENT(Round)
};

class Square : public Shape {
    PLATFORM_COMPONENT(Square)
};

// The answers a walk of the whole scene gives: active scene objects in hierarchy order.
void Walk(GameObject& go, std::vector<GameObject*>& out) {
    // Returning here leaves out the whole subtree, since nothing below an inactive object is
    // active in the hierarchy.
    if (!go.activeInHierarchy() || go.isDestroying()) return;
    // An object comes before its children, and children follow in sibling order; the ordered
    // queries are held to this.
    out.push_back(&go);
    for (Transform* child : go.transform().children()) Walk(child->gameObject(), out);
}

std::vector<GameObject*> WalkScene() {
    std::vector<GameObject*> out;
    for (GameObject* root : GameObject::SceneRoots()) Walk(*root, out);
    return out;
}

// Asks each walked object for its own components, so the result does not lean on the scene-wide
// query it is compared with. Several matches on one object stay side by side.
template <typename T>
std::vector<T*> WalkedOfType() {
    std::vector<T*> out;
    for (GameObject* go : WalkScene())
        for (T* c : go->GetComponents<T>()) out.push_back(c);
    return out;
}

std::vector<GameObject*> WalkedWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : WalkScene())
        if (go->CompareTag(tag)) out.push_back(go);
    return out;
}

void ExpectQueriesMatchAWalk(const std::string& step) {
    EXPECT_EQ(GameObject::FindObjectsOfType<Shape>(), WalkedOfType<Shape>()) << step;
    EXPECT_EQ(GameObject::FindObjectsOfType<Round>(), WalkedOfType<Round>()) << step;
    EXPECT_EQ(GameObject::FindObjectsOfType<Square>(), WalkedOfType<Square>()) << step;
    EXPECT_EQ(GameObject::FindObjectsOfType<Transform>(), WalkedOfType<Transform>()) << step;
    // The query in any order finds the same components.
    auto asSet = [](std::vector<Shape*> v) {
        // Sorting both sides by address drops the order but still shows a missing or doubled
        // component.
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(asSet(GameObject::FindObjectsOfTypeAnyOrder<Shape>()), asSet(WalkedOfType<Shape>())) << step;
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("fruit"), WalkedWithTag("fruit")) << step;
    std::vector<GameObject*> fruit = WalkedWithTag("fruit");
    // The single look-up must give the first match in hierarchy order, not just some match, and
    // null when there is none.
    EXPECT_EQ(GameObject::FindWithTag("fruit"), fruit.empty() ? nullptr : fruit.front()) << step;
    EXPECT_EQ(GameObject::FindWithTag("nothing"), nullptr) << step;
}

// Notes what the queries find from its own hooks: its type, then its tag.
class Asker : public Component {
    PLATFORM_COMPONENT(Asker)

public:
    // Kept outside the component, which is freed when destroyed.
    static std::vector<size_t>& seen() {
        static std::vector<size_t> answers;
        return answers;
    }
    void OnCreate() override { Ask(); }
    void OnDisable() override { Ask(); }
    void OnDestroy() override { Ask(); }

private:
    void Ask() {
        // Each hook run adds two numbers, so a creation gives two entries, and a disable followed
        // by a destroy gives four.
        seen().push_back(GameObject::FindObjectsOfType<Asker>().size());
        seen().push_back(GameObject::FindGameObjectsWithTag("fruit").size());
    }
};

class SceneIndexTest : public EngineFixture {};

}  // namespace

// The queries keep lists instead of walking the scene; after every kind of change they must
// still answer what a walk would, in the same order.
TEST_F(SceneIndexTest, QueriesAnswerAsAWalkOfTheSceneAfterEveryChange) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    // Templates carry the same tag and component types as the scene objects, so one that leaked
    // into a query would show up as an extra result.
    GameObject* template_ = GameObject::CreateAsset("template");
    GameObject* hidden = GameObject::CreateAsset("hidden");
    hidden->transform().SetParent(&template_->transform());
    // Switched off here so that the copy made later starts with an inactive child, which a further
    // step then shows.
    hidden->SetActive(false);
    hidden->SetTag("fruit");
    hidden->AddComponent<Round>();
    template_->SetTag("fruit");
    template_->AddComponent<Square>();
    // Filled in by the steps, which capture by reference; a later step sees what an earlier one
    // stored.
    GameObject* copy = nullptr;
    Round* spare = nullptr;

    struct Step {
        std::string name;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"components added", [&] {
             a->AddComponent<Round>();
             b->AddComponent<Square>();
             c->AddComponent<Shape>();
             // c now holds two components that count as Shape. Once this one is destroyed, c must
             // still be found as a Shape but no longer as a Round.
             spare = c->AddComponent<Round>();
         }},
        {"tags set", [&] {
             // Tagged in the opposite order to their creation, so a list in tagging order cannot
             // pass for hierarchy order.
             c->SetTag("fruit");
             a->SetTag("fruit");
         }},
        {"b nested under c", [&] { b->transform().SetParent(&c->transform()); }},
        {"a nested under b", [&] { a->transform().SetParent(&b->transform()); }},
        {"sibling order changed", [&] {
             // The children of c go from b, d to d, b. Since d has no tag or shape, the Transform
             // query is the one that notices.
             GameObject::Create("d")->transform().SetParent(&c->transform());
             b->transform().SetAsLastSibling();
         }},
        {"c deactivated", [&] { c->SetActive(false); }},
        {"a retagged while its ancestor is inactive", [&] { a->SetTag("Untagged"); }},
        {"c activated", [&] { c->SetActive(true); }},
        {"a retagged", [&] { a->SetTag("fruit"); }},
        {"a component destroyed", [&] { Object::DestroyImmediate(spare); }},
        {"a component disabled (still found)", [&] { b->GetComponent<Square>()->SetEnabled(false); }},
        {"template copied with an inactive child", [&] { copy = Instantiate(*template_, &c->transform()); }},
        {"the copy's child shown", [&] { copy->transform().GetChild(0)->gameObject().SetActive(true); }},
        {"b destroyed at the end of a frame", [&] {
             // Destroy takes effect during the frame, so one is run before comparing.
             Object::Destroy(b);
             engine().Frame();
         }},
        {"c destroyed at once", [&] { Object::DestroyImmediate(c); }},
    };
    // Covers the state where just the templates have shapes and tags.
    ExpectQueriesMatchAWalk("start");
    for (const Step& s : steps) {
        s.act();
        ExpectQueriesMatchAWalk(s.name);
    }
    // By now the objects with shapes, the copy included, were under c and went with it, so what is
    // left belongs to the templates.
    EXPECT_TRUE(GameObject::FindObjectsOfType<Shape>().empty()) << "templates are never found";
}

// A hook that asks while its object is being switched off or destroyed no longer finds it.
TEST_F(SceneIndexTest, AnObjectLeavingTheSceneIsGoneFromQueriesInItsOwnHooks) {
    GameObject* go = GameObject::Create("asker");
    go->SetTag("fruit");
    // The list is static and keeps earlier entries, so it is cleared before each part that is
    // checked.
    Asker::seen().clear();
    go->AddComponent<Asker>();
    EXPECT_EQ(Asker::seen(), (std::vector<size_t>{1, 1})) << "found from its own creation hook";
    Asker::seen().clear();
    go->SetActive(false);
    EXPECT_EQ(Asker::seen(), (std::vector<size_t>{0, 0})) << "deactivated before its disable hook";
    go->SetActive(true);
    Asker::seen().clear();
    Object::DestroyImmediate(go);
    EXPECT_EQ(Asker::seen(), (std::vector<size_t>{0, 0, 0, 0})) << "gone before its disable and destroy hooks";
}
