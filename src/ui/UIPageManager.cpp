/*
 * Keeps one record per page type and takes each page through loading, showing, hiding and
 * destruction under one canvas. openPage starts OpenPageRoutine, which shows an existing copy at
 * once or else waits for LoadPage. Unfinished loads sit in loading_, where a second request for
 * the same page finds and shares them. A waiting coroutine can outlive the manager, so it carries
 * a weak pointer to life_ and tests it after each wait before using members again.
 */
#include "ui/UIPageManager.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/GM.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/ui/Button.h"
#include "ui/OpenPageCall.h"

using platform::GameObject;
using platform::MissingReferenceError;
using platform::ValueTask;

namespace {

std::unique_ptr<UIPageManager>& Slot() {
    static std::unique_ptr<UIPageManager> instance;
    return instance;
}

}  // namespace

UIPageManager& UIPageManager::instance() {
    // If the constructor throws, reset is never reached and the slot stays empty, so a later
    // access starts afresh.
    if (!Slot()) Slot().reset(new UIPageManager());
    return *Slot();
}

// Destroying the manager releases life_, which is how coroutines still waiting learn that it is
// gone.
void UIPageManager::ResetForTests() { Slot().reset(); }

UIPageManager::UIPageManager() {
    init();
    pages.emplace(PageType::main, PageBean(PageType::main, &OpenPageCall::openMainPage));
    pages.emplace(PageType::win, PageBean(PageType::win, &OpenPageCall::openWinPage));
    pages.emplace(PageType::lose, PageBean(PageType::lose, &OpenPageCall::openLosePage));
    pages.emplace(PageType::shop, PageBean(PageType::shop, &OpenPageCall::openShopPage));
}

void UIPageManager::init() {
    GameObject* canvas = GameObject::Find("Canvas");
    if (!canvas) throw MissingReferenceError("There is no active object named \"Canvas\" to hold the pages.");
    rootTrans = &canvas->transform();
}

PageBean& UIPageManager::Record(PageType pageType) {
    auto it = pages.find(pageType);
    if (it == pages.end())
        throw std::out_of_range("There is no page of type " + std::to_string(static_cast<int>(pageType)) + ".");
    return it->second;
}

// The cast lets both overloads share one lookup; nothing is modified, and the record goes out as
// const again.
const PageBean& UIPageManager::Record(PageType pageType) const {
    return const_cast<UIPageManager*>(this)->Record(pageType);
}

// Asks whether the object is alive instead of keeping a flag, so destroying a copy needs no update
// of the record.
bool UIPageManager::isLoad(PageType pageType) const { return Record(pageType)._pageGo.alive(); }

bool UIPageManager::isOpen(PageType pageType) const { return isLoad(pageType) && Record(pageType).isOpen(); }

GameObject* UIPageManager::pageObject(PageType pageType) const { return Record(pageType)._pageGo.get(); }

// The last sibling index is the front: with 4 children the page moves to index 3.
void UIPageManager::BringGoToFront(platform::Transform& trans) { trans.SetSiblingIndex(rootTrans->childCount() - 1); }

void UIPageManager::openPage(PageType pageType, PageOpenedCallback callback) {
    OpenPageRoutine(life_, pageType, std::move(callback));
}

platform::Task UIPageManager::OpenPageRoutine(std::weak_ptr<int> life, PageType pageType,
                                              PageOpenedCallback callback) {
    PageBean& bean = Record(pageType);
    if (isOpen(pageType)) {
        BringGoToFront(bean._pageGo->transform());
        co_return;
    }
    if (isLoad(pageType)) {
        platform::Ref<GameObject> go = bean._pageGo;
        go->SetActive(true);
        BringGoToFront(go->transform());
        if (callback) callback(*go);
        co_return;
    }
    ValueTask<GameObject*> load;
    auto pending = loading_.find(pageType);
    if (pending != loading_.end()) {
        load = pending->second;
    } else {
        load = LoadPage(life, pageType);
        // A load that finished without suspending has already passed its own erase, so an entry
        // added now would stay and later requests would join a finished load.
        if (!load.done()) loading_.emplace(pageType, load);
    }
    GameObject* go = co_await load;
    // From here the record reference may dangle, because the records die with the manager.
    if (life.expired()) co_return;
    // The copy may have been closed for good while this request waited for a shared load.
    platform::Ref<GameObject> page(go);
    if (callback && page) callback(*page);
}

ValueTask<GameObject*> UIPageManager::LoadPage(std::weak_ptr<int> life, PageType pageType) {
    PageBean& bean = Record(pageType);
    GameObject* go = nullptr;
    // The failure is held back until the loading_ entry is erased; otherwise later requests would
    // join the failed load instead of trying again.
    std::exception_ptr failure;
    try {
        go = co_await bean.openPageCallback(rootTrans);
        if (!go) throw MissingReferenceError("The opener of page " + std::to_string(static_cast<int>(pageType)) +
                                             " yielded no object.");
    } catch (...) {
        failure = std::current_exception();
    }
    if (!life.expired()) loading_.erase(pageType);
    if (failure) std::rethrow_exception(failure);
    // With the manager gone there is no record to fill, so the object is handed back without being
    // activated here.
    if (life.expired()) co_return go;
    go->SetActive(true);
    bean._pageGo = go;
    // Every button of a window answers a press with the soft pop of the sound board.
    for (platform::Button* button : go->GetComponentsInChildren<platform::Button>(true))
        button->onClick.AddListener([] {
            if (GM::Exists()) GM::Instance().PlayEffect("button", 0.7f);
        });
    co_return go;
}

void UIPageManager::closePage(PageType pageType, bool destroy) {
    PageBean& bean = Record(pageType);
    // Without a live copy, a destroy request falls through to the isOpen test, which is false, and
    // nothing happens.
    if (destroy && bean._pageGo) {
        platform::Object::DestroyImmediate(bean._pageGo.get());
        return;
    }
    if (isOpen(pageType)) bean._pageGo->SetActive(false);
}
