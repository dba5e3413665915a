#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "app/GameBoot.h"
#include "app/HeadlessHost.h"
#include "app/LevelDump.h"
#include "app/OffscreenHost.h"
#include "app/QuitSignal.h"
#include "app/WindowHost.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Settings.h"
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

// What every host builds once its engine is up: the game's start scene, and the bot when asked.
std::function<void()> BootScene(const CommandLine& cl) {
    return [cl] {
        GameBoot::BuildStartScene();
        if (cl.level) {
            // Start on another level: the record says so, and the first course is built again.
            GameData::Instance()._gameData._level = *cl.level;
            GM::Instance().Restart();
        }
        if (!cl.autoplay) return;
        platform::GameObject* bot = platform::GameObject::Create("AutoPlayer");
        bot->SetDontDestroyOnLoad();
        AutoPlayer* player = bot->AddComponent<AutoPlayer>();
        player->miss = cl.miss;
        player->json = cl.json;
        player->levels = cl.levels ? *cl.levels : 0;
    };
}

}  // namespace

int main(int argc, char** argv) {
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
        std::fprintf(stderr, "orchard: content folder not found: %s\n", content.c_str());
        return 1;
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

    if (cl.ads) {
        platform::AdsMode mode;
        if (platform::Settings::ParseAdsMode(*cl.ads, mode)) platform::Settings::SetAdsMode(mode);
    }

    QuitSignal::Install();
    const std::function<void()> boot = BootScene(cl);
    FrameStats stats;
    FrameStats* statsOrNull = cl.stats ? &stats : nullptr;
    // The report is the last line on stdout, after the bot's lines.
    auto report = [&](int code, const platform::Engine& engine) {
        if (cl.stats) std::printf("%s\n", stats.Json(engine.objectCount()).c_str());
        return code;
    };
    if (cl.screenshot) {
        platform::Application::SetHeadless(true);
        platform::Engine engine;
        OffscreenHost host(engine, cl.width > 0 ? cl.width : 540, cl.height > 0 ? cl.height : 1080, boot);
        host.SetStats(statsOrNull);
        return report(host.Run(*cl.screenshot, cl.frames ? *cl.frames : 120), engine);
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
            return report(host.Run(options), engine);
        }
        std::fprintf(stderr, "orchard: no display found; run with --headless (or --screenshot FILE.png)\n");
        // Without a display the bot shows what the game does, a few levels at full speed.
        cl.autoplay = true;
        if (!cl.levels) cl.levels = 3;
    }
    platform::Application::SetHeadless(true);
    platform::Engine engine;
    HeadlessHost host(engine, BootScene(cl));
    host.SetStats(statsOrNull);
    // The bot plays until its levels are done; a plain headless run stops after 600 frames.
    int frames = cl.frames ? *cl.frames : (cl.autoplay ? -1 : 600);
    if (cl.autoplay && !cl.levels && !cl.frames) frames = 60 * 60 * 10;
    return report(host.Run(frames), engine);
}
