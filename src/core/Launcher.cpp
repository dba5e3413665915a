/*
 * Runs the start-up sequence: outside services first, then the level seed, then the game manager,
 * the main page and the scene.
 */
#include "core/Launcher.h"

#include "core/GM.h"
#include "core/GameLoader.h"
#include "core/RefHolder.h"
#include "services/AnalyticsEvents.h"
#include "services/FlurryStart.h"
#include "services/OMSDK.h"
#include "services/SocialStart.h"
#include "ui/UIPageManager.h"

void Launcher::OnCreate() {
    OMSDK::Instance().initSDK();
    FlurryStart::Instance().initFlurry();
    SocialStart::Instance().StartSocial();

    platform::GameObject* seed = GameLoader::Instance().LoadLevelSeed();
    seed->SetActive(true);
    // Stored before GM's Init and BuildScene run, so the seed can already be found in RefHolder
    // during both.
    RefHolder::Instance().levelSeedRoot = seed;

    GM::Instance().Init();
    UIPageManager::instance().openPage(PageType::main);
    GM::Instance().BuildScene();
}

void Launcher::OnQuit() { AnalyticsEvents::SendPlayTime(); }
