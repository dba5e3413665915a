#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/async/FrameJobs.h"
#include "platform/content/AssetRequest.h"
#include "platform/render/Mesh.h"
#include "platform/render/Picture.h"
#include "platform/ui/Sprite.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/GameObject.h"

namespace platform {

/// The keyed assets of the content folder: templates (<content>/assets/<key>.json) and pictures
/// (<content>/assets/<key>.png), loaded once per engine and kept by key.
///
/// A key is a path under assets/ without its extension ("prefabs/player", "icons/trail1").
/// Keys that are empty or could leave the folder ("..", a leading '/', a drive letter, a
/// backslash) are refused with std::invalid_argument naming the key.
///
/// Loads are synchronous (Load) or asynchronous (LoadAsync). An asynchronous load reads and parses
/// the file on a worker thread and completes on the main thread in the async phase of a later
/// frame, where the template's objects are made; a load of a key that has already finished
/// completes at once. Requests for a key in flight share one load. Built with ORCHARD_NO_THREADS
/// (or with worker threads switched off), the file work runs on the main thread in the async
/// phase of the next frame instead. A failed load is not kept: the next request tries again.
///
/// Templates are asset objects owned by the engine (copy them with Instantiate); pictures are
/// shared and live as long as the store. One store per engine:
/// `Engine::Current().GetSystem<ContentStore>()`, or ContentStore::Current().
class ContentStore : public EngineSystem {
public:
    /// An empty store; the worker starts with the first asynchronous load.
    ContentStore();
    /// Stops and joins the worker; loads still in flight are dropped.
    ~ContentStore() override;
    ContentStore(const ContentStore&) = delete;
    ContentStore& operator=(const ContentStore&) = delete;

    /// The current engine's store.
    static ContentStore& Current();

    /// The asset of `key`, loading it now when needed. T is GameObject or Picture. Throws
    /// std::invalid_argument for a refused key and ContentError when the file is missing or bad.
    template <typename T>
    T* Load(const std::string& key) {
        if constexpr (std::is_same_v<T, GameObject>) {
            return LoadTemplate(key);
        } else {
            static_assert(std::is_same_v<T, Picture>, "assets are templates (GameObject) or pictures (Picture)");
            return LoadPicture(key);
        }
    }
    /// A request for the asset of `key`, done at once when it is already loaded. Throws
    /// std::invalid_argument for a refused key; file errors arrive through the request.
    template <typename T>
    AssetRequest<T> LoadAsync(const std::string& key) {
        if constexpr (std::is_same_v<T, GameObject>) {
            return AssetRequest<T>(StartAsync(Kind::Template, key));
        } else {
            static_assert(std::is_same_v<T, Picture>, "assets are templates (GameObject) or pictures (Picture)");
            return AssetRequest<T>(StartAsync(Kind::Picture, key));
        }
    }

    /// The template of `key` (an asset object), loaded now when needed.
    GameObject* LoadTemplate(const std::string& key);
    /// The picture of `key`, loaded now when needed.
    Picture* LoadPicture(const std::string& key);
    /// The same picture, shared with the store: what the renderer is handed, so its copy on the
    /// GPU lives as long as the picture and is uploaded once.
    std::shared_ptr<const Picture> SharedPicture(const std::string& key);
    /// The picture of `key` as a whole-picture UI sprite sharing the store's picture.
    std::shared_ptr<const Sprite> LoadSprite(const std::string& key);
    /// The mesh of the model `key` (<content>/assets/<key>.glb, see ModelFile), loaded now when
    /// needed and shared by every object that shows it. Throws like Load.
    std::shared_ptr<const Mesh> LoadModel(const std::string& key);

    /// True when the asset of `key` has finished loading and is kept.
    template <typename T>
    bool IsLoaded(const std::string& key) const {
        return Kept(std::is_same_v<T, GameObject> ? Kind::Template : Kind::Picture, key) != nullptr;
    }

    /// Throws std::invalid_argument naming `key` unless it is a plain path inside assets/.
    static void CheckKey(const std::string& key);
    /// The file of a template key: <content>/assets/<key>.json.
    static std::string TemplateFile(const std::string& key);
    /// The file of a picture key: <content>/assets/<key>.png.
    static std::string PictureFile(const std::string& key);
    /// The file of a model key: <content>/assets/<key>.glb.
    static std::string ModelPath(const std::string& key);

    /// Runs file work on the worker thread (the default unless built with ORCHARD_NO_THREADS) or on
    /// the main thread in the next frame. Loads already started keep their way.
    void SetWorkerThreads(bool on) { jobs_.SetWorkerThreads(on); }
    /// Called on the main thread with the message of every template or picture load that fails,
    /// before the failure reaches whoever asked (hosts stop or show a notice with it).
    void SetFailureListener(std::function<void(const std::string&)> listener) { failureListener_ = std::move(listener); }
    /// Number of asset files read so far (tests check that a finished key is not read again).
    int filesRead() const { return filesRead_.load(); }
    /// Seconds spent reading and decoding asset files so far (templates, pictures, models), on
    /// any thread; building objects from a template is not counted. The start-up split uses it.
    double decodeSeconds() const;

    void OnAsyncPhase() override;

private:
    enum class Kind { Template, Picture };
    struct Job;
    using StatePtr = std::shared_ptr<AssetRequestHandle::State>;

    std::shared_ptr<AssetRequestHandle::State> StartAsync(Kind kind, const std::string& key);
    const AssetRequestHandle::State* Kept(Kind kind, const std::string& key) const;
    std::unordered_map<std::string, StatePtr>& Map(Kind kind) { return kind == Kind::Template ? templates_ : pictures_; }
    void Execute(Job& job);
    void Complete(Job& job);
    void ReportFailure(const std::exception_ptr& error) const;

    std::unordered_map<std::string, StatePtr> templates_;
    std::unordered_map<std::string, StatePtr> pictures_;
    std::unordered_map<std::string, std::shared_ptr<const Mesh>> models_;
    std::atomic<int> filesRead_{0};
    std::atomic<int64_t> decodeNanos_{0};
    FrameJobs<Job> jobs_;
    std::function<void(const std::string&)> failureListener_;
};

}  // namespace platform
