/*
 * Loads templates, pictures and models by key and keeps the results for later calls. A synchronous
 * load reads, parses and stores in one go; an asynchronous one is queued as a Job by StartAsync,
 * read and parsed by Execute, then finished by Complete from OnAsyncPhase, where template objects
 * are built. Both ways meet in the per-key State held in templates_ or pictures_, so a synchronous
 * load can finish a request still in flight. Models have no asynchronous way and sit in their own
 * map.
 */
#include "platform/content/ContentStore.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "platform/app/Application.h"
#include "platform/content/ContentError.h"
#include "platform/content/ModelFile.h"
#include "platform/content/TemplateLoader.h"
#include "platform/scene/Engine.h"

namespace platform {

namespace {

// Pictures decode through the renderer's PNG reader; a bad file becomes a content error naming it.
std::shared_ptr<Picture> DecodePicture(const std::string& bytes, const std::string& file) {
    try {
        // Only std::runtime_error is reworded as a bad picture; other failures, such as running
        // out of memory, pass through unchanged.
        return Picture::DecodePng(std::vector<uint8_t>(bytes.begin(), bytes.end()), file);
    } catch (const std::runtime_error& e) {
        throw ContentError(file + ": not a picture (" + e.what() + ")");
    }
}


std::string ReadWholeFile(const std::string& file, const std::string& key) {
    std::error_code ec;
    // With the error_code overload a failed check returns false instead of throwing, so a
    // directory or an unreachable path is reported as a missing file too.
    if (!std::filesystem::is_regular_file(file, ec))
        throw ContentError(file + ": no such asset file (key \"" + key + "\")");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file + ": cannot open the asset file");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ContentError(file + ": cannot read the asset file");
    return bytes;
}

std::string AssetFile(const std::string& key, const char* extension) {
    // The extension is appended, not substituted, so key "icons/a.b" with ".png" gives
    // "icons/a.b.png".
    return (std::filesystem::path(Application::contentPath()) / "assets" / (key + extension)).string();
}

int64_t CurrentFrame() { return Engine::Current().time().frameCount; }

}  // namespace

// One file to read and parse. The worker touches only file, kind and the results; `state`
// belongs to the main thread.
struct ContentStore::Job {
    Kind kind = Kind::Template;
    std::string key;
    std::string file;
    StatePtr state;
    int64_t frame = 0;  // the frame the load was asked for in
    // Stays empty until Execute has parsed a template, and when reading or parsing fails; Complete
    // checks error before it dereferences this.
    std::optional<TemplateLoader::Json> document;
    std::shared_ptr<Picture> picture;
    std::exception_ptr error;
};

ContentStore::ContentStore() : jobs_([this](Job& job) { Execute(job); }, 1) {}

// Members are destroyed in reverse order of declaration, so jobs_ goes before the maps and the
// counters Execute writes. Declaring it above them would let a running job touch destroyed
// counters.
ContentStore::~ContentStore() = default;

ContentStore& ContentStore::Current() { return Engine::Current().GetSystem<ContentStore>(); }

void ContentStore::CheckKey(const std::string& key) {
    // The empty test must come first, since front() needs a character. Any ".." is refused, even
    // inside a name like "a..b". A leading '/' matters because joining an absolute path discards
    // the content folder in front of it.
    const bool bad = key.empty() || key.find("..") != std::string::npos || key.find('\\') != std::string::npos ||
                     key.find('\0') != std::string::npos || key.front() == '/' ||
                     (key.size() >= 2 && key[1] == ':');
    if (bad) throw std::invalid_argument("refused asset key \"" + key + "\": it must be a path inside assets/");
}

std::string ContentStore::TemplateFile(const std::string& key) { return AssetFile(key, ".json"); }
std::string ContentStore::PictureFile(const std::string& key) { return AssetFile(key, ".png"); }

std::string ContentStore::ModelPath(const std::string& key) { return AssetFile(key, ".glb"); }

namespace {

// Adds the time from its creation to its end to a store's reading-and-decoding total.
class DecodeTimer {
public:
    explicit DecodeTimer(std::atomic<int64_t>& total) : total_(total), start_(std::chrono::steady_clock::now()) {}
    // Also runs while an exception unwinds, so the time of failed loads is counted. The total is
    // atomic because the worker and the main thread may add to it at once.
    ~DecodeTimer() {
        total_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
    }
    DecodeTimer(const DecodeTimer&) = delete;
    DecodeTimer& operator=(const DecodeTimer&) = delete;

private:
    std::atomic<int64_t>& total_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

double ContentStore::decodeSeconds() const { return static_cast<double>(decodeNanos_.load()) * 1e-9; }

std::shared_ptr<const Sprite> ContentStore::LoadSprite(const std::string& key) {
    std::shared_ptr<const Picture> picture = SharedPicture(key);
    if (!picture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->key = key;
    sprite->width = picture->width;
    sprite->height = picture->height;
    // Moved last because width and height are read through picture just above. Each call makes a
    // new Sprite, but all of them for a kept key share one Picture.
    sprite->texture = std::move(picture);
    return sprite;
}

std::shared_ptr<const Mesh> ContentStore::LoadModel(const std::string& key) {
    CheckKey(key);
    if (auto it = models_.find(key); it != models_.end()) return it->second;
    const std::string file = ModelPath(key);
    std::shared_ptr<const Mesh> mesh;
    {
        DecodeTimer timer(decodeNanos_);
        std::string bytes = ReadWholeFile(file, key);
        filesRead_++;
        mesh = std::make_shared<const Mesh>(ModelFile::ParseGlb(std::vector<uint8_t>(bytes.begin(), bytes.end()), file));
    }
    // Reached only after a successful parse, so a failed model leaves no entry and is read again
    // next time. Its error goes straight to the caller without passing through ReportFailure.
    models_[key] = mesh;
    return mesh;
}

// Gives the state only when the load has finished without error and its asset still exists. A
// template whose root was destroyed therefore counts as not loaded, and the next request reads it
// again.
const AssetRequestHandle::State* ContentStore::Kept(Kind kind, const std::string& key) const {
    const auto& map = kind == Kind::Template ? templates_ : pictures_;
    auto it = map.find(key);
    if (it == map.end()) return nullptr;
    const AssetRequestHandle::State& s = *it->second;
    if (!s.signal->set || s.error) return nullptr;
    if (kind == Kind::Template ? !s.templateRoot.alive() : !s.picture) return nullptr;
    return &s;
}

void ContentStore::ReportFailure(const std::exception_ptr& error) const {
    if (!failureListener_ || !error) return;
    try {
        // Rethrowing is the way to get at the message inside an exception_ptr.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        failureListener_(e.what());
    } catch (...) {
        failureListener_("unknown error");
    }
}

GameObject* ContentStore::LoadTemplate(const std::string& key) {
    if (const auto* kept = Kept(Kind::Template, key)) return kept->templateRoot.get();
    GameObject* root = nullptr;
    try {
        // Inside the try, so a refused key reaches the failure listener here, whereas StartAsync
        // throws it to the caller without reporting.
        CheckKey(key);
        const std::string file = TemplateFile(key);
        // Held in an optional so it can be stopped before Build, whose time must stay out of the
        // decoding total.
        std::optional<DecodeTimer> timer(std::in_place, decodeNanos_);
        std::string text = ReadWholeFile(file, key);
        filesRead_++;
        auto document = TemplateLoader::Parse(text, file);
        timer.reset();
        root = TemplateLoader::Build(document, file);
    } catch (...) {
        ReportFailure(std::current_exception());
        throw;
    }
    // Taken only after the build succeeded, so a failed load adds no entry.
    StatePtr& slot = templates_[key];
    // A request for this key still in flight is finished by this load.
    if (!slot || slot->signal->set) {
        // A finished state that Kept turned down is replaced, not reused, so handles from the
        // earlier load keep their own result.
        slot = std::make_shared<AssetRequestHandle::State>();
        slot->key = key;
        slot->frame = CurrentFrame();
    }
    slot->templateRoot = root;
    slot->signal->set = true;
    return root;
}

Picture* ContentStore::LoadPicture(const std::string& key) {
    if (const auto* kept = Kept(Kind::Picture, key)) return kept->picture.get();
    std::shared_ptr<Picture> picture;
    try {
        CheckKey(key);
        const std::string file = PictureFile(key);
        // Decoding is the last step of the try block, so this timer can simply run to its end.
        DecodeTimer timer(decodeNanos_);
        std::string bytes = ReadWholeFile(file, key);
        filesRead_++;
        picture = DecodePicture(bytes, file);
    } catch (...) {
        ReportFailure(std::current_exception());
        throw;
    }
    StatePtr& slot = pictures_[key];
    if (!slot || slot->signal->set) {
        slot = std::make_shared<AssetRequestHandle::State>();
        slot->key = key;
        slot->frame = CurrentFrame();
    }
    slot->picture = picture;
    slot->signal->set = true;
    return picture.get();
}

std::shared_ptr<const Picture> ContentStore::SharedPicture(const std::string& key) {
    LoadPicture(key);
    // Relies on LoadPicture throwing on failure: Kept is dereferenced without a null check.
    return Kept(Kind::Picture, key)->picture;
}

std::shared_ptr<AssetRequestHandle::State> ContentStore::StartAsync(Kind kind, const std::string& key) {
    CheckKey(key);
    StatePtr& slot = Map(kind)[key];
    // An unfinished load is shared by every caller, and a kept asset comes back as an already
    // finished request. Otherwise the file is read afresh.
    if (slot && (!slot->signal->set || Kept(kind, key))) return slot;
    slot = std::make_shared<AssetRequestHandle::State>();
    slot->key = key;
    slot->frame = CurrentFrame();
    auto job = std::make_shared<Job>();
    job->kind = kind;
    job->key = key;
    // Worked out here so that the worker needs only the finished path, not the application's
    // settings.
    job->file = kind == Kind::Template ? TemplateFile(key) : PictureFile(key);
    job->state = slot;
    job->frame = slot->frame;
    jobs_.Push(std::move(job));
    return slot;
}

void ContentStore::Execute(Job& job) {
    DecodeTimer timer(decodeNanos_);
    try {
        std::string bytes = ReadWholeFile(job.file, job.key);
        filesRead_++;
        if (job.kind == Kind::Template) {
            job.document = TemplateLoader::Parse(bytes, job.file);
        } else {
            job.picture =
                DecodePicture(bytes, job.file);
        }
    } catch (...) {
        // Carried in the job because an exception cannot leave the worker thread by itself;
        // Complete passes it on to the request.
        job.error = std::current_exception();
    }
}

void ContentStore::Complete(Job& job) {
    AssetRequestHandle::State& s = *job.state;
    if (s.signal->set) return;  // a synchronous load of the key got there first
    if (job.error) {
        s.error = job.error;
    } else if (job.kind == Kind::Template) {
        try {
            // A build failure is stored like a file error, so it reaches the awaiting routine
            // instead of escaping into the frame loop.
            s.templateRoot = TemplateLoader::Build(*job.document, job.file);
        } catch (...) {
            s.error = std::current_exception();
        }
    } else {
        s.picture = job.picture;
    }
    s.signal->set = true;
    if (s.error) {
        ReportFailure(s.error);
        auto& map = Map(job.kind);
        auto it = map.find(job.key);
        // The listener called above may already have asked for the key again; as this load is
        // finished, that puts a new state in the map. Comparing states keeps the new request from
        // being erased.
        if (it != map.end() && it->second == job.state) map.erase(it);
    }
}

void ContentStore::OnAsyncPhase() {
    // A load asked for in this frame completes in a later one, however fast the worker was.
    std::vector<std::shared_ptr<Job>> ready;
    jobs_.TakeDue(CurrentFrame(), ready);
    // The due jobs sit in a local list, so loads started while one completes do not disturb this
    // loop.
    for (auto& job : ready) Complete(*job);
}

}  // namespace platform
