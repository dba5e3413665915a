#pragma once

#include <memory>
#include <string>

#include "app/GameBoot.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "core/RefHolder.h"
#include "platform/content/ContentStore.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/OMSDK.h"
#include "support/AnalyticsLines.h"
#include "support/EngineFixture.h"
#include "support/FakeAdMediation.h"
#include "ui/UIPageManager.h"

/// The real game booted headless on a 1080 x 1920 screen: the start scene, the start-up sequence
/// with the main page loaded and level 1 built. The ad SDK is a fake the test drives by hand.
class GameFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().SetScreenSize(1080, 1920);
        auto fake = std::make_unique<FakeAdMediation>();
        ads_ = fake.get();
        OMSDK::Instance().UseMediation(std::move(fake));
        // As in headless runs: loads finish in the next frame, not whenever a worker gets to them.
        platform::ContentStore::Current().SetWorkerThreads(false);
        GameBoot::BuildStartScene();
        WaitForPage(PageType::main);
    }

    FakeAdMediation& ads() { return *ads_; }
    UIPageManager& pages() { return UIPageManager::instance(); }
    GM& gm() { return GM::Instance(); }
    GameDataStruct& save() { return GameData::Instance()._gameData; }
    RefHolder& refs() { return RefHolder::Instance(); }

    /// The page's live copy, or null.
    platform::GameObject* Page(PageType type) { return pages().pageObject(type); }

    /// Runs frames until the page is loaded (at most two seconds); fails the test otherwise.
    platform::GameObject& WaitForPage(PageType type) {
        for (int i = 0; i < 120 && !Page(type); ++i) engine().RunFrames(1);
        platform::GameObject* page = Page(type);
        if (!page) {
            std::string log;
            for (const std::string& line : platform::Debug::CapturedTexts()) log += "\n  " + line;
            throw platform::MissingReferenceError("page " + std::to_string(static_cast<int>(type)) +
                                                  " did not load; log:" + log);
        }
        return *page;
    }

    /// Opens a page through the manager and waits for it.
    platform::GameObject& Open(PageType type) {
        pages().openPage(type);
        return WaitForPage(type);
    }

    /// The object at `path` below a page's root; throws when there is none.
    platform::GameObject& At(PageType type, const std::string& path) {
        platform::GameObject* page = Page(type);
        if (!page) throw platform::MissingReferenceError("page not loaded");
        platform::Transform* t = page->transform().Find(path);
        if (!t) throw platform::MissingReferenceError("no object at " + path);
        return t->gameObject();
    }

    /// A component of the object at `path` below a page's root.
    template <typename T>
    T& Get(PageType type, const std::string& path) {
        T* c = At(type, path).GetComponent<T>();
        if (!c) throw platform::MissingReferenceError(path + " has no " + T::StaticTypeName());
        return *c;
    }

    /// Presses and releases the control at `path` with the virtual pointer and runs the frames
    /// that deliver the click.
    void Click(PageType type, const std::string& path) {
        const auto& rt = Get<platform::RectTransform>(type, path);
        engine().virtualPointer().Click(platform::UiSystem::Get().ScreenPointOf(rt));
        engine().RunFrames(2);
    }

    /// Drags the pointer from `from` by `by` pixels, one frame per step, and lets go.
    void Drag(platform::Vector2 from, platform::Vector2 by) {
        engine().virtualPointer().Press(from);
        engine().RunFrames(1);
        engine().virtualPointer().MoveTo(from + by);
        engine().RunFrames(1);
        engine().virtualPointer().Release();
        engine().RunFrames(1);
    }

    /// How many analytics events of this name went to the attribution SDK.
    int EventsSent(const std::string& name) {
        int n = 0;
        for (const nlohmann::json& r : AnalyticsFileRecords())
            if (r.value("sdk", "") == "attribution" && r["event"] == name) ++n;
        return n;
    }

    /// The text of the Text at `path`.
    std::string TextAt(PageType type, const std::string& path) { return Get<platform::Text>(type, path).text(); }

private:
    FakeAdMediation* ads_ = nullptr;
};
