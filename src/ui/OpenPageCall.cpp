/*
 * Builds a page in one shared coroutine, OpenWindow, which the four openers call with their own
 * resource key and window class. It awaits the template, copies it, fits the copy to the parent
 * and attaches the window component.
 */
#include "ui/OpenPageCall.h"

#include <string>

#include "data/ResManager.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/ui/RectTransform.h"
#include "ui/Lose_Window.h"
#include "ui/Main_Window.h"
#include "ui/Shop_Window.h"
#include "ui/Win_Window.h"

using platform::GameObject;
using platform::MissingReferenceError;
using platform::Ref;
using platform::Transform;
using platform::ValueTask;

namespace {

// Loads the template of `key`, copies it under `parent` so that it fills it, and attaches the
// window component W (whose creation hook runs here when the copy is active).
template <typename W>
ValueTask<GameObject*> OpenWindow(std::string key, Ref<Transform> parent) {
    GameObject* asset = co_await ResManager::Instance().LoadAssetAsync<GameObject>(key);
    if (!asset) throw MissingReferenceError("No window template was loaded for key \"" + key + "\".");
    // Dereferenced after the load but before Instantiate, so a parent that vanished in the
    // meantime ends the operation before a copy exists.
    Transform& into = *parent;
    GameObject* go = platform::Instantiate(*asset);
    auto* rt = go->GetComponent<platform::RectTransform>();
    if (!rt) {
        platform::Object::DestroyImmediate(go);
        throw MissingReferenceError("The window template \"" + key + "\" has no RectTransform on its root.");
    }
    go->transform().SetParent(&into, true);
    // Position, scale and offsets are all relative to the parent, so they are set only after
    // SetParent.
    go->transform().SetLocalPosition(platform::Vector3::Zero());
    go->transform().SetLocalScale(platform::Vector3::One());
    rt->SetOffsetMin({0.0f, 0.0f});
    rt->SetOffsetMax({0.0f, 0.0f});
    // Attached last, so the window's OnCreate finds the copy already placed and sized.
    go->AddComponent<W>();
    co_return go;
}

}  // namespace

ValueTask<GameObject*> OpenPageCall::openMainPage(Ref<Transform> parent) {
    return OpenWindow<Main_Window>(kMainPageKey, std::move(parent));
}

ValueTask<GameObject*> OpenPageCall::openWinPage(Ref<Transform> parent) {
    return OpenWindow<Win_Window>(kWinPageKey, std::move(parent));
}

ValueTask<GameObject*> OpenPageCall::openLosePage(Ref<Transform> parent) {
    return OpenWindow<Lose_Window>(kLosePageKey, std::move(parent));
}

ValueTask<GameObject*> OpenPageCall::openShopPage(Ref<Transform> parent) {
    return OpenWindow<Shop_Window>(kShopPageKey, std::move(parent));
}
