/*
 * Builds, copies, activates and searches the object tree. A copy is made as an asset in two
 * passes, nodes first and components second, and then its Refs are re-pointed; Instantiate places
 * it, marks it as part of the scene and only then lets hooks run. activeInHierarchy_ caches an
 * object's own flag combined with its ancestors', and RefreshActive pushes changes down the tree.
 * A component's created_ and live_ flags change before the matching hook is called, so activation
 * reached again from inside a hook does not repeat it.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/EngineInternals.h"
#include "platform/scene/Guard.h"

namespace platform {

namespace {

// Collects every Ref copied while a tree is cloned, to re-point them into the copy.
class CloneRecorder : public detail::RefFixups {
public:
    void Record(detail::RefBase* ref) override { refs.push_back(ref); }
    // These are addresses, so a recorded Ref must stay where it is until CopyAsAsset has
    // re-pointed it.
    std::vector<detail::RefBase*> refs;
};

// Puts the earlier recorder back on exit, also when a clone throws, so a nested copy does not cut
// off the outer one.
struct CloneScope {
    explicit CloneScope(CloneRecorder* r) : previous(detail::ActiveRefFixups()) { detail::ActiveRefFixups() = r; }
    ~CloneScope() { detail::ActiveRefFixups() = previous; }
    detail::RefFixups* previous;
};

// Each original object paired with its copy, looked up by the original once the tree is sorted.
using CopyMap = std::vector<std::pair<const Object*, Object*>>;

// std::less orders pointers to unrelated objects consistently, which the built-in < does not
// promise.
bool ByOriginal(const CopyMap::value_type& a, const CopyMap::value_type& b) { return std::less<const Object*>()(a.first, b.first); }

// Copies the nodes in pre-order and only queues the components, so the whole tree exists before
// the first component is cloned. Jobs of one object end up next to each other, which CopyAsAsset
// relies on when reserving.
GameObject* CopyTree(const GameObject& src, Transform* parent, CopyMap& map,
                     std::vector<std::pair<const Component*, GameObject*>>& componentJobs) {
    GameObject* copy = GameObject::CreateAsset(src.name());
    copy->SetTag(src.tag());
    copy->SetLayer(src.layer());
    Transform& t = copy->transform();
    t.SetLocalPosition(src.transform().localPosition());
    t.SetLocalRotation(src.transform().localRotation());
    t.SetLocalScale(src.transform().localScale());
    if (parent) t.SetParent(parent, false);
    if (!src.activeSelf()) copy->SetActive(false);
    map.emplace_back(&src, copy);
    map.emplace_back(&src.transform(), &t);
    for (const auto& c : src.components()) {
        // CreateAsset has already given the copy its Transform, and AddComponentInstance would
        // throw on a second one.
        if (c.get() != &src.transform()) componentJobs.push_back({c.get(), copy});
    }
    for (Transform* child : src.transform().children()) CopyTree(child->gameObject(), &t, map, componentJobs);
    return copy;
}

// The copy of `original`, or null when it is not in the copied tree.
Object* CopyOf(const CopyMap& sorted, const Object* original) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), CopyMap::value_type(original, nullptr), ByOriginal);
    return it != sorted.end() && it->first == original ? it->second : nullptr;
}

}  // namespace

GameObject::GameObject(const std::string& name, bool inScene) : name_(name), inScene_(inScene) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    // Added directly because AddComponentInstance refuses a Transform; this also makes it the
    // first component.
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name) { return EngineInternals::NewObject(Engine::Current(), name, true); }

GameObject* GameObject::CreateAsset(const std::string& name) { return EngineInternals::NewObject(Engine::Current(), name, false); }

void GameObject::SetName(const std::string& name) { name_ = name; }

void GameObject::SetTag(const std::string& tag) {
    // Runs while tag_ still holds the old tag, so both the old and the new one are at hand.
    if (indexed_) Index().Retag(*this, tag);
    tag_ = tag;
}

SceneIndex& GameObject::Index() { return EngineInternals::Index(Engine::Current()); }

GameObject* GameObject::CopyAsAsset(const GameObject& original) {
    EngineInternals::OptionalHookScope hooks;
    // Plain vectors, not node maps: a course piece copies hundreds of objects, and an allocation
    // per entry showed up as a good part of a level change.
    CopyMap map;
    std::vector<std::pair<const Component*, GameObject*>> jobs;
    GameObject* root = CopyTree(original, nullptr, map, jobs);
    CloneRecorder recorder;
    {
        CloneScope scope(&recorder);
        for (size_t i = 0; i < jobs.size(); ++i) {
            auto [src, dst] = jobs[i];
            // The first job of an object: room for all its components at once.
            if (i == 0 || jobs[i - 1].second != dst) dst->components_.reserve(src->gameObject().components_.size());
            std::unique_ptr<Component> c = src->CloneComponent();
            map.emplace_back(src, c.get());
            dst->AddComponentInstance(std::move(c));
        }
    }
    std::sort(map.begin(), map.end(), ByOriginal);
    for (detail::RefBase* ref : recorder.refs) {
        // A Ref into the tree moves to the copied target; one that points outside, or whose target
        // is gone, keeps what it had. A turret's Ref to its own barrel ends at the copied barrel,
        // while its Ref to the player still means the same player.
        Object* target = ref->control() ? ref->control()->object : nullptr;
        if (Object* copy = target ? CopyOf(map, target) : nullptr) ref->SetControl(copy->control());
    }
    root->name_ = original.name() + "(Clone)";
    return root;
}

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent) {
    EngineInternals::OptionalHookScope hooks;
    GameObject* root = EngineInternals::TakeCopyMadeAhead(Engine::Current(), original);
    if (!root) root = CopyAsAsset(original);
    // Without a parent, local pose equals world pose, so the original's world values go into the
    // local fields; the scale stays as copied.
    if (!parent) {
        root->transform_->SetLocalPosition(original.transform().position());
        root->transform_->SetLocalRotation(original.transform().rotation());
    }
    root->MakeSceneObject();
    if (parent) {
        root->transform_->SetParent(parent, false);
    } else {
        EngineInternals::AddRoot(Engine::Current(), root);
    }
    EngineInternals::HookScope scope(Engine::Current());
    root->RefreshActive(parent ? parent->gameObject().activeInHierarchy() : true);
    // RefreshActive returns at once when the flag is already right, as for an active template
    // under an active parent, so Awaken is needed to run the hooks. If RefreshActive did run them,
    // created_ and live_ stop a second round.
    root->Awaken();
    return root;
}

// Marks inactive descendants too, so that a later activation can run their hooks.
void GameObject::MakeSceneObject() {
    inScene_ = true;
    Index().Sync(*this);
    for (Transform* c : transform_->children()) c->gameObject().MakeSceneObject();
}

void GameObject::ActivateComponents() {
    Engine& engine = Engine::Current();
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroying_) continue;
        // A disabled component gets OnCreate too, and an OnCreate that throws is not tried again,
        // because the flag is already set.
        if (!c->created_) {
            c->created_ = true;
            RunGuarded([c] { c->OnCreate(); });
        }
        // Tested anew because OnCreate may have disabled or destroyed the component, switched the
        // object off, or led to a nested activation that already made it live.
        if (c->enabled_ && !c->live_ && !c->destroying_ && activeInHierarchy_) {
            c->live_ = true;
            EngineInternals::OnComponentLive(engine, *c);
            RunGuarded([c] { c->OnEnable(); });
        }
    }
}

void GameObject::Awaken() {
    if (!inScene_ || !activeInHierarchy_ || destroying_) return;
    ActivateComponents();
    // A copy of the list, since hooks may add, remove or reparent children during the walk.
    std::vector<Transform*> kids = transform_->children();
    for (Transform* child : kids) child->gameObject().Awaken();
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = activeSelf_ && parentActive;
    // Nothing below changes if this flag does not. For a child switched off itself, turning its
    // parent on gives false && true = false, the value it already had, so its whole subtree is
    // skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    transform_->NoteLayoutChangeIfWatched();
    if (inScene_ && !destroying_) {
        Index().Sync(*this);
        if (now) {
            ActivateComponents();
        } else {
            Engine& engine = Engine::Current();
            for (size_t i = 0; i < components_.size(); ++i) {
                Component* c = components_[i].get();
                if (!c->live_) continue;
                c->live_ = false;
                EngineInternals::OnComponentDead(engine, *c);
                RunGuarded([c] { c->OnDisable(); });
            }
        }
    }
    std::vector<Transform*> kids = transform_->children();
    for (Transform* child : kids) child->gameObject().RefreshActive(now);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    EngineInternals::OptionalHookScope hooks;
    activeSelf_ = active;
    EngineInternals::HookScope scope(Engine::Current());
    Transform* p = transform_->parent();
    // A root counts as having an active parent. Under an inactive parent the result stays false,
    // so only activeSelf_ changes and no hook runs.
    RefreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> c) {
    // Thrown before anything is stored: the object is unchanged and the rejected component is
    // freed with c.
    if (ComponentCast<Transform>(c.get())) throw std::logic_error("A game object has exactly one Transform: " + name_);
    EngineInternals::OptionalHookScope hooks;
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    if (indexed_) Index().Added(*raw);
    // On an asset or an inactive object the hooks wait for ActivateComponents.
    if (inScene_ && activeInHierarchy_ && !destroying_) {
        EngineInternals::HookScope scope(Engine::Current());
        raw->created_ = true;
        RunGuarded([raw] { raw->OnCreate(); });
        if (raw->enabled_ && !raw->live_ && !raw->destroying_ && activeInHierarchy_) {
            raw->live_ = true;
            EngineInternals::OnComponentLive(Engine::Current(), *raw);
            RunGuarded([raw] { raw->OnEnable(); });
        }
    }
    return raw;
}

std::vector<GameObject*> GameObject::SceneRoots() { return EngineInternals::SceneRoots(Engine::Current()); }

void GameObject::CollectAll(const std::vector<GameObject*>& roots, std::vector<GameObject*>& out, bool activeOnly) {
    for (GameObject* go : roots) {
        if (go->destroying_ || (activeOnly && !go->activeInHierarchy_)) continue;
        out.push_back(go);
        std::vector<GameObject*> kids;
        for (Transform* t : go->transform_->children()) kids.push_back(&t->gameObject());
        CollectAll(kids, out, activeOnly);
    }
}

void GameObject::CopyAhead(const GameObject& original, size_t count) {
    EngineInternals::CopyAhead(Engine::Current(), original, count);
}

namespace {

// The first active object named `name` in a pre-order walk of `go`'s tree (CollectAll's order).
GameObject* FindActiveNamed(GameObject& go, const std::string& name) {
    // An object below an inactive one is inactive as well, so the whole branch can be passed over.
    if (go.isDestroying() || !go.activeInHierarchy()) return nullptr;
    if (go.name() == name) return &go;
    for (Transform* child : go.transform().children())
        if (GameObject* found = FindActiveNamed(child->gameObject(), name)) return found;
    return nullptr;
}

}  // namespace

GameObject* GameObject::Find(const std::string& name) {
    // A walk that stops at the first match, without first listing the whole scene.
    for (GameObject* root : EngineInternals::SceneRoots(Engine::Current()))
        if (GameObject* found = FindActiveNamed(*root, name)) return found;
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) { return Index().FirstWithTag(tag); }

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) { return Index().WithTag(tag); }

}  // namespace platform
