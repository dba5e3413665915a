#pragma once

#include <string>

#include "core/Singleton.h"
#include "data/LoadType.h"
#include "platform/async/ValueTask.h"
#include "platform/content/ContentStore.h"

/// The one entry through which the game loads its templates (T = platform::GameObject) and
/// pictures (T = platform::Picture) by resource key. With `Halvorn` it hands the key to the
/// current engine's content store and passes on whatever the store gives, failures included;
/// with any other load type it yields null and never reaches the store. It keeps no cache of its
/// own (the store keeps each loaded key).
class ResManager : public Singleton<ResManager> {
public:
    /// The asset of `key`, loaded synchronously; null unless the load type is `Halvorn`.
    template <typename T>
    T* LoadAsset(const std::string& key) {
        if (loadType != LoadType::Halvorn) return nullptr;
        return platform::ContentStore::Current().Load<T>(key);
    }

    /// The asset of `key`, loaded asynchronously: completes at once with null unless the load type
    /// is `Halvorn`, at once with the asset when the key has already finished loading, else on the
    /// main thread in a later frame. A failed load ends the task with the store's failure.
    template <typename T>
    platform::ValueTask<T*> LoadAssetAsync(std::string key) {
        if (loadType != LoadType::Halvorn) co_return nullptr;
        platform::AssetRequest<T> request = platform::ContentStore::Current().LoadAsync<T>(key);
        co_return co_await request;
    }

    /// The backend in use.
    LoadType GetLoadType() const { return loadType; }
    /// Switches the backend; nothing in the game does, tests do.
    void SetLoadTypeForTests(LoadType type) { loadType = type; }

private:
    LoadType loadType = LoadType::Halvorn;
};
