#include <gtest/gtest.h>

#include <utility>

#include <functional>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log/Debug.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Screen.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

std::vector<std::string>* gTrace = nullptr;

// Writes every hook it receives into the trace as "<name>.<hook>".
class Tracer : public Component {
    PLATFORM_COMPONENT(Tracer)

public:
    std::string label = "t";
    void Note(const char* hook) { if (gTrace) gTrace->push_back(label + "." + hook); }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnStart() override { Note("start"); }
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late"); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnDestroy() override { Note("destroy"); }
};

class Thrower : public Component {
    PLATFORM_COMPONENT(Thrower)

public:
    void OnFrame() override { throw std::runtime_error("boom"); }
};

class Counter : public Component {
    PLATFORM_COMPONENT(Counter)

public:
    int frames = 0;
    void OnFrame() override { ++frames; }
};

// Holds references that Instantiate must re-point into the copy.
class Linker : public Component {
    PLATFORM_COMPONENT(Linker)

public:
    Ref<GameObject> other;
    Ref<Counter> counter;
    std::vector<Ref<Transform>> points;
};

class SceneTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        gTrace = &trace;
    }
    void TearDown() override {
        gTrace = nullptr;
        EngineFixture::TearDown();
    }
    std::vector<std::string> trace;
};

}  // namespace

TEST_F(SceneTest, HooksRunInFrameOrder) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Tracer>();
    EXPECT_EQ(trace, (std::vector<std::string>{"t.create", "t.enable"}));
    trace.clear();
    engine().Frame(0.01f);  // physics waits for the start phase, which comes after it
    EXPECT_EQ(trace, (std::vector<std::string>{"t.start", "t.frame", "t.late"}));
    trace.clear();
    engine().Frame(0.01f);  // the accumulator now holds one fixed step of 0.02
    EXPECT_EQ(trace, (std::vector<std::string>{"t.physics", "t.frame", "t.late"}));
    trace.clear();
    engine().Frame(0.01f);  // half a step: no physics this frame
    EXPECT_EQ(trace, (std::vector<std::string>{"t.frame", "t.late"}));
}

TEST_F(SceneTest, DestroyTakesEffectAtEndOfFrameAndEmptiesRefs) {
    GameObject* go = GameObject::Create("doomed");
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&go->transform());
    Ref<GameObject> ref(go);
    Ref<GameObject> childRef(child);
    auto* tracer = child->AddComponent<Tracer>();
    tracer->label = "c";
    Object::Destroy(go);
    EXPECT_TRUE(ref.alive());
    trace.clear();
    engine().Frame();
    EXPECT_FALSE(ref.alive());
    EXPECT_FALSE(childRef.alive());
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
    // The frame still ran on the child before the destruction at its end.
    EXPECT_EQ(trace, (std::vector<std::string>{"c.start", "c.frame", "c.late", "c.disable", "c.destroy"}));
    EXPECT_THROW(ref->name(), MissingReferenceError);
    try {
        (void)ref->name();
    } catch (const MissingReferenceError& e) {
        EXPECT_NE(std::string(e.what()).find("doomed"), std::string::npos);
    }
}

TEST_F(SceneTest, TimedDestroyUsesScaledTime) {
    Ref<GameObject> ref(GameObject::Create("timed"));
    Object::Destroy(ref, 1.0f);
    Time::SetTimeScale(0.5f);
    engine().RunFor(1.9f);
    EXPECT_TRUE(ref.alive());
    engine().RunFor(0.2f);
    EXPECT_FALSE(ref.alive());
}

TEST_F(SceneTest, DestroyImmediateRunsHooksBeforeReturning) {
    GameObject* go = GameObject::Create("now");
    go->AddComponent<Tracer>();
    Ref<GameObject> ref(go);
    trace.clear();
    Object::DestroyImmediate(go);
    EXPECT_EQ(trace, (std::vector<std::string>{"t.disable", "t.destroy"}));
    EXPECT_FALSE(ref.alive());
}

TEST_F(SceneTest, AThrowingHookIsLoggedAndTheNextHookStillRuns) {
    GameObject::Create("bad")->AddComponent<Thrower>();
    auto* counter = GameObject::Create("good")->AddComponent<Counter>();
    engine().RunFrames(3);
    EXPECT_EQ(counter->frames, 3);
    EXPECT_EQ(Debug::ErrorCount(), 3);
    EXPECT_NE(Debug::CapturedTexts().back().find("boom"), std::string::npos);
}

TEST_F(SceneTest, ActivationDrivesEnableAndDisable) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform().SetParent(&parent->transform());
    parent->SetActive(false);
    child->AddComponent<Tracer>();
    EXPECT_TRUE(trace.empty());  // no hooks while inactive
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"t.create", "t.enable"}));
    trace.clear();
    parent->SetActive(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"t.disable"}));
    EXPECT_EQ(GameObject::Find("c"), nullptr);
    EXPECT_EQ(parent->transform().Find("c"), &child->transform());  // path lookups see inactive ones
    EXPECT_TRUE(GameObject::FindObjectsOfType<Tracer>().empty());
}

TEST_F(SceneTest, InstantiateCopiesTreeAndRepointsInternalRefs) {
    GameObject* tpl = GameObject::CreateAsset("enemy");
    GameObject* hand = GameObject::CreateAsset("hand");
    hand->transform().SetParent(&tpl->transform());
    hand->transform().SetLocalPosition({1, 2, 3});
    auto* counter = hand->AddComponent<Counter>();
    auto* linker = tpl->AddComponent<Linker>();
    linker->other = hand;
    linker->counter = counter;
    GameObject* outside = GameObject::Create("outside");
    linker->points = {Ref<Transform>(&hand->transform()), Ref<Transform>(&outside->transform())};

    GameObject* copy = Instantiate(*tpl);
    EXPECT_EQ(copy->name(), "enemy(Clone)");
    Transform* copyHand = copy->transform().Find("hand");
    ASSERT_NE(copyHand, nullptr);
    EXPECT_EQ(copyHand->gameObject().name(), "hand");
    EXPECT_EQ(copyHand->localPosition(), Vector3(1, 2, 3));
    auto* copyLinker = copy->GetComponent<Linker>();
    EXPECT_EQ(copyLinker->other.get(), &copyHand->gameObject());
    EXPECT_EQ(copyLinker->counter.get(), copyHand->gameObject().GetComponent<Counter>());
    EXPECT_EQ(copyLinker->points[0].get(), copyHand);
    EXPECT_EQ(copyLinker->points[1].get(), &outside->transform());  // outside the tree: unchanged
    // Templates run no hooks; the copy does.
    engine().RunFrames(2);
    EXPECT_EQ(counter->frames, 0);
    EXPECT_EQ(copyHand->gameObject().GetComponent<Counter>()->frames, 2);
    EXPECT_EQ(GameObject::Find("hand"), &copyHand->gameObject());
}

TEST_F(SceneTest, SetParentKeepsWorldPose) {
    GameObject* a = GameObject::Create("a");
    a->transform().SetLocalPosition({10, 0, 0});
    a->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    a->transform().SetLocalScale({2, 2, 2});
    GameObject* b = GameObject::Create("b");
    b->transform().SetPosition({10, 0, 5});
    b->transform().SetParent(&a->transform());
    Vector3 p = b->transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    EXPECT_NEAR(b->transform().localScale().x, 0.5f, 1e-5);
    // Forward of a (yaw 90) is +X, so the point 5 ahead of b in local z maps to world -x... check via
    // the round trip of TransformPoint.
    Vector3 w = a->transform().TransformPoint({0, 0, 1});
    EXPECT_NEAR(w.x, 12, 1e-4);
    b->transform().SetParent(nullptr, false);
    EXPECT_NEAR(b->transform().position().x, b->transform().localPosition().x, 1e-6);
}

TEST_F(SceneTest, SiblingOrderAndSlashPaths) {
    GameObject* root = GameObject::Create("root");
    for (const char* n : {"x", "y", "z"}) GameObject::Create(n)->transform().SetParent(&root->transform());
    root->transform().GetChild(2)->SetSiblingIndex(0);
    EXPECT_EQ(root->transform().GetChild(0)->name(), "z");
    GameObject* deep = GameObject::Create("deep");
    deep->transform().SetParent(root->transform().Find("y"));
    EXPECT_EQ(root->transform().Find("y/deep"), &deep->transform());
    EXPECT_EQ(root->transform().Find("y/none"), nullptr);
}

TEST_F(SceneTest, MainCameraMathMatchesTheScreen) {
    GameObject* camGo = GameObject::Create("cam");
    camGo->SetTag("MainCamera");
    Camera* cam = camGo->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2160);
    Vector3 centre = cam->ScreenToWorldPoint({540, 1080, 2.5f});
    EXPECT_NEAR(centre.z, 2.5f, 1e-5);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5);
    Vector3 top = cam->ScreenToWorldPoint({540, 2160, 1.0f});
    EXPECT_NEAR(top.y, std::tan(30.0f * Mathf::Deg2Rad), 1e-5);  // vertical fov 60
    Vector3 s = cam->WorldToScreenPoint({0.3f, -0.2f, 4});
    Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(back.x, 0.3f, 1e-4);
    EXPECT_NEAR(back.y, -0.2f, 1e-4);
    camGo->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

// The projection a camera keeps follows every change it is worked out from: after each change
// the camera agrees bit for bit with a new camera placed the same way, and so does a copy put
// somewhere else.
TEST_F(SceneTest, ACamerasProjectionFollowsItsPoseFieldOfViewAndTheScreen) {
    GameObject* parent = GameObject::Create("rig");
    GameObject* camGo = GameObject::Create("cam");
    camGo->transform().SetParent(&parent->transform(), false);
    Camera* cam = camGo->AddComponent<Camera>();
    const Vector3 point{0.7f, -0.4f, 6.0f};
    auto fresh = [&] {
        GameObject* other = GameObject::Create("fresh");
        other->transform().SetPosition(camGo->transform().position());
        other->transform().SetRotation(camGo->transform().rotation());
        Camera* c = other->AddComponent<Camera>();
        c->fieldOfView = cam->fieldOfView;
        Vector3 v = c->WorldToViewportPoint(point);
        Object::DestroyImmediate(other);
        return v;
    };
    auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"moved", [&] { camGo->transform().SetLocalPosition({1, 2, -3}); }},
        {"turned", [&] { camGo->transform().SetLocalEulerAngles({5, 20, 0}); }},
        {"parent moved", [&] { parent->transform().SetPosition({0, 0, 2}); }},
        {"parent turned", [&] { parent->transform().SetEulerAngles({0, -15, 0}); }},
        {"field of view", [&] { cam->fieldOfView = 45.0f; }},
        {"screen width", [&] { engine().SetScreenSize(800, 2160); }},
        {"screen height", [&] { engine().SetScreenSize(800, 1200); }},
    };
    Vector3 before = cam->WorldToViewportPoint(point);
    for (const auto& [name, change] : changes) {
        change();
        const Vector3 now = cam->WorldToViewportPoint(point);
        EXPECT_TRUE(same(now, fresh())) << name;
        EXPECT_FALSE(same(now, before)) << name << " changed nothing";
        before = now;
    }
    // A copy moved once works out its own projection.
    GameObject* lone = GameObject::Create("lone");
    Camera* original = lone->AddComponent<Camera>();
    original->WorldToViewportPoint(point);
    GameObject* copy = Instantiate(*lone);
    copy->transform().SetPosition({-4, 0, 0});
    camGo->transform().SetParent(nullptr, false);
    camGo->transform().SetPosition({-4, 0, 0});
    camGo->transform().SetRotation(Quaternion::Identity());
    cam->fieldOfView = 60.0f;
    EXPECT_TRUE(same(copy->GetComponent<Camera>()->WorldToViewportPoint(point), fresh()));
}

TEST_F(SceneTest, ComponentWithOnlyEmptyHooksLeavesTheFrameList) {
    GameObject::Create("plain")->AddComponent<Linker>();
    engine().RunFrames(2);
    auto* c = GameObject::Create("counting")->AddComponent<Counter>();
    engine().RunFrames(2);
    EXPECT_EQ(c->frames, 2);
}

namespace {

// Destroys its own object at once from its disable hook.
class SelfDestroyer : public Component {
    PLATFORM_COMPONENT(SelfDestroyer)

public:
    void OnDisable() override { Object::DestroyImmediate(&gameObject()); }
};

// Its start hook switches another not-yet-started component off and on again.
class Toggler : public Component {
    PLATFORM_COMPONENT(Toggler)

public:
    Ref<Component> other;
    void OnStart() override {
        other->SetEnabled(false);
        other->SetEnabled(true);
    }
};

}  // namespace

TEST_F(SceneTest, AHookOutsideAFrameMayDestroyItsOwnObjectAtOnce) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* go = GameObject::Create("self");
    go->transform().SetParent(&parent->transform());
    go->AddComponent<SelfDestroyer>();
    go->AddComponent<Tracer>();
    GameObject::Create("child")->transform().SetParent(&go->transform());
    Ref<GameObject> ref(go);
    trace.clear();
    parent->SetActive(false);
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(trace, (std::vector<std::string>{"t.disable", "t.destroy"}));
    EXPECT_EQ(parent->transform().childCount(), 0);
}

// A component queued again for its start while the start phase runs starts once, in the next
// start phase, and destroying it before then leaves nothing behind to start.
TEST_F(SceneTest, ComponentQueuedAgainDuringTheStartPhaseStartsOnceLater) {
    GameObject* go = GameObject::Create("pair");
    auto* toggler = go->AddComponent<Toggler>();
    auto* later = go->AddComponent<Tracer>();
    later->label = "later";
    toggler->other = later;
    trace.clear();
    engine().Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"later.disable", "later.enable"}));
    engine().Frame();
    EXPECT_EQ(trace[2], "later.start");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "later.start"), 1);

    GameObject* go2 = GameObject::Create("pair2");
    auto* toggler2 = go2->AddComponent<Toggler>();
    auto* doomed = go2->AddComponent<Tracer>();
    doomed->label = "doomed";
    toggler2->other = doomed;
    engine().Frame();
    Object::DestroyImmediate(doomed);
    trace.clear();
    engine().RunFrames(2);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "doomed.start"), 0);
}

// Many fresh objects destroyed before they start: each leaves the pending list at once.
TEST_F(SceneTest, ComponentsDestroyedBeforeTheirStartNeverStart) {
    std::vector<Tracer*> tracers;
    for (int i = 0; i < 50; ++i) {
        auto* t = GameObject::Create("t")->AddComponent<Tracer>();
        t->label = std::to_string(i);
        tracers.push_back(t);
    }
    for (int i = 0; i < 50; i += 2) Object::DestroyImmediate(&tracers[static_cast<size_t>(i)]->gameObject());
    trace.clear();
    engine().Frame();
    int starts = 0;
    for (const std::string& line : trace) {
        if (line.size() > 6 && line.compare(line.size() - 6, 6, ".start") == 0) {
            ++starts;
            EXPECT_EQ(std::stoi(line) % 2, 1) << line;
        }
    }
    EXPECT_EQ(starts, 25);
}

namespace {

// Counts how many of its kind have been freed, and remembers which came first.
class FreedCounter : public Component {
    PLATFORM_COMPONENT(FreedCounter)

public:
    static inline std::vector<int>* freed = nullptr;
    int number = 0;
    ~FreedCounter() override {
        if (freed) freed->push_back(number);
    }
};

}  // namespace

// A destroyed tree is dead at once (hooks run, refs empty, out of the scene), but its memory is
// freed a slice per frame, in the order the objects died, so no one frame frees a whole course;
// a small tree is freed as soon as the destruction returns.
TEST_F(SceneTest, ABigDestroyedTreeIsFreedOverTheNextFramesOldestFirst) {
    std::vector<int> freed;
    FreedCounter::freed = &freed;
    const size_t slice = Engine::kFreedPerCall;
    const int total = static_cast<int>(2 * slice + slice / 2);
    GameObject* root = GameObject::Create("course");
    root->AddComponent<FreedCounter>()->number = 0;
    for (int i = 1; i < total; ++i) {
        GameObject* go = GameObject::Create("piece");
        go->transform().SetParent(&root->transform());
        go->AddComponent<FreedCounter>()->number = i;
    }
    Ref<GameObject> last(root->transform().GetChild(total - 2)->gameObject());
    GameObject* small = GameObject::Create("small");
    small->AddComponent<FreedCounter>()->number = -1;

    const size_t before = engine().objectCount();
    Object::DestroyImmediate(root);
    EXPECT_FALSE(last.alive());
    EXPECT_EQ(GameObject::Find("piece"), nullptr);
    EXPECT_EQ(engine().objectCount(), before - static_cast<size_t>(total));
    EXPECT_EQ(freed.size(), slice);
    EXPECT_EQ(engine().unfreedObjectCount(), static_cast<size_t>(total) - slice);

    engine().Frame();
    EXPECT_EQ(freed.size(), 2 * slice);
    engine().Frame();
    EXPECT_EQ(freed.size(), static_cast<size_t>(total));
    EXPECT_EQ(engine().unfreedObjectCount(), 0u);
    for (int i = 0; i < total; ++i) EXPECT_EQ(freed[static_cast<size_t>(i)], i) << "not freed in the order they died";

    Object::DestroyImmediate(small);
    EXPECT_EQ(freed.back(), -1) << "a small tree waits to be freed";
    EXPECT_EQ(engine().unfreedObjectCount(), 0u);
    FreedCounter::freed = nullptr;
}

// Copies asked for ahead are made one per frame end, without hooks, and the next Instantiate
// calls take them: each is the copy Instantiate would make then (refs into the tree re-pointed,
// refs out of it kept, hooks run when it enters the scene). Calls past the count copy as usual,
// and a template that is destroyed takes its unused copies with it.
TEST_F(SceneTest, CopiesMadeAheadAreTheCopiesInstantiateTakes) {
    GameObject* tpl = GameObject::CreateAsset("enemy");
    tpl->transform().SetPosition({4, 0, 0});
    GameObject* hand = GameObject::CreateAsset("hand");
    hand->transform().SetParent(&tpl->transform());
    hand->transform().SetLocalPosition({1, 2, 3});
    auto* linker = tpl->AddComponent<Linker>();
    linker->other = hand;
    GameObject* outside = GameObject::Create("outside");
    linker->points = {Ref<Transform>(&hand->transform()), Ref<Transform>(&outside->transform())};
    auto* tracer = hand->AddComponent<Tracer>();
    tracer->label = "hand";

    const size_t start = engine().objectCount();
    GameObject::CopyAhead(*tpl, 2);
    trace.clear();
    engine().Frame();
    EXPECT_EQ(engine().objectCount(), start + 2) << "one copy (two objects) per frame";
    engine().RunFrames(3);
    EXPECT_EQ(engine().objectCount(), start + 4) << "no more than asked for";
    EXPECT_TRUE(trace.empty()) << "a copy made ahead ran hooks";

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        const size_t before = engine().objectCount();
        trace.clear();
        GameObject* copy = Instantiate(*tpl);
        EXPECT_EQ(engine().objectCount(), before + (i < 2 ? 0 : 2)) << "the copy made ahead was not taken";
        EXPECT_EQ(copy->name(), "enemy(Clone)");
        EXPECT_TRUE(copy->isInScene());
        EXPECT_EQ(copy->transform().position(), Vector3(4, 0, 0));
        Transform* copyHand = copy->transform().Find("hand");
        ASSERT_NE(copyHand, nullptr);
        EXPECT_EQ(copyHand->position(), Vector3(5, 2, 3));
        auto* copyLinker = copy->GetComponent<Linker>();
        EXPECT_EQ(copyLinker->other.get(), &copyHand->gameObject());
        EXPECT_EQ(copyLinker->points[0].get(), copyHand);
        EXPECT_EQ(copyLinker->points[1].get(), &outside->transform());
        EXPECT_EQ(trace, (std::vector<std::string>{"hand.create", "hand.enable"}));
    }
    engine().RunFrames(2);
    const size_t settled = engine().objectCount();
    engine().RunFrames(2);
    EXPECT_EQ(engine().objectCount(), settled) << "copies were made past the count asked for";

    GameObject::CopyAhead(*tpl, 1);
    engine().Frame();
    EXPECT_EQ(engine().objectCount(), settled + 2);
    Object::DestroyImmediate(tpl);
    engine().Frame();
    EXPECT_EQ(engine().objectCount(), settled - 2) << "the template and its unused copy stay";
}

namespace {

// Asks, from its frame hook, for one copy of a template made ahead (as a won level does).
class AheadAsker : public Component {
    PLATFORM_COMPONENT(AheadAsker)

public:
    Ref<GameObject> tpl;
    void OnFrame() override {
        if (GameObject* t = tpl.get()) GameObject::CopyAhead(*t, 1);
        SetEnabled(false);
    }
};

}  // namespace

// The frame that asks for a copy ahead is left alone (it is busy with whatever made it ask); the
// copy comes at the next frame's end.
TEST_F(SceneTest, ACopyAheadIsNotMadeInTheFrameThatAskedForIt) {
    GameObject* tpl = GameObject::CreateAsset("piece");
    GameObject::CreateAsset("part")->transform().SetParent(&tpl->transform());
    GameObject::Create("asker")->AddComponent<AheadAsker>()->tpl = tpl;
    const size_t before = engine().objectCount();
    engine().Frame();  // the asker starts and asks
    EXPECT_EQ(engine().objectCount(), before);
    engine().Frame();
    EXPECT_EQ(engine().objectCount(), before + 2);
}
