#pragma once

#include <cstdint>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class Component;
class GameObject;

/// The engine's lists behind the scene queries: the components of active scene objects grouped
/// by their dynamic type, and active scene objects grouped by tag. Objects enter when they become
/// active scene objects and leave when they are deactivated or destroyed; components enter and
/// leave with their object, or when they are added or destroyed. So a query costs what it finds,
/// plus one look at each component type ever seen, not a walk of the scene.
///
/// Answers come in hierarchy order (a pre-order walk of the scene roots in order), as a walk
/// would give them.
class SceneIndex {
public:
    /// Whether a component is of the asked type (a dynamic_cast made by the caller's template).
    using TypeTest = bool (*)(const Component&);

    /// An index over the engine's scene roots (read to put answers in hierarchy order).
    explicit SceneIndex(const std::vector<GameObject*>& roots) : roots_(roots) {}
    SceneIndex(const SceneIndex&) = delete;
    SceneIndex& operator=(const SceneIndex&) = delete;

    /// Puts the object with its components in, or takes them out, as its state now asks: in
    /// when it is an active scene object not being destroyed.
    void Sync(GameObject& go);
    /// A component was added to an object (indexed with it when the object is).
    void Added(Component& c);
    /// A component is being destroyed.
    void Removed(Component& c);
    /// The object's tag is about to become `tag`.
    void Retag(GameObject& go, const std::string& tag);
    /// Forgets everything (the engine is shutting down).
    void Clear();

    /// Indexed components passing `test`; `type` keys the cache of which component types pass.
    /// Unsorted, they come grouped by dynamic type, in no promised order, without the sort.
    std::vector<Component*> OfType(std::type_index type, TypeTest test, bool sorted = true) const;
    /// Indexed objects with this tag.
    std::vector<GameObject*> WithTag(const std::string& tag) const;
    /// The first of WithTag(tag), or null.
    GameObject* FirstWithTag(const std::string& tag) const;

private:
    void Insert(Component& c);
    void Erase(Component& c);
    void SortByHierarchy(std::vector<Component*>& found) const;
    void SortByHierarchy(std::vector<GameObject*>& found) const;
    void PathOf(const GameObject& go, std::vector<int32_t>& path) const;

    // Type keys hash by where their name is stored instead of by the name's text: one type has one
    // record in a program, and should it ever have two, each would only key a list of its own.
    struct TypeHash {
        size_t operator()(const std::type_index& t) const;
    };

    const std::vector<GameObject*>& roots_;
    std::unordered_map<std::type_index, int32_t, TypeHash> bucketOf_;
    std::vector<std::vector<Component*>> buckets_;
    // Per asked type: the buckets whose components pass (in bucket order), the buckets not yet
    // answered because they were empty when asked, and how many buckets have been looked at.
    struct TypeQuery {
        std::vector<uint32_t> passing;
        std::vector<uint32_t> unknown;
        size_t seen = 0;
    };
    mutable std::unordered_map<std::type_index, TypeQuery, TypeHash> queries_;
    std::unordered_map<std::string, std::vector<GameObject*>> tagged_;
};

}  // namespace platform
