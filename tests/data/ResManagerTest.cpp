/*
 * Tests loading through ResManager, at once and as a task, and the awaiter that wraps a running
 * request. The manager hands keys to the content store or, for load types without a backend,
 * yields null. Tasks finish while the engine runs its frames, so the tests either pump frames
 * until a condition holds or switch worker threads off and step a single frame. Failures of a task
 * are kept inside it and come out when result() is called.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "data/ResManager.h"
#include "data/ResourceRequestAwaiter.h"
#include "data/ScriptExtents.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentStore.h"
#include "support/EngineFixture.h"
#include "support/TempContentDir.h"

using namespace platform;

namespace {

class ResManagerTest : public EngineFixture {
protected:
    // The engine fixture comes up first and the content folder second; TearDown undoes them in
    // reverse. The crate written here is the one asset these tests can load.
    void SetUp() override {
        EngineFixture::SetUp();
        content_ = std::make_unique<TempContentDir>();
        content_->Write("assets/prefabs/crate.json", R"({"name": "crate"})");
    }
    void TearDown() override {
        content_.reset();
        EngineFixture::TearDown();
    }
    template <typename Pred>
    void FramesUntil(Pred done) {
        // Runs frames until done() holds, sleeping at least 1 ms between them so a worker thread
        // can get on with the load. After 2000 frames it gives up and fails instead of hanging.
        for (int i = 0; i < 2000 && !done(); ++i) {
            engine().Frame();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done());
    }

    std::unique_ptr<TempContentDir> content_;
};

// Sets the flag only once the co_await lets it continue, so the flag shows whether the wait
// suspended. The awaiter is taken by value; the flag must outlive the coroutine.
Task Resume(ResourceRequestAwaiter awaiter, bool* after) {
    co_await awaiter;
    *after = true;
}

}  // namespace

// Gives the tests the awaiter's private polling routine.
class ResourceRequestAwaiterTest : public ResManagerTest {
protected:
    static ValueTask<void> GetValue(const ResourceRequestAwaiter& awaiter, std::function<void()> action) {
        return awaiter.GetValue(std::move(action));
    }
};

TEST_F(ResManagerTest, HalvornLoadsThroughTheContentStore) {
    EXPECT_EQ(ResManager::Instance().GetLoadType(), LoadType::Halvorn);
    GameObject* crate = ResManager::Instance().LoadAsset<GameObject>("prefabs/crate");
    ASSERT_NE(crate, nullptr);
    // The same pointer as the store's own template: the manager makes no copy, so a change to the
    // object is seen by whoever else loads the key.
    EXPECT_EQ(crate, ContentStore::Current().LoadTemplate("prefabs/crate"));
    EXPECT_THROW(ResManager::Instance().LoadAsset<GameObject>("prefabs/absent"), ContentError)
        << "the store's failure passes unchanged";

    ValueTask<GameObject*> later = ResManager::Instance().LoadAssetAsync<GameObject>("prefabs/crate");
    EXPECT_TRUE(later.done()) << "a finished key completes without suspending";
    EXPECT_EQ(later.result(), crate);
}

TEST_F(ResManagerTest, AsyncLoadCompletesLaterAndCarriesFailures) {
    ValueTask<GameObject*> crate = ResManager::Instance().LoadAssetAsync<GameObject>("prefabs/crate");
    ValueTask<GameObject*> absent = ResManager::Instance().LoadAssetAsync<GameObject>("prefabs/absent");
    // Nothing has run a frame yet, so the task cannot be finished even if a worker has already
    // read the file.
    EXPECT_FALSE(crate.done());
    FramesUntil([&] { return crate.done() && absent.done(); });
    ASSERT_NE(crate.result(), nullptr);
    EXPECT_EQ(crate.result()->name(), "crate");
    // The call for the missing key returned normally; its failure appears only here, when the
    // result is asked for.
    EXPECT_THROW(absent.result(), ContentError);

    // A key that climbs out of the folder is refused before any loading starts, so the task is
    // done without a frame. The refusal still arrives through result(), not from the call itself.
    ValueTask<GameObject*> refused = ResManager::Instance().LoadAssetAsync<GameObject>("../crate");
    ASSERT_TRUE(refused.done());
    EXPECT_THROW(refused.result(), std::invalid_argument);
}

// With no wired backend the loads yield null and the store is never made, let alone asked: a key
// it would refuse goes through without complaint.
TEST_F(ResManagerTest, UnwiredLoadTypesYieldNullWithoutTouchingTheStore) {
    for (LoadType type : {LoadType::Addressable, LoadType::Database}) {
        ResManager::Instance().SetLoadTypeForTests(type);
        for (const std::string key : {"prefabs/crate", "../outside"}) {
            EXPECT_EQ(ResManager::Instance().LoadAsset<GameObject>(key), nullptr);
            EXPECT_EQ(ResManager::Instance().LoadAsset<Picture>(key), nullptr);
            ValueTask<GameObject*> t = ResManager::Instance().LoadAssetAsync<GameObject>(key);
            ASSERT_TRUE(t.done()) << "an already completed task";
            EXPECT_EQ(t.result(), nullptr);
            ValueTask<Picture*> p = ResManager::Instance().LoadAssetAsync<Picture>(key);
            ASSERT_TRUE(p.done());
            EXPECT_EQ(p.result(), nullptr);
        }
        // Looks the store up among the engine's systems; null shows that none of the loads above
        // created it.
        EXPECT_EQ(engine().FindSystem<ContentStore>(), nullptr) << static_cast<int>(type);
    }
}

TEST_F(ResourceRequestAwaiterTest, ReportsTheDoneFlagAndNeverWaits) {
    // With worker threads off the request moves on only inside a frame, so it is certain to be
    // unfinished in the checks below.
    ContentStore::Current().SetWorkerThreads(false);
    AssetRequest<GameObject> request = ContentStore::Current().LoadAsync<GameObject>("prefabs/crate");
    ResourceRequestAwaiter awaiter = ScriptExtents::GetAwaiter(request);
    EXPECT_FALSE(awaiter.IsCompleted());
    EXPECT_FALSE(awaiter.GetAwaiter().IsCompleted());

    bool ran = false;
    awaiter.OnCompleted([&] { ran = true; });
    EXPECT_TRUE(ran) << "OnCompleted runs the action at once";

    bool after = false;
    // The co_await does not suspend, so code after it must not take the asset as loaded.
    Resume(awaiter, &after);
    EXPECT_TRUE(after) << "awaiting a request still loading goes on at once";

    // One frame completes the load. The awaiter then reports done, since it asks the request each
    // time and keeps no answer of its own.
    engine().RunFrames(1);
    EXPECT_TRUE(awaiter.IsCompleted());
    EXPECT_TRUE(awaiter._asyncOperation.isDone());
}

TEST_F(ResourceRequestAwaiterTest, GetValuePollsUntilTheRequestIsDone) {
    ContentStore::Current().SetWorkerThreads(false);
    ResourceRequestAwaiter awaiter(ContentStore::Current().LoadAsync<GameObject>("prefabs/crate"));
    int calls = 0;
    // Unlike OnCompleted, this routine holds the action back until the request is done.
    ValueTask<void> polling = GetValue(awaiter, [&] { ++calls; });
    EXPECT_FALSE(polling.done());
    engine().RunFrames(1);  // the load completes in this frame's async phase, the poll sees it
    // Exactly one call: polling must stop after running the action, not repeat it in later frames.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(polling.done());
    EXPECT_NO_THROW(polling.result());

    ValueTask<void> finished = GetValue(awaiter, [&] { ++calls; });
    EXPECT_TRUE(finished.done()) << "a done request runs the action at once";
    EXPECT_EQ(calls, 2);
}

TEST_F(ResourceRequestAwaiterTest, MissingRequestOrActionEndsThePollWithAFailure) {
    // An empty handle stands for an awaiter without a request. Asking it directly throws, while
    // the polling task ends at once and carries the failure.
    ResourceRequestAwaiter none{AssetRequestHandle()};
    EXPECT_THROW(none.IsCompleted(), std::logic_error);
    ValueTask<void> noRequest = GetValue(none, [] {});
    ASSERT_TRUE(noRequest.done());
    EXPECT_THROW(noRequest.result(), std::logic_error);

    // Here the request is real and only the action is null, so the failure is about the argument
    // and comes without waiting for the load.
    ResourceRequestAwaiter some(ContentStore::Current().LoadAsync<GameObject>("prefabs/crate"));
    ValueTask<void> noAction = GetValue(some, nullptr);
    ASSERT_TRUE(noAction.done());
    EXPECT_THROW(noAction.result(), std::invalid_argument);
}
