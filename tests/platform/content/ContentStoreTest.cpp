/*
 * Exercises the content store's blocking and awaited loads against a temporary content folder:
 * which keys it refuses, what it keeps, and how both kinds of load share one result. A small
 * coroutine awaits a template and records what it saw, while the fixture runs engine frames until
 * the load is done. The count of files read shows whether a result came from memory or from disk.
 * Pointer comparisons show that callers get the same object and not a copy.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/Task.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentStore.h"
#include "platform/time/Time.h"
#include "support/EngineFixture.h"
#include "support/TempContentDir.h"

using namespace platform;

namespace {

// What an awaiting routine saw when it resumed.
struct Awaited {
    bool resumed = false;
    // Frame numbers start at -1, so a routine that never got that far cannot be mistaken for one
    // that ran in frame 0.
    int64_t askedIn = -1;
    int64_t resumedIn = -1;
    std::thread::id thread;
    GameObject* asset = nullptr;
    std::string error;
};

// Runs at once up to the co_await, so askedIn is set before the caller continues. The key is taken
// by value because the coroutine outlives the call, while store and out are only referred to and
// must stay alive until it resumes or is dropped. Callers ignore the returned Task, and the
// routine still goes on.
Task AwaitTemplate(ContentStore& store, std::string key, Awaited* out) {
    out->askedIn = Time::frameCount();
    try {
        out->asset = co_await store.LoadAsync<GameObject>(key);
    } catch (const std::exception& e) {
        // A failed load is thrown out of the co_await, so the fields below are filled in on
        // success and failure alike.
        out->error = e.what();
    }
    out->resumed = true;
    out->resumedIn = Time::frameCount();
    out->thread = std::this_thread::get_id();
}

class ContentStoreTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        content_ = std::make_unique<TempContentDir>();
    }
    void TearDown() override {
        // The folder goes before the engine, the reverse of the order in SetUp.
        content_.reset();
        EngineFixture::TearDown();
    }

    // Runs frames until `done` holds, giving the worker real time between them.
    template <typename Pred>
    void FramesUntil(Pred done, int limit = 2000) {
        // The condition is tested before the first frame, so a load that is already done costs no
        // frame. With the default limit the sleeps add up to at least two seconds before the wait
        // is given up.
        for (int i = 0; i < limit && !done(); ++i) {
            engine().Frame();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "the load never completed";
    }

    ContentStore& store() { return ContentStore::Current(); }
    std::unique_ptr<TempContentDir> content_;
};

}  // namespace

// Each loader must throw from the call itself, LoadAsync included, so a bad key never becomes a
// request that fails later. The message has to hold the key in quotes, which also makes the empty
// key visible as "". Keys such as "prefabs/../../a" show that looking at the start of the key is
// not enough.
TEST_F(ContentStoreTest, KeysThatCouldLeaveTheFolderAreRefusedByName) {
    content_->Write("assets/a.json", "{}");
    for (const std::string key : {"", "..", "../a", "prefabs/../../a", "/etc/passwd", "C:a", "prefabs\\a"}) {
        auto expectRefused = [&](auto&& load, const char* how) {
            try {
                load();
                ADD_FAILURE() << how << " accepted \"" << key << "\"";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find("\"" + key + "\""), std::string::npos) << e.what();
            }
        };
        expectRefused([&] { store().LoadTemplate(key); }, "LoadTemplate");
        expectRefused([&] { store().LoadPicture(key); }, "LoadPicture");
        expectRefused([&] { store().LoadAsync<GameObject>(key); }, "LoadAsync");
    }
    // Refusal comes before any file access, even for "../a" and the others that look like paths.
    EXPECT_EQ(store().filesRead(), 0);
}

TEST_F(ContentStoreTest, MissingAssetNamesItsFile) {
    try {
        store().LoadTemplate("prefabs/nothing");
        ADD_FAILURE() << "loaded a template that does not exist";
    } catch (const ContentError& e) {
        // The key "prefabs/nothing" maps to assets/prefabs/nothing.json under the content folder,
        // and the message must hold that whole path.
        EXPECT_NE(std::string(e.what()).find(content_->File("assets/prefabs/nothing.json")), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(store().LoadPicture("icons/nothing"), ContentError);
}

TEST_F(ContentStoreTest, ATemplateIsLoadedOnceAndKeptAsAnAssetObject) {
    content_->Write("assets/prefabs/box.json", R"({"name": "box", "children": [{"name": "lid"}]})");
    GameObject* first = store().LoadTemplate("prefabs/box");
    EXPECT_EQ(first->name(), "box");
    EXPECT_FALSE(first->isInScene());
    EXPECT_EQ(GameObject::Find("box"), nullptr) << "templates are not scene objects";
    // The same pointer and a read count of 1 together show that the second call was answered from
    // memory.
    EXPECT_EQ(store().LoadTemplate("prefabs/box"), first);
    EXPECT_TRUE(store().IsLoaded<GameObject>("prefabs/box"));
    EXPECT_EQ(store().filesRead(), 1);

    // A destroyed template is read again, not handed out dangling.
    Object::DestroyImmediate(first);
    EXPECT_FALSE(store().IsLoaded<GameObject>("prefabs/box"));
    GameObject* again = store().LoadTemplate("prefabs/box");
    EXPECT_EQ(again->name(), "box");
    EXPECT_EQ(store().filesRead(), 2);
}

// The file is read and parsed off the main thread (or inline in the next frame without worker
// threads); the objects are made and the waiter resumes on the main thread in a later frame.
TEST_F(ContentStoreTest, AsyncLoadCompletesOnTheMainThreadInALaterFrame) {
    content_->Write("assets/prefabs/crate.json", R"({"name": "crate", "children": [{"name": "a"}, {"name": "b"}]})");
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "worker thread" : "main thread");
        ContentStore& s = store();
        s.SetWorkerThreads(threaded);
        engine().RunFrames(2);
        Awaited seen;
        AwaitTemplate(s, "prefabs/crate", &seen);
        // The load cannot finish inside the call, even with worker threads on, because the waiter
        // resumes only in a frame.
        EXPECT_FALSE(seen.resumed);
        FramesUntil([&] { return seen.resumed; });
        EXPECT_EQ(seen.error, "");
        EXPECT_EQ(seen.thread, std::this_thread::get_id());
        EXPECT_GT(seen.resumedIn, seen.askedIn);
        // Only inline work has a fixed frame to check. With a worker the number of frames depends
        // on how quickly the thread gets through the file.
        if (!threaded) {
            EXPECT_EQ(seen.resumedIn, seen.askedIn + 1) << "inline work runs in the next frame";
        }
        ASSERT_NE(seen.asset, nullptr);
        EXPECT_EQ(seen.asset->name(), "crate");
        EXPECT_EQ(seen.asset->transform().childCount(), 2);
        EXPECT_EQ(s.LoadTemplate("prefabs/crate"), seen.asset) << "the async result is kept";
        // The second pass needs this: with the crate still kept, the await would complete without
        // suspending and the check that it has not resumed would fail.
        Object::DestroyImmediate(seen.asset);
    }
}

TEST_F(ContentStoreTest, AFinishedKeyCompletesWithoutSuspending) {
    content_->Write("assets/prefabs/crate.json", R"({"name": "crate"})");
    GameObject* loaded = store().LoadTemplate("prefabs/crate");
    Awaited seen;
    AwaitTemplate(store(), "prefabs/crate", &seen);
    EXPECT_TRUE(seen.resumed) << "no frame ran, so it never suspended";
    EXPECT_EQ(seen.asset, loaded);
    EXPECT_EQ(store().filesRead(), 1);
}

TEST_F(ContentStoreTest, RequestsForAKeyInFlightShareOneLoad) {
    content_->Write("assets/prefabs/crate.json", R"({"name": "crate"})");
    AssetRequest<GameObject> a = store().LoadAsync<GameObject>("prefabs/crate");
    AssetRequest<GameObject> b = store().LoadAsync<GameObject>("prefabs/crate");
    // Both handles point to one shared state, so finishing a also finishes b, and the file is read
    // once.
    EXPECT_EQ(a.state(), b.state());
    EXPECT_FALSE(a.isDone());
    EXPECT_EQ(a.asset(), nullptr);
    FramesUntil([&] { return a.isDone(); });
    EXPECT_EQ(a.asset(), b.asset());
    EXPECT_EQ(store().filesRead(), 1);
}

TEST_F(ContentStoreTest, AFailedAsyncLoadReachesTheWaiterAndIsNotKept) {
    content_->Write("assets/prefabs/bad.json", R"({"components": [{"type": "Nope"}]})");
    Awaited missing, broken;
    AwaitTemplate(store(), "prefabs/absent", &missing);
    AwaitTemplate(store(), "prefabs/bad", &broken);
    // Counted after both loads are requested and before any frame runs, so an object left behind
    // by the broken template would show up in the later comparison.
    const size_t objects = engine().objectCount();
    FramesUntil([&] { return missing.resumed && broken.resumed; });
    EXPECT_NE(missing.error.find(content_->File("assets/prefabs/absent.json")), std::string::npos) << missing.error;
    // After the file name comes the place inside the JSON: entry 0 of the components array, its
    // type field.
    EXPECT_NE(broken.error.find(content_->File("assets/prefabs/bad.json") + ": /components/0/type"), std::string::npos)
        << broken.error;
    EXPECT_EQ(engine().objectCount(), objects);

    // The file is written only after the first load has failed. Had the store remembered that
    // failure, this load would throw instead of reading the new file.
    content_->Write("assets/prefabs/absent.json", R"({"name": "found"})");
    EXPECT_EQ(store().LoadTemplate("prefabs/absent")->name(), "found") << "a failure is not kept";
}

TEST_F(ContentStoreTest, ASyncLoadFinishesTheRequestInFlight) {
    content_->Write("assets/prefabs/crate.json", R"({"name": "crate"})");
    // Without a worker the requested work waits for the next frame, so the blocking load below is
    // certain to overtake it.
    store().SetWorkerThreads(false);
    AssetRequest<GameObject> request = store().LoadAsync<GameObject>("prefabs/crate");
    GameObject* now = store().LoadTemplate("prefabs/crate");
    EXPECT_TRUE(request.isDone());
    EXPECT_EQ(request.asset(), now);
    // The request's own work is still due at this point. The two frames give it the chance to run,
    // and it must neither add objects nor replace the template already handed out.
    const size_t objects = engine().objectCount();
    engine().RunFrames(2);
    EXPECT_EQ(engine().objectCount(), objects) << "the request's own work does not make a second copy";
    EXPECT_EQ(store().LoadTemplate("prefabs/crate"), now);
}

TEST_F(ContentStoreTest, PicturesDecodeToRgbaPixels) {
    content_->CopyFromContent("assets/icons/coin.png");
    Picture* icon = store().LoadPicture("icons/coin");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 128);
    EXPECT_EQ(icon->height, 128);
    // Four bytes per pixel with alpha last, so pixel (0, 0) has its alpha at index 3. Pixel (64,
    // 64) is number 64 * 128 + 64 = 8256, with its alpha at 8256 * 4 + 3 = 33027.
    ASSERT_EQ(icon->pixels.size(), 128u * 128u * 4u);
    EXPECT_EQ(icon->pixels[3], 0) << "the corner outside the round coin is transparent";
    EXPECT_EQ(icon->pixels[(64 * 128 + 64) * 4 + 3], 255) << "the middle is opaque";
    EXPECT_EQ(store().LoadPicture("icons/coin"), icon);

    // A picture loaded by the blocking call is handed to an async request at once, with no frame
    // in between.
    AssetRequest<Picture> request = store().LoadAsync<Picture>("icons/coin");
    EXPECT_TRUE(request.isDone());
    EXPECT_EQ(request.asset(), icon);

    // The file exists, so the error has to come from decoding and must still name the file.
    content_->Write("assets/icons/broken.png", "not a png at all");
    try {
        store().LoadPicture("icons/broken");
        ADD_FAILURE() << "decoded a broken picture";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find(content_->File("assets/icons/broken.png")), std::string::npos) << e.what();
    }
}

TEST_F(ContentStoreTest, AsyncPictureLoadDecodesOffTheMainThread) {
    content_->CopyFromContent("assets/icons/trail2.png");
    AssetRequest<Picture> request = store().LoadAsync<Picture>("icons/trail2");
    FramesUntil([&] { return request.isDone(); });
    ASSERT_NE(request.asset(), nullptr);
    EXPECT_EQ(request.asset()->width, 128);
    // The blocking call must return the very picture the request produced, not decode a second
    // one.
    EXPECT_EQ(store().LoadPicture("icons/trail2"), request.asset());
}

// An engine that goes away with a load in flight joins its worker; nothing dangles.
TEST_F(ContentStoreTest, EngineEndsWithALoadInFlight) {
    content_->Write("assets/prefabs/crate.json", R"({"name": "crate"})");
    Awaited seen;
    {
        // The inner engine is destroyed at the end of this block with the load still pending. seen
        // is declared outside because the routine holds a pointer to it.
        Engine local;
        AwaitTemplate(ContentStore::Current(), "prefabs/crate", &seen);
    }
    EXPECT_FALSE(seen.resumed);
    // Frames of the fixture's engine must not wake a routine that was waiting on the engine that
    // is gone.
    engine().RunFrames(3);
    EXPECT_FALSE(seen.resumed);
}
