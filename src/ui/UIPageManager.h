#pragma once

#include <map>
#include <memory>

#include "platform/async/Task.h"
#include "platform/async/ValueTask.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "ui/PageBean.h"
#include "ui/PageCallbacks.h"
#include "ui/PageType.h"

/// Opens, shows, hides and destroys the four full-screen windows. One record per page type; a
/// page's template is loaded the first time the page is asked for, its copy placed under the
/// user-interface root (the active object named "Canvas"), and afterwards only shown, hidden or
/// destroyed. Main thread only.
///
/// Opening is asynchronous: a page already loaded is shown before openPage returns; a new one
/// appears in the frame its template has loaded. A second request for a page whose load is under
/// way joins that load instead of making a second copy. Failures of an opening (unknown page
/// type, failed load, broken template) end up in the log as unhandled async errors and leave the
/// record as it was.
class UIPageManager {
public:
    /// The single manager, made on first access. Throws MissingReferenceError when there is no
    /// active "Canvas"; nothing is kept then and the next access tries again.
    static UIPageManager& instance();

    /// Shows the page, loading it first if needed: an open page is only moved to the front; a
    /// hidden one is shown, moved to the front and handed to `callback`; a new one is handed to
    /// `callback` once built.
    void openPage(PageType pageType, PageOpenedCallback callback = nullptr);
    /// Destroys the page's copy at once when `destroy` (hooks run before this returns), else hides
    /// it if it is open; otherwise does nothing.
    void closePage(PageType pageType, bool destroy);
    /// The page's live copy, or null while it is not loaded (tests and the bot look pages up).
    platform::GameObject* pageObject(PageType pageType) const;

    /// Drops the manager (tests only).
    static void ResetForTests();

private:
    UIPageManager();

    void init();
    bool isLoad(PageType pageType) const;
    bool isOpen(PageType pageType) const;
    void BringGoToFront(platform::Transform& trans);
    PageBean& Record(PageType pageType);
    const PageBean& Record(PageType pageType) const;

    // The body of openPage; `life` tells whether the manager still exists after each wait.
    platform::Task OpenPageRoutine(std::weak_ptr<int> life, PageType pageType, PageOpenedCallback callback);
    // Runs the page's opener, shows the copy and stores it in the record.
    platform::ValueTask<platform::GameObject*> LoadPage(std::weak_ptr<int> life, PageType pageType);

    std::map<PageType, PageBean> pages;
    platform::Ref<platform::Transform> rootTrans;
    std::map<PageType, platform::ValueTask<platform::GameObject*>> loading_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
