#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/SceneIndex.h"
#include "platform/scene/Transform.h"

namespace platform {

/// A node of the scene: name, tag, active flag, one Transform, components in the order added.
///
/// Game objects are owned by the engine. A scene object takes part in the frame; an asset object
/// (a loaded template) never runs hooks and is only copied by Instantiate.
class GameObject : public Object {
public:
    static const char* StaticTypeName() { return "GameObject"; }
    const char* TypeName() const override { return "GameObject"; }

    /// Makes an empty scene object at the origin, active.
    static GameObject* Create(const std::string& name = "GameObject");
    /// Makes an empty asset object (template storage; no hooks, not found by Find).
    static GameObject* CreateAsset(const std::string& name = "GameObject");
    /// Copies `original` with its subtree and components into the scene. The copy's root is
    /// named "<name>(Clone)". With a parent the copy keeps the original's local pose under it;
    /// without one it takes the original's world position and rotation and its local scale.
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    /// Has copies of `original` made ahead of time for its next `count` Instantiate calls, one
    /// copy per frame at the frame's end; those calls then only put a copy in the scene (a call
    /// before its copy is made copies as usual). Asking again replaces the count; copies made and
    /// not taken are kept for later calls. Only for templates that no longer change (loaded
    /// assets, a level seed's pieces): a copy made ahead is the original as it was then.
    static void CopyAhead(const GameObject& original, size_t count);
    /// First active scene object with this name, or null.
    static GameObject* Find(const std::string& name);
    /// First active scene object with this tag, or null.
    static GameObject* FindWithTag(const std::string& tag);
    /// Active scene objects with this tag.
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
    /// Components of type T on active scene objects, in hierarchy order.
    template <typename T>
    static std::vector<T*> FindObjectsOfType();
    /// The first of FindObjectsOfType<T>(), or null.
    template <typename T>
    static T* FindObjectOfType();
    /// The same components as FindObjectsOfType<T>() in no promised order, for callers to whom
    /// order does not matter (it skips the hierarchy sort).
    template <typename T>
    static std::vector<T*> FindObjectsOfTypeAnyOrder();

    ~GameObject() override;

    const std::string& name() const override { return name_; }
    void SetName(const std::string& name);
    const std::string& tag() const { return tag_; }
    void SetTag(const std::string& tag);
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and all its ancestors.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switches the object on or off; enable and disable hooks follow.
    void SetActive(bool active);
    /// True for scene objects, false for templates held as assets.
    bool isInScene() const { return inScene_; }
    /// True once destruction of the object has begun.
    bool isDestroying() const { return destroying_; }
    /// Marks the object (a root) to survive scene loads.
    void SetDontDestroyOnLoad(bool keep = true) { dontDestroyOnLoad_ = keep; }
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }

    /// Adds a component of type T and returns it; hooks run at once on an active scene object.
    /// (Should one of them destroy it at once outside a frame, the pointer is already freed.)
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "T must be a Component");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* typed = owned.get();
        AddComponentInstance(std::move(owned));
        return typed;
    }
    /// Attaches a component made elsewhere (the template loader does this).
    Component* AddComponentInstance(std::unique_ptr<Component> c);
    /// First component of type T, or null.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroying_)
                if (T* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    /// All components of type T on this object.
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->destroying_)
                if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    /// This object's T, else the nearest ancestor's.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    /// T components on this object and its subtree (inactive ones too when asked).
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(*this, includeInactive, out);
        return out;
    }
    /// The first of GetComponentsInChildren<T>(), or null.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    /// Components in the order added (Transform first).
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Scene roots in creation order (for searches and the renderer).
    static std::vector<GameObject*> SceneRoots();

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class SceneIndex;

    explicit GameObject(const std::string& name, bool inScene);
    // A copy of `original` with its subtree and components as an asset named "<name>(Clone)",
    // its refs into the tree re-pointed into the copy; no hooks run.
    static GameObject* CopyAsAsset(const GameObject& original);
    template <typename T>
    static void CollectInChildren(const GameObject& go, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !go.activeInHierarchy_) return;
        for (const auto& c : go.components_)
            if (!c->destroying_)
                if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (Transform* child : go.transform_->children()) CollectInChildren<T>(child->gameObject(), includeInactive, out);
    }
    static void CollectAll(const std::vector<GameObject*>& roots, std::vector<GameObject*>& out, bool activeOnly);
    // The current engine's scene index.
    static SceneIndex& Index();
    /// Components of type T of active scene objects, in hierarchy order when `sorted`.
    template <typename T>
    static std::vector<T*> FindAll(bool sorted);
    void RefreshActive(bool parentActive);
    void Awaken();
    void ActivateComponents();
    void MakeSceneObject();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool inScene_ = true;
    bool destroying_ = false;
    bool dontDestroyOnLoad_ = false;
    bool indexed_ = false;   // in the scene index (an active scene object)
    int32_t tagSlot_ = -1;   // place in the scene index's list for its tag
    Transform* transform_ = nullptr;
    size_t storeIndex_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

template <typename T>
std::vector<T*> GameObject::FindAll(bool sorted) {
    std::vector<Component*> found = Index().OfType(
        typeid(T), [](const Component& c) { return ComponentCast<T>(&c) != nullptr; }, sorted);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) {
        if constexpr (std::is_base_of_v<Component, T>)
            out.push_back(static_cast<T*>(c));  // the index's test has said it is one
        else
            out.push_back(dynamic_cast<T*>(c));
    }
    return out;
}

template <typename T>
std::vector<T*> GameObject::FindObjectsOfType() {
    return FindAll<T>(true);
}

template <typename T>
std::vector<T*> GameObject::FindObjectsOfTypeAnyOrder() {
    return FindAll<T>(false);
}

template <typename T>
T* GameObject::FindObjectOfType() {
    auto all = FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
}

/// Shorthand used throughout the game: copy a template into the scene.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return GameObject::Instantiate(original, parent);
}

}  // namespace platform
