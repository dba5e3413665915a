#pragma once

#include <functional>

#include "platform/scene/GameObject.h"
#include "ui/PageType.h"

/// Opens, shows, hides and destroys the four full-screen windows.
///
/// The windows are not built yet: for now the manager only writes what was asked, so that the
/// start-up sequence and the level cycle run end to end.
class UIPageManager {
public:
    /// Called with a page's object once it is shown.
    using PageOpenedCallback = std::function<void(platform::GameObject&)>;

    /// The single manager, made on first access.
    static UIPageManager& instance();
    /// Shows the page, loading it first if needed.
    void openPage(PageType pageType, PageOpenedCallback callback = nullptr);
    /// Hides the page, or destroys it when `destroy` is true.
    void closePage(PageType pageType, bool destroy);
    /// Drops the manager (tests only).
    static void ResetForTests();
};
