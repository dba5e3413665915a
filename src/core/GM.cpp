#include "core/GM.h"

#include "core/CallBack.h"
#include "core/EventCenter.h"
#include "core/GameData.h"
#include "core/GameLoader.h"
#include "core/RefHolder.h"
#include "data/TrailDataMgr.h"
#include "data/WeaponDataMgr.h"
#include "gameplay/Fruit.h"
#include "gameplay/Player.h"
#include "level/LevelCreator.h"
#include "level/LevelPathAnimate.h"
#include "platform/log/Debug.h"
#include "platform/scene/Camera.h"
#include "platform/scene/MissingReferenceError.h"
#include "platform/tween/Tweens.h"
#include "services/AnalyticsEvents.h"
#include "services/Vornix.h"
#include "ui/UIPageManager.h"

using platform::Camera;
using platform::GameObject;
using platform::MissingReferenceError;
using platform::Vector3;

namespace {

// The integer ids a table's rows are keyed by.
std::vector<int32_t> TableIds(const ExcelParser::DataDictionary& rows) {
    std::vector<int32_t> ids;
    for (const auto& row : rows)
        if (const int32_t* id = std::get_if<int32_t>(&row.first)) ids.push_back(*id);
    return ids;
}

}  // namespace

void GM::Init() {
    EventCenter::AddListener(EventType::win, CallBack<>(this, &GM::OnWin));
    EventCenter::AddListener(EventType::lose, CallBack<>(this, &GM::OnLose));
    EventCenter::AddListener(EventType::clickNextLevel, CallBack<>(this, &GM::OnNextLevelClick));
    GameData::Instance().LoadGameData();
    GameData::Instance().BringIntoRange(TableIds(WeaponDataMgr::instance().idDataDic),
                                        TableIds(TrailDataMgr::instance().idDataDic));
    sounds.Load();
    audioClip = sounds.Sound("sound");
    audioSource = Camera::RequireMain().gameObject().GetComponent<platform::AudioSource>();
    // Every kind of fruit now, not in the level change that first shows it.
    GameLoader::Instance().LoadAllFruit();
}

void GM::BuildScene() {
    gameState = GameState::ready;
    RefHolder::Instance().levelCoin = 0;
    isOver = false;
    lostRun_ = false;
    winHeld_ = false;

    GameObject* root = GameObject::Create("root");
    root->transform().SetPosition(Vector3::Zero());
    currentLevel = root;

    GameObject& seed = *RefHolder::Instance().levelSeedRoot;
    auto points = LevelCreator::Instance().CreateLevel(GameData::Instance()._gameData._level, root->transform(),
                                                       seed.transform());

    GameObject* p = LoadPlayer();
    player = p;
    RefHolder::Instance().player = p;
    p->transform().SetParent(&root->transform(), true);
    p->transform().SetLocalPosition(points.front()->position() + Vector3{0.0f, 1.5f, 0.0f});
    p->AddComponent<LevelPathAnimate>()->SetPoints(points);
    UpdateWeaponOrTrail();

    platform::Transform& cam = Camera::RequireMain().transform();
    cam.SetParent(&p->transform(), true);
    cam.SetLocalPosition(Vector3::Zero());
    cam.SetLocalEulerAngles(Vector3::Zero());
}

// While a result window shows, the pieces of the course the next build makes are copied ahead,
// one per frame, so the level change only has to put them in the scene.
void GM::CopyNextCourseAhead() {
    if (GameObject* seed = RefHolder::Instance().levelSeedRoot.get())
        LevelCreator::Instance().CopyAheadFor(GameData::Instance()._gameData._level, seed->transform());
}

GameObject* GM::LoadPlayer() {
    GameObject* p = GameLoader::Instance().LoadPlayer();
    p->transform().SetPosition(Vector3::Zero());
    p->transform().SetLocalScale(Vector3::One());
    return p;
}

void GM::UpdateWeaponOrTrail() {
    Player* component = player->GetComponent<Player>();
    if (!component) throw MissingReferenceError("The player has no Player component.");
    const GameDataStruct& data = GameData::Instance()._gameData;
    component->SetWeapon(data._swordId);
    component->SetTrail(data._trailId);
}

void GM::Run() {
    Vornix::Instance().StartRecord();
    gameState = GameState::running;
    LevelPathAnimate* path = player->GetComponent<LevelPathAnimate>();
    if (!path) throw MissingReferenceError("The player has no LevelPathAnimate component.");
    path->StartAnimate();
}

void GM::PlaySound() {
    try {
        if (!audioClip) throw MissingReferenceError("The sound \"sound\" is not loaded.");
        if (sounds.Has("cut")) {
            sounds.Play("cut", *audioSource);
        } else {
            audioSource->PlayOneShot(*audioClip);
        }
    } catch (...) {
        platform::Debug::Log("err");
    }
}

void GM::PlayEffect(const std::string& effect, float volume) {
    if (platform::AudioSource* source = audioSource.get()) sounds.Play(effect, *source, volume);
}

// The first result of a run stands until the next build: a loss heard while the win window
// shows does nothing, and a win heard while the lose window shows is held for a revive.
void GM::OnWin() {
    if (isOver) {
        if (lostRun_) winHeld_ = true;
        return;
    }
    isOver = true;
    // The gift's burst, then a short tune as the win window rises.
    PlayEffect("gift_burst");
    platform::Tweens::DelayedCall(0.35f, [this] { PlayEffect("win", 0.8f); }, true);
    Vornix::Instance().EndRecord();
    GameDataStruct& data = GameData::Instance()._gameData;
    data.NextLevel();
    CopyNextCourseAhead();
    UIPageManager::instance().openPage(PageType::win);
    AnalyticsEvents::SendLevelComplete(data._level);
    // The won level, and the energy or trail the win window just gave, survive a crash from here.
    GameData::Instance().SaveOrReport();
}

void GM::OnLose() {
    if (isOver) return;
    isOver = true;
    lostRun_ = true;
    PlayEffect("lose", 0.8f);
    CopyNextCourseAhead();
    UIPageManager::instance().openPage(PageType::lose);
    GameOver();
    GameData::Instance().SaveOrReport();
}

void GM::ContinueRun() {
    if (!lostRun_) return;
    isOver = false;
    lostRun_ = false;
    // The run reached its end while the lose window showed (the gift burst behind it).
    if (winHeld_) {
        winHeld_ = false;
        OnWin();
    }
}

void GM::GameOver() { platform::Tweens::Pause(player->transform()); }

void GM::Restart() {
    CleanScene();
    BuildScene();
    EventCenter::Broadcast(EventType::level_changed);
}

void GM::OnNextLevelClick() { NextLevel(); }

void GM::NextLevel() {
    CleanScene();
    BuildScene();
    EventCenter::Broadcast(EventType::level_changed);
}

void GM::CleanScene() {
    Camera::RequireMain().transform().SetParent(nullptr, true);
    platform::Object::DestroyImmediate(currentLevel.get());
    // Thrown fruit and cut pieces fly without a parent, so they outlive "root"; left behind, a
    // whole fruit hovering on the course would end the next run at the new player's breaker.
    for (Fruit* fruit : GameObject::FindObjectsOfType<Fruit>()) platform::Object::DestroyImmediate(&fruit->gameObject());
}

void GM::OnFocus(bool focused) {
    if (!focused) GameData::Instance().SaveOrReport();
}

void GM::OnQuit() { GameData::Instance().SaveOrReport(); }
