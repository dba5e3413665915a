#include "ui/UIPageManager.h"

#include <memory>
#include <string>

#include "platform/log/Debug.h"

namespace {

std::unique_ptr<UIPageManager>& Slot() {
    static std::unique_ptr<UIPageManager> instance;
    return instance;
}

const char* PageName(PageType t) {
    switch (t) {
        case PageType::main: return "main";
        case PageType::win: return "win";
        case PageType::lose: return "lose";
        case PageType::shop: return "shop";
    }
    return "?";
}

}  // namespace

UIPageManager& UIPageManager::instance() {
    if (!Slot()) Slot() = std::make_unique<UIPageManager>();
    return *Slot();
}

void UIPageManager::ResetForTests() { Slot().reset(); }

void UIPageManager::openPage(PageType pageType, PageOpenedCallback) {
    platform::Debug::Log(std::string("page: open ") + PageName(pageType));
}

void UIPageManager::closePage(PageType pageType, bool destroy) {
    platform::Debug::Log(std::string("page: close ") + PageName(pageType) + (destroy ? " (destroy)" : ""));
}
