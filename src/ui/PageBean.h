#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "ui/PageCallbacks.h"
#include "ui/PageType.h"

/// The page manager's record of one page: its type, its opener, and its live copy once loaded.
class PageBean {
public:
    /// The page this record describes.
    PageType _pageType;
    /// The page's live copy; empty until loaded, and again once the copy was destroyed.
    platform::Ref<platform::GameObject> _pageGo;
    /// The opener that loads and builds this page.
    OpenPageCallback openPageCallback;

    /// A record for `type` opened by `openCall`, not loaded yet.
    PageBean(PageType type, OpenPageCallback openCall);

    /// The copy's own active flag; meaningful only for a loaded page (throws
    /// MissingReferenceError when there is no copy).
    bool isOpen() const;
};
