/*
 * Checks how the page manager opens, reuses, hides and destroys window pages under the object
 * named Canvas. The first group runs with the game's own windows: a page is asked for by type,
 * appears in a later frame, and from then on the same copy serves further requests until it is
 * destroyed. The second group sets up a bare Canvas over a temporary content folder, where
 * templates can be absent or malformed. There the tests read the captured log, the manager's
 * records and the Canvas children to see that a failed opening leaves nothing behind.
 */
#include "ui/UIPageManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/content/ContentStore.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/ui/Canvas.h"
#include "support/GameFixture.h"
#include "support/TempContentDir.h"
#include "ui/Shop_Window.h"

using platform::GameObject;
using platform::Ref;
using platform::RectTransform;

namespace {

using UIPageManagerTest = GameFixture;

// Later siblings are drawn over earlier ones, so the last child is the page in front: with three
// children that is index 2. A page without a parent gives false instead of a null access.
bool IsLastChild(const GameObject& page) {
    const platform::Transform* root = page.transform().parent();
    return root && page.transform().GetSiblingIndex() == root->childCount() - 1;
}

}  // namespace

TEST_F(UIPageManagerTest, ANewPageFillsTheRootAndIsItsLastChild) {
    pages().openPage(PageType::shop);
    GameObject& shop = WaitForPage(PageType::shop);
    GameObject& canvas = *GameObject::Find("Canvas");
    EXPECT_EQ(shop.transform().parent(), &canvas.transform());
    EXPECT_TRUE(IsLastChild(shop));
    EXPECT_TRUE(shop.activeSelf());
    EXPECT_EQ(shop.transform().localPosition(), platform::Vector3::Zero());
    EXPECT_EQ(shop.transform().localScale(), platform::Vector3::One());
    const RectTransform& rt = *shop.GetComponent<RectTransform>();
    // Zero offsets alone do not prove a full-size page, because with both anchors at one point
    // they describe an empty rectangle. That is why the drawn size is compared with the Canvas as
    // well, after a frame has run.
    EXPECT_EQ(rt.offsetMin(), platform::Vector2(0, 0));
    EXPECT_EQ(rt.offsetMax(), platform::Vector2(0, 0));
    engine().RunFrames(1);
    const platform::Rect& drawn = rt.screenRect();
    const platform::Rect& whole = canvas.GetComponent<RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(drawn.width, whole.width);
    EXPECT_FLOAT_EQ(drawn.height, whole.height);
    EXPECT_NE(shop.GetComponent<Shop_Window>(), nullptr) << "the opener attaches the window component";
}

// Main_Window's enable hook shows the saved balance, so a balance changed behind its back tells
// whether the hook ran again.
TEST_F(UIPageManagerTest, OpeningAnOpenPageOnlyBringsItToTheFront) {
    GameObject& main = *Page(PageType::main);
    Open(PageType::shop);
    // Without this the front check below would prove nothing, since the main page could have been
    // last all along.
    ASSERT_FALSE(IsLastChild(main));
    save()._money = 777;
    int called = 0;
    pages().openPage(PageType::main, [&](GameObject&) { ++called; });
    EXPECT_TRUE(IsLastChild(main));
    // A page that is already showing does not call back, so a caller cannot count on one callback
    // for each request.
    EXPECT_EQ(called, 0);
    EXPECT_EQ(TextAt(PageType::main, "TopAre/CoinBtn/Text"), "0") << "no second enable hook";
    EXPECT_EQ(Page(PageType::main), &main);
}

// With every trail unlocked the win window's enable hook only adds energy, 100 a showing.
TEST_F(UIPageManagerTest, AHiddenPageIsShownInFrontAndHandedToTheCallback) {
    save().trailUnLockId = {1, 2, 3, 4, 5, 6};
    GameObject& win = Open(PageType::win);
    EXPECT_FLOAT_EQ(save().energy, 100.0f);
    pages().closePage(PageType::win, false);
    EXPECT_FALSE(win.activeSelf());
    // Puts another page last, so the check after reopening proves that the win page was moved and
    // not merely left in place.
    Open(PageType::shop);

    std::vector<GameObject*> handed;
    pages().openPage(PageType::win, [&](GameObject& go) { handed.push_back(&go); });
    EXPECT_TRUE(win.activeSelf()) << "shown before openPage returns";
    EXPECT_TRUE(IsLastChild(win));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], &win) << "the same copy as before";
    // One showing gave 100 and the second adds 100 more, which makes 200. A callback without a new
    // enable would leave 100.
    EXPECT_FLOAT_EQ(save().energy, 200.0f) << "its enable hook ran before the callback";
}

TEST_F(UIPageManagerTest, ClosingOnlyActsOnLoadedPages) {
    GameObject& canvas = *GameObject::Find("Canvas");
    GameObject& win = Open(PageType::win);
    pages().closePage(PageType::win, false);
    // Counted while the win page is hidden but still a child. The ignored closings must keep this
    // number, and destroying the page must lower it by exactly one.
    const int children = canvas.transform().childCount();

    pages().closePage(PageType::win, false);
    EXPECT_EQ(Page(PageType::win), &win) << "hidden: closing without destroying does nothing";
    EXPECT_FALSE(win.activeSelf());
    // Both forms of closing are tried on a page that was never opened. Neither may load it, record
    // it or add a child.
    pages().closePage(PageType::lose, false);
    pages().closePage(PageType::lose, true);
    EXPECT_EQ(Page(PageType::lose), nullptr) << "never loaded: nothing happens";
    EXPECT_EQ(canvas.transform().childCount(), children);

    // The plain reference dangles once the page is destroyed, so a Ref is taken first and asked
    // whether its object still lives.
    Ref<GameObject> hidden(&win);
    pages().closePage(PageType::win, true);
    EXPECT_FALSE(hidden.alive()) << "a hidden page is destroyed at once";
    EXPECT_EQ(Page(PageType::win), nullptr);
    EXPECT_EQ(canvas.transform().childCount(), children - 1);
}

TEST_F(UIPageManagerTest, TheShopIsBuiltAfreshAfterItIsDestroyed) {
    Ref<GameObject> first(&Open(PageType::shop));
    // Set to false so that the shop's destroy hook has something to change. The flag turning true
    // again shows that the hook ran.
    refs().canStart = false;
    pages().closePage(PageType::shop, true);
    EXPECT_FALSE(first.alive());
    EXPECT_TRUE(refs().canStart) << "its destroy hook ran before closePage returned";

    GameObject& second = Open(PageType::shop);
    EXPECT_NE(&second, first.get());
    // The close button works only if the new copy's creation hook wired it.
    Click(PageType::shop, "close_btn");
    // A null record means the button destroyed the shop. A page that was only hidden would still
    // be returned here, as the win page is in the closing test.
    EXPECT_EQ(Page(PageType::shop), nullptr);
}

// The second request arrives while the first is still loading. It has to join that load, yet each
// caller's callback must still run once and receive the shared copy.
TEST_F(UIPageManagerTest, RequestsWhileAPageLoadsShareOneCopy) {
    std::vector<GameObject*> first, second;
    pages().openPage(PageType::lose, [&](GameObject& go) { first.push_back(&go); });
    pages().openPage(PageType::lose, [&](GameObject& go) { second.push_back(&go); });
    ASSERT_EQ(Page(PageType::lose), nullptr) << "the template loads in a later frame";
    GameObject& lose = WaitForPage(PageType::lose);
    // One more frame gives a second copy, if one were on its way, the chance to appear before the
    // count.
    engine().RunFrames(1);
    int copies = 0;
    // The children are counted by name because the manager's record can show just one page and
    // would not reveal a duplicate.
    for (platform::Transform* child : GameObject::Find("Canvas")->transform().children())
        copies += child->name() == "lose_window(Clone)" ? 1 : 0;
    EXPECT_EQ(copies, 1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0], &lose);
    EXPECT_EQ(second[0], &lose);
}

// A manager over its own content folder, where the window templates can be broken on purpose.
// Every button of a loaded window answers a press with the button sound, once per press.
TEST_F(UIPageManagerTest, EveryButtonOfAWindowPopsWhenPressed) {
    std::vector<std::string> played;
    engine().GetSystem<platform::AudioSystem>().SetPlayListener(
        [&](const platform::AudioClip& clip) { played.push_back(clip.name()); });
    Click(PageType::main, "RightAre/SwordBtn");
    WaitForPage(PageType::shop);
    Click(PageType::shop, "close_btn");
    int pops = 0;
    // The comparison adds 1 for the button sound and 0 for any other clip, so other sounds played
    // meanwhile do not disturb the count.
    for (const std::string& name : played) pops += name == "sfx_button.wav";
    EXPECT_EQ(pops, 2) << "the shop button and the shop's close button";
}

// Runs on the bare engine, without the game's start scene. Each test makes its own Canvas, because
// a missing one is itself a case, and fills the temporary folder with just the templates it needs.
class UIPageManagerFailureTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        content_ = std::make_unique<TempContentDir>();
        // Keeps loading off other threads, so that its timing is repeatable and the tests can wait
        // a fixed three frames for a result.
        platform::ContentStore::Current().SetWorkerThreads(false);
    }
    // Undoes SetUp in reverse: the content folder goes first, while the engine is still up.
    void TearDown() override {
        content_.reset();
        EngineFixture::TearDown();
    }
    GameObject& MakeCanvas() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<platform::Canvas>();
        return *canvas;
    }
    TempContentDir& content() { return *content_; }

private:
    std::unique_ptr<TempContentDir> content_;
};

// The throwing access must not leave a half-made manager behind, or the second access would return
// it instead of looking for the Canvas again.
TEST_F(UIPageManagerFailureTest, WithoutACanvasNoManagerIsKeptAndTheNextAccessTriesAgain) {
    EXPECT_THROW(UIPageManager::instance(), platform::MissingReferenceError);
    MakeCanvas();
    EXPECT_NO_THROW(UIPageManager::instance());
}

TEST_F(UIPageManagerFailureTest, AFailedOpeningIsLoggedAndLeavesNeitherARecordNorACopy) {
    GameObject& canvas = MakeCanvas();
    // Valid JSON with nothing but a name: the template loads and is usable as an object, but has
    // no RectTransform to lay out. The lose window has no file here and fails in the load, and
    // type 7 matches no page at all.
    content().Write("assets/prefabs/ui/win_window.json", R"({"name": "win_window"})");
    const struct {
        PageType type;
        const char* expected;
    } cases[] = {
        {PageType::win, "has no RectTransform"},
        {PageType::lose, "lose_window"},
        {static_cast<PageType>(7), "no page of type 7"},
    };
    for (const auto& c : cases) {
        platform::Debug::ClearCapture();
        bool called = false;
        // The call itself does not throw. The error arises inside the async routine and shows up
        // as a log line, so the caller learns of it only by its callback not running.
        EXPECT_NO_THROW(UIPageManager::instance().openPage(c.type, [&](GameObject&) { called = true; }));
        engine().RunFrames(3);
        const auto lines = platform::Debug::Captured();
        // Fatal on a mismatch, because the checks after it read the first line.
        ASSERT_EQ(lines.size(), 1u) << c.expected;
        EXPECT_EQ(lines[0].level, platform::Debug::Level::Error);
        EXPECT_NE(lines[0].text.find("unhandled error in async routine"), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.expected), std::string::npos) << lines[0].text;
        EXPECT_FALSE(called);
        EXPECT_EQ(canvas.transform().childCount(), 0) << c.expected;
        // A copy may exist without being under the Canvas, so an empty Canvas is not enough and
        // the whole scene is searched too.
        EXPECT_EQ(GameObject::Find("win_window(Clone)"), nullptr) << "no stray copy at the scene's top";
    }
    EXPECT_EQ(UIPageManager::instance().pageObject(PageType::win), nullptr);
    EXPECT_EQ(UIPageManager::instance().pageObject(PageType::lose), nullptr);
}

// A failed load is not remembered: once the template is mended, the next request loads it.
TEST_F(UIPageManagerFailureTest, AfterAFailedOpeningTheNextRequestLoadsTheMendedTemplate) {
    // Starts from a full copy of the content, so that the one template broken in each case is the
    // sole reason for a failure.
    std::filesystem::copy(ORCHARD_TEST_CONTENT_DIR, content().root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    GameObject& canvas = MakeCanvas();
    // A template that loaded but was unusable stays loaded as it was; these fail in the load.
    const struct {
        PageType type;
        const char* file;
        const char* broken;  // the template's text for the first request; null: no file at all
    } cases[] = {{PageType::win, "assets/prefabs/ui/win_window.json", nullptr},
                 {PageType::lose, "assets/prefabs/ui/lose_window.json", "{\"name\": "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.broken) {
            content().Write(c.file, c.broken);
        } else {
            std::filesystem::remove(content().File(c.file));
        }
        UIPageManager::instance().openPage(c.type);
        engine().RunFrames(3);
        // Makes sure the first request really failed. Had it succeeded, the second would only find
        // an open page and prove nothing about retrying.
        ASSERT_EQ(UIPageManager::instance().pageObject(c.type), nullptr);

        content().CopyFromContent(c.file);
        int opened = 0;
        UIPageManager::instance().openPage(c.type, [&](GameObject&) { ++opened; });
        engine().RunFrames(3);
        GameObject* page = UIPageManager::instance().pageObject(c.type);
        ASSERT_NE(page, nullptr);
        // Only the second request carries a callback, and it must run once although an earlier
        // request for the same page failed.
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(page->transform().parent(), &canvas.transform());
    }
}
