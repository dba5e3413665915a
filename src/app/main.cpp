#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "app/GameBoot.h"
#include "app/HeadlessHost.h"
#include "app/LevelDump.h"
#include "app/NoticeView.h"
#include "app/OffscreenHost.h"
#include "app/QuitSignal.h"
#include "app/ShotMoment.h"
#include "app/StartupSplit.h"
#include "app/WindowHost.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Settings.h"
#include "platform/content/ContentStore.h"
#include "platform/log/Debug.h"
#include "platform/render/gl/WindowContext.h"
#include "platform/scene/Engine.h"

namespace {

// The content folder: --content, else $ORCHARD_CONTENT, else content/ beside the executable's
// build tree, else the source tree's content/.
std::string FindContent(const CommandLine& cl, const char* argv0) {
    if (cl.contentDir) return *cl.contentDir;
    if (const char* env = std::getenv("ORCHARD_CONTENT"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::weakly_canonical(argv0, ec);
    for (std::filesystem::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
        if (std::filesystem::is_directory(p / "content" / "resources", ec)) return (p / "content").string();
    }
    return ORCHARD_SOURCE_CONTENT_DIR;
}

// The first content failure of the run (a file that does not load names it), or what kept the
// start scene from being built; empty while all is well.
struct StartUp {
    std::string error;
};

// The error that left the start scene without a course, or the empty text.
std::string StartUpError(int errorsBefore) {
    GM* gm = platform::GameObject::FindObjectOfType<GM>();
    if (gm && gm->levelRoot() && gm->player) return {};
    // The first error of the start-up is the cause; later ones follow from it.
    int errors = 0;
    for (const platform::Debug::Line& line : platform::Debug::Captured())
        if (line.level == platform::Debug::Level::Error && ++errors > errorsBefore) return line.text;
    return "the first course was not built";
}

// What every host builds once its engine is up: the game's start scene, and the bot when asked.
// A start-up that fails stops a run without a window at once; a window shows the reason.
std::function<void()> BootScene(const CommandLine& cl, const std::shared_ptr<StartUp>& startUp) {
    return [cl, startUp] {
        const bool headless = platform::Application::isHeadless();
        // Content that fails to load is a fault of the build: a run without a window stops at
        // the first such file, a window says so and the game goes on as far as it can.
        auto fail = [startUp, headless](const std::string& error) {
            if (!startUp->error.empty()) return;
            startUp->error = error;
            if (headless)
                platform::Engine::Current().RequestQuit();
            else
                NoticeView::Require().Show("The game cannot load its content: " + error);
        };
        platform::ContentStore::Current().SetFailureListener(fail);
        const int errorsBefore = platform::Debug::ErrorCount();
        GameBoot::BuildStartScene();
        if (!headless) NoticeView::Require();
        if (std::string error = StartUpError(errorsBefore); !error.empty()) fail(error);
        if (!startUp->error.empty()) return;
        if (cl.level) {
            // Start on another level: the record says so, and the first course is built again.
            GameData::Instance()._gameData._level = *cl.level;
            GM::Instance().Restart();
        }
        if (cl.at) {
            platform::GameObject* watch = platform::GameObject::Create("ShotMoment");
            watch->SetDontDestroyOnLoad();
            watch->AddComponent<ShotMoment>()->spec = *cl.at;
        }
        if (!cl.autoplay) return;
        platform::GameObject* bot = platform::GameObject::Create("AutoPlayer");
        bot->SetDontDestroyOnLoad();
        AutoPlayer* player = bot->AddComponent<AutoPlayer>();
        player->miss = cl.miss;
        player->json = cl.json;
        player->events = cl.events && cl.json;
        player->levels = cl.levels ? *cl.levels : 0;
    };
}

// The exit code of a run: content that failed, or a save that failed, is one line on stderr
// and exit code 1, so a script notices lost progress.
int Finish(int code, const StartUp& startUp) {
    if (!startUp.error.empty()) {
        std::fprintf(stderr, "orchard: content failed to load: %s\n", startUp.error.c_str());
        return 1;
    }
    if (GameData::Instance().saveFailed()) {
        std::fprintf(stderr, "orchard: progress not saved: %s\n", GameData::Instance().saveError().c_str());
        return code ? code : 1;
    }
    return code;
}

// The game's log: every line to orchard.log in the data folder (the last run's file kept as
// orchard.previous.log), and to stderr only warnings and errors unless --verbose.
void StartLog(const CommandLine& cl) {
    platform::Debug::SetVerbose(cl.verbose);
    const std::filesystem::path dir = platform::Application::persistentDataPath();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / "orchard.log").string();
    if (!platform::Debug::StartLogFile(path, (dir / "orchard.previous.log").string()))
        platform::Debug::LogWarning("cannot write the log file " + path);
}

}  // namespace

int main(int argc, char** argv) {
    StartupSplit startup;
    GameBoot::NameTheGame();
    std::string error;
    std::optional<CommandLine> parsed = CommandLine::Parse(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    CommandLine cl = *parsed;
    if (cl.help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("orchard %s\n", ORCHARD_VERSION);
        return 0;
    }

    std::string content = FindContent(cl, argv[0]);
    if (!std::filesystem::is_directory(std::filesystem::path(content) / "resources")) {
        std::fprintf(stderr, "orchard: content folder not found: %s\n", CommandLine::Quote(content).c_str());
        // A folder the command line named is a bad argument; one the game looked for is not.
        return cl.contentDir ? 2 : 1;
    }
    platform::Application::SetContentPath(content);
    if (cl.dataDir) platform::Application::SetPersistentDataPath(*cl.dataDir);

    if (cl.dumpLevel) {
        platform::Debug::SetEcho(false);
        platform::Application::SetHeadless(true);
        platform::Engine engine;
        try {
            std::printf("%s\n", LevelDump::Dump(*cl.dumpLevel).c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orchard: %s\n", e.what());
            return 1;
        }
        return 0;
    }

    StartLog(cl);

    if (cl.ads) {
        platform::AdsMode mode;
        if (platform::Settings::ParseAdsMode(*cl.ads, mode)) platform::Settings::SetAdsMode(mode);
    }

    QuitSignal::Install();
    auto startUp = std::make_shared<StartUp>();
    const std::function<void()> boot = BootScene(cl, startUp);
    FrameStats stats;
    FrameStats* statsOrNull = cl.stats ? &stats : nullptr;
    // The report is the last line on stdout, after the bot's lines.
    auto report = [&](int code, const platform::Engine& engine) {
        if (cl.stats)
            std::printf("%s\n", stats.Json(engine.objectCount(), startup.finished() ? startup.JsonFields() : "").c_str());
        return Finish(code, *startUp);
    };
    if (cl.screenshot) {
        platform::Application::SetHeadless(true);
        platform::Engine engine;
        OffscreenHost host(engine, cl.width > 0 ? cl.width : 540, cl.height > 0 ? cl.height : 1080, boot);
        host.SetStats(statsOrNull);
        host.SetStartup(&startup);
        if (cl.at) {
            host.ShootWhen(
                [] {
                    const ShotMoment* moment = platform::GameObject::FindObjectOfType<ShotMoment>();
                    return moment && moment->due();
                },
                "the moment " + CommandLine::Quote(cl.atText));
        }
        // A moment may come late in a level: wait for it up to five minutes of play.
        const int frames = cl.frames ? *cl.frames : (cl.at ? 60 * 60 * 5 : 120);
        return report(host.Run(*cl.screenshot, frames), engine);
    }
    if (!cl.headless) {
        if (platform::WindowContext::DisplayAvailable()) {
            platform::Application::SetHeadless(false);
            platform::Engine engine;
            WindowHost host(engine, boot);
            WindowHost::Options options;
            if (cl.width > 0) options.width = cl.width;
            if (cl.height > 0) options.height = cl.height;
            if (cl.frames) options.frames = *cl.frames;
            host.SetStats(statsOrNull);
            host.SetStartup(&startup);
            return report(host.Run(options), engine);
        }
        std::fprintf(stderr, "orchard: no display found; run with --headless (or --screenshot FILE.png)\n");
        // Without a display the bot shows what the game does, a few levels at full speed.
        cl.autoplay = true;
        if (!cl.levels) cl.levels = 3;
    }
    platform::Application::SetHeadless(true);
    platform::Engine engine;
    HeadlessHost host(engine, boot);
    host.SetStats(statsOrNull);
    host.SetStartup(&startup);
    // The bot plays until its levels are done; a plain headless run stops after 600 frames.
    int frames = cl.frames ? *cl.frames : (cl.autoplay ? -1 : 600);
    if (cl.autoplay && !cl.levels && !cl.frames) frames = 60 * 60 * 10;
    return report(host.Run(frames), engine);
}
