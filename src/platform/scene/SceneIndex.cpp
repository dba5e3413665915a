/*
 * Keeps active scene objects in a list per tag and their components in a bucket per dynamic type.
 * Sync, Added, Removed and Retag keep the lists current, and the query methods read them. A listed
 * item stores its own slot, so it is removed without a search, but removal scrambles the list;
 * ordered answers are therefore sorted afterwards by paths of sibling indices. Bucket numbers stay
 * fixed until Clear, so queries_ can remember which buckets pass a type test.
 */
#include "platform/scene/SceneIndex.h"

#include <algorithm>
#include <utility>

#include "platform/scene/GameObject.h"

namespace platform {

size_t SceneIndex::TypeHash::operator()(const std::type_index& t) const {
    return std::hash<const void*>{}(t.name());
}

namespace {

// Moves the last item into the gap and corrects its slot: removing slot 0 of [A, B, C] leaves [C,
// B] with C at slot 0. The removed item's own slot is left to the caller.
template <typename T>
void SwapErase(std::vector<T*>& list, int32_t slot, int32_t T::*slotMember) {
    size_t at = static_cast<size_t>(slot);
    if (at + 1 != list.size()) {
        list[at] = list.back();
        list[at]->*slotMember = slot;
    }
    list.pop_back();
}

template <typename T>
void SortByKeys(std::vector<T*>& found, std::vector<std::pair<std::vector<int32_t>, T*>>& keyed) {
    // Keys compare number by number and a prefix sorts first, so a parent {0} precedes its child
    // {0, 2}, which precedes the next root {1}.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < found.size(); ++i) found[i] = keyed[i].second;
}

}  // namespace

void SceneIndex::Sync(GameObject& go) {
    bool want = go.inScene_ && go.activeInHierarchy_ && !go.destroying_;
    // Stops a repeated call from listing an object twice or removing one that is not listed.
    if (want == go.indexed_) return;
    go.indexed_ = want;
    if (want) {
        auto& list = tagged_[go.tag_];
        go.tagSlot_ = static_cast<int32_t>(list.size());
        list.push_back(&go);
        for (const auto& c : go.components_)
            if (!c->destroying_) Insert(*c);
    } else {
        auto it = tagged_.find(go.tag_);
        SwapErase(it->second, go.tagSlot_, &GameObject::tagSlot_);
        go.tagSlot_ = -1;
        for (const auto& c : go.components_) Erase(*c);
    }
}

void SceneIndex::Added(Component& c) {
    if (c.gameObject_->indexed_ && !c.destroying_) Insert(c);
}

void SceneIndex::Removed(Component& c) { Erase(c); }

// Must run while tag_ still holds the old tag, which finds the list to leave. tag_ is not written
// here; the caller has to set it, or a later Sync would look in the wrong list.
void SceneIndex::Retag(GameObject& go, const std::string& tag) {
    if (!go.indexed_ || go.tag_ == tag) return;
    SwapErase(tagged_.find(go.tag_)->second, go.tagSlot_, &GameObject::tagSlot_);
    auto& list = tagged_[tag];
    go.tagSlot_ = static_cast<int32_t>(list.size());
    list.push_back(&go);
}

void SceneIndex::Clear() {
    bucketOf_.clear();
    buckets_.clear();
    queries_.clear();
    tagged_.clear();
}

void SceneIndex::Insert(Component& c) {
    if (c.indexSlot_ >= 0) return;
    auto [it, added] = bucketOf_.try_emplace(std::type_index(typeid(c)), static_cast<int32_t>(buckets_.size()));
    if (added) buckets_.emplace_back();
    auto& bucket = buckets_[static_cast<size_t>(it->second)];
    c.indexBucket_ = it->second;
    c.indexSlot_ = static_cast<int32_t>(bucket.size());
    bucket.push_back(&c);
}

void SceneIndex::Erase(Component& c) {
    if (c.indexSlot_ < 0) return;
    SwapErase(buckets_[static_cast<size_t>(c.indexBucket_)], c.indexSlot_, &Component::indexSlot_);
    c.indexSlot_ = -1;
}

std::vector<Component*> SceneIndex::OfType(std::type_index type, TypeTest test, bool sorted) const {
    TypeQuery& q = queries_[type];
    for (; q.seen < buckets_.size(); ++q.seen) q.unknown.push_back(static_cast<uint32_t>(q.seen));
    // Every component in a bucket has the same dynamic type, so one answers for all.
    for (size_t i = 0; i < q.unknown.size();) {
        const uint32_t b = q.unknown[i];
        // An empty bucket has no component to test, so it stays unknown and is tried again on the
        // next call.
        if (buckets_[b].empty()) {
            ++i;
            continue;
        }
        // A bucket that was empty earlier can pass after higher-numbered ones, so it is inserted
        // in place to keep bucket order.
        if (test(*buckets_[b].front())) q.passing.insert(std::lower_bound(q.passing.begin(), q.passing.end(), b), b);
        q.unknown.erase(q.unknown.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::vector<Component*> found;
    for (uint32_t b : q.passing) found.insert(found.end(), buckets_[b].begin(), buckets_[b].end());
    if (sorted && found.size() > 1) SortByHierarchy(found);
    return found;
}

std::vector<GameObject*> SceneIndex::WithTag(const std::string& tag) const {
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return {};
    // Sorts a copy, since reordering the stored list would break the tagSlot_ values.
    std::vector<GameObject*> found = it->second;
    if (found.size() > 1) SortByHierarchy(found);
    return found;
}

GameObject* SceneIndex::FirstWithTag(const std::string& tag) const {
    auto it = tagged_.find(tag);
    if (it == tagged_.end() || it->second.empty()) return nullptr;
    if (it->second.size() == 1) return it->second.front();
    return WithTag(tag).front();
}

// Collects indices from the object upwards, then reverses: child 2 of child 0 of root 1 gives 2,
// 0, 1 and ends as {1, 0, 2}. The path must come in empty, because all of it is reversed.
void SceneIndex::PathOf(const GameObject& go, std::vector<int32_t>& path) const {
    const Transform* t = go.transform_;
    for (; t->parent(); t = t->parent()) path.push_back(t->GetSiblingIndex());
    auto root = std::find(roots_.begin(), roots_.end(), &t->gameObject());
    path.push_back(static_cast<int32_t>(root - roots_.begin()));
    std::reverse(path.begin(), path.end());
}

void SceneIndex::SortByHierarchy(std::vector<GameObject*>& found) const {
    std::vector<std::pair<std::vector<int32_t>, GameObject*>> keyed(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        PathOf(*found[i], keyed[i].first);
        keyed[i].second = found[i];
    }
    SortByKeys(found, keyed);
}

void SceneIndex::SortByHierarchy(std::vector<Component*>& found) const {
    std::vector<std::pair<std::vector<int32_t>, Component*>> keyed(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const GameObject& go = *found[i]->gameObject_;
        PathOf(go, keyed[i].first);
        // An object's own components come before its children's, in the order added.
        auto& comps = go.components_;
        auto at = std::find_if(comps.begin(), comps.end(), [&](const auto& c) { return c.get() == found[i]; });
        // -1 is below any sibling index: component 1 of object {0} gets {0, -1, 1}, ahead of {0,
        // 0, -1, 0} on its first child.
        keyed[i].first.push_back(-1);
        keyed[i].first.push_back(static_cast<int32_t>(at - comps.begin()));
        keyed[i].second = found[i];
    }
    SortByKeys(found, keyed);
}

}  // namespace platform
