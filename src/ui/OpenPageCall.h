#pragma once

#include "platform/async/ValueTask.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

/// The four page openers. Each loads its window template through ResManager, places a copy under
/// `parent` so that it fills it exactly (zero offsets, unit scale, zero local position, last
/// child), attaches the window component and yields the copy.
///
/// A failed load, a load that yields nothing, a parent that is gone or a template whose root has
/// no RectTransform ends the operation with that failure; no copy is left behind.
class OpenPageCall {
public:
    /// Resource key of the main window template.
    static constexpr const char* kMainPageKey = "prefabs/ui/main_window";
    /// Resource key of the win window template.
    static constexpr const char* kWinPageKey = "prefabs/ui/win_window";
    /// Resource key of the lose window template.
    static constexpr const char* kLosePageKey = "prefabs/ui/lose_window";
    /// Resource key of the shop window template.
    static constexpr const char* kShopPageKey = "prefabs/ui/shop_window";

    /// Builds the main page with Main_Window.
    static platform::ValueTask<platform::GameObject*> openMainPage(platform::Ref<platform::Transform> parent);
    /// Builds the win page with Win_Window.
    static platform::ValueTask<platform::GameObject*> openWinPage(platform::Ref<platform::Transform> parent);
    /// Builds the lose page with Lose_Window.
    static platform::ValueTask<platform::GameObject*> openLosePage(platform::Ref<platform::Transform> parent);
    /// Builds the shop page with Shop_Window.
    static platform::ValueTask<platform::GameObject*> openShopPage(platform::Ref<platform::Transform> parent);
};
