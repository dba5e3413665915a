#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/CallBack.h"
#include "core/EventCenter.h"
#include "core/EventCenterError.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "core/RefHolder.h"
#include "gameplay/Fruit.h"
#include "gameplay/FruitSliceable.h"
#include "gameplay/Player.h"
#include "gameplay/PlayRecord.h"
#include "level/BezierMove.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Screen.h"
#include "platform/time/Time.h"
#include "platform/ui/UiSystem.h"
#include "ui/Lose_Window.h"
#include "ui/Win_Window.h"

using platform::Camera;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// A clip's resource name without its extension ("sfx_cut_1.wav" -> "sfx_cut_1").
std::string SoundName(const std::string& clip) {
    const size_t dot = clip.rfind('.');
    return dot == std::string::npos ? clip : clip.substr(0, dot);
}

// The shown page carrying window component W (hidden pages are inactive and not found).
template <typename W>
GameObject* ShownWindow() {
    W* window = GameObject::FindObjectOfType<W>();
    return window ? &window->gameObject() : nullptr;
}

}  // namespace

void AutoPlayer::OnCreate() {
    EventCenter::AddListener(EventType::win, CallBack<>(this, &AutoPlayer::OnWin));
    EventCenter::AddListener(EventType::lose, CallBack<>(this, &AutoPlayer::OnLose));
    EventCenter::AddListener(EventType::level_changed, CallBack<>(this, &AutoPlayer::OnLevelChanged));
    EventCenter::AddListener(EventType::on_slice_big, CallBack<>(this, &AutoPlayer::OnGiftHit));
    levelStart_ = platform::Time::timeAsDouble();
    levelRealStart_ = platform::Time::realtimeSinceStartupAsDouble();
}

double AutoPlayer::LevelSeconds() const { return platform::Time::realtimeSinceStartupAsDouble() - levelRealStart_; }

void AutoPlayer::Line(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// Starts the event lines once the flags are set (they are set after the creation hook).
void AutoPlayer::WatchEvents() {
    if (watching_ || !events) return;
    watching_ = true;
    platform::Engine& engine = platform::Engine::Current();
    engine.GetSystem<PlayRecord>().listener = [this](const PlayEvent& event) { OnPlay(event); };
    engine.GetSystem<platform::AudioSystem>().SetPlayListener([this](const platform::AudioClip& clip) {
        char text[160];
        std::snprintf(text, sizeof text, "{\"event\":\"sound\",\"t\":%.3f,\"name\":\"%s\"}", LevelSeconds(),
                      SoundName(clip.name()).c_str());
        Line(text);
    });
}

void AutoPlayer::OnDestroy() {
    // The bus may already have been cleared (a test resetting it first): nothing is left to take.
    auto remove = [this](EventType type, void (AutoPlayer::*method)()) {
        try {
            EventCenter::RemoveListener(type, CallBack<>(this, method));
        } catch (const EventCenterError&) {
        }
    };
    remove(EventType::win, &AutoPlayer::OnWin);
    remove(EventType::lose, &AutoPlayer::OnLose);
    remove(EventType::level_changed, &AutoPlayer::OnLevelChanged);
    remove(EventType::on_slice_big, &AutoPlayer::OnGiftHit);
    if (!watching_) return;
    platform::Engine& engine = platform::Engine::Current();
    engine.GetSystem<PlayRecord>().listener = nullptr;
    engine.GetSystem<platform::AudioSystem>().SetPlayListener(nullptr);
}

void AutoPlayer::OnPlay(const PlayEvent& event) {
    char text[160];
    double t = LevelSeconds();
    switch (event.kind) {
        case PlayEvent::Kind::thrown:
            std::snprintf(text, sizeof text, "{\"event\":\"throw\",\"t\":%.3f}", t);
            if (firstThrow_ < 0.0 && running_) firstThrow_ = t - runStart_;
            break;
        case PlayEvent::Kind::cut:
            std::snprintf(text, sizeof text, "{\"event\":\"cut\",\"t\":%.3f,\"pieces\":%d,\"paid\":%d,\"whole\":%s}", t,
                          event.pieces, event.paid, event.whole ? "true" : "false");
            break;
        case PlayEvent::Kind::breach:
            std::snprintf(text, sizeof text, "{\"event\":\"breach\",\"t\":%.3f,\"seen_s\":%.3f}", t, event.seenSeconds);
            break;
    }
    Line(text);
}

void AutoPlayer::OnGiftHit() {
    if (!events) return;
    char text[96];
    std::snprintf(text, sizeof text, "{\"event\":\"gift_hit\",\"t\":%.3f,\"paid\":20}", LevelSeconds());
    Line(text);
}

// Slow motion is read off the engine once a frame; the pace of the run (seconds
// to the first throw, the longest stretch with no whole fruit in flight and the gift not yet
// reached) is followed here too.
bool AutoPlayer::WholeFruitInFlight() {
    for (BezierMove* flight : GameObject::FindObjectsOfTypeAnyOrder<BezierMove>()) {
        if (!flight->stepping()) continue;
        const FruitSliceable* sliceable = flight->gameObject().GetComponent<FruitSliceable>();
        if (sliceable && sliceable->fruitType == FruitType::full) return true;
    }
    return false;
}

void AutoPlayer::TrackPace(bool running) {
    if (!watching_) return;
    char text[128];
    double t = LevelSeconds();
    bool slow = platform::Time::timeScale() < 1.0f;
    if (slow != slow_) {
        slow_ = slow;
        std::snprintf(text, sizeof text, "{\"event\":\"slow\",\"t\":%.3f,\"on\":%s}", t, slow ? "true" : "false");
        Line(text);
    }
    if (running && !running_) {
        running_ = true;
        runStart_ = t;
        idleSince_ = t;
        busy_ = false;
        std::snprintf(text, sizeof text, "{\"event\":\"run\",\"t\":%.3f}", t);
        Line(text);
    }
    if (!running_) return;
    bool busy = WholeFruitInFlight();
    if (GameObject* gift = GameObject::FindWithTag("gift")) {
        Camera* cam = Camera::main();
        if (cam && Vector3::Distance(gift->transform().position(), cam->transform().position()) < 7.0f) busy = true;
    }
    if (busy && !busy_) longestGap_ = std::max(longestGap_, t - idleSince_);
    if (!busy && busy_) idleSince_ = t;
    busy_ = busy;
}

void AutoPlayer::Report(const char* result, int level, int coins) {
    levelOver_ = true;
    double seconds = platform::Time::timeAsDouble() - levelStart_;
    int money = GameData::Instance()._gameData._money;
    if (json && watching_) {
        double t = LevelSeconds();
        if (running_ && !busy_) longestGap_ = std::max(longestGap_, t - idleSince_);
        std::printf("{\"event\":\"level\",\"level\":%d,\"result\":\"%s\",\"coins\":%d,\"money\":%d,\"seconds\":%.1f,"
                    "\"first_throw_s\":%.2f,\"longest_gap_s\":%.2f}\n",
                    level, result, coins, money, seconds, firstThrow_, longestGap_);
    } else if (json) {
        std::printf("{\"event\":\"level\",\"level\":%d,\"result\":\"%s\",\"coins\":%d,\"money\":%d,\"seconds\":%.1f}\n",
                    level, result, coins, money, seconds);
    } else {
        std::printf("level %d: %s, %d coins this level, %d in total, %.1f s\n", level, result, coins, money, seconds);
    }
    std::fflush(stdout);
}

void AutoPlayer::OnWin() {
    ++won_;
    // The game manager has already raised the level.
    Report("won", GameData::Instance()._gameData._level - 1, RefHolder::Instance().levelCoin);
}

void AutoPlayer::OnLevelChanged() {
    // A new course: later losses belong to it, and its clock starts now.
    awaitingRestart_ = false;
    levelStart_ = platform::Time::timeAsDouble();
    levelRealStart_ = platform::Time::realtimeSinceStartupAsDouble();
    running_ = false;
    levelOver_ = false;
    firstThrow_ = -1.0;
    longestGap_ = 0.0;
    busy_ = false;
}

void AutoPlayer::OnLose() {
    if (awaitingRestart_) return;
    awaitingRestart_ = true;
    ++lost_;
    Report("lost", GameData::Instance()._gameData._level, RefHolder::Instance().levelCoin);
}

void AutoPlayer::OnQuit() {
    if (json) {
        std::printf("{\"event\":\"summary\",\"played\":%d,\"won\":%d,\"lost\":%d,\"money\":%d,\"level\":%d}\n",
                    played(), won_, lost_, GameData::Instance()._gameData._money, GameData::Instance()._gameData._level);
    } else {
        std::printf("played %d levels: %d won, %d lost; %d coins; next level %d\n", played(), won_, lost_,
                    GameData::Instance()._gameData._money, GameData::Instance()._gameData._level);
    }
    std::fflush(stdout);
}

bool AutoPlayer::PressButton(GameObject* page, const char* path) {
    if (!page) return false;
    windowWait_ += platform::Time::unscaledDeltaTime();
    if (windowWait_ < 0.6f) return true;
    platform::Transform* button = page->transform().Find(path);
    if (!button) return true;
    windowWait_ = 0.0f;
    if (pressed_) {
        platform::Engine::Current().virtualPointer().Release();
        pressed_ = false;
    }
    platform::UiSystem& ui = platform::Engine::Current().GetSystem<platform::UiSystem>();
    platform::Engine::Current().virtualPointer().Click(ui.ScreenPointOf(button->gameObject()));
    return true;
}

void AutoPlayer::Steer(Vector2 target) {
    platform::VirtualPointer& vp = platform::Engine::Current().virtualPointer();
    GameObject* playerObject = RefHolder::Instance().player.get();
    Player* player = playerObject ? playerObject->GetComponent<Player>() : nullptr;
    if (!player) return;
    if (!pressed_) {
        pointer_ = {static_cast<float>(platform::Screen::width()) * 0.5f, static_cast<float>(platform::Screen::height()) * 0.5f};
        vp.Press(pointer_);
        pressed_ = true;
        return;
    }
    // The sword follows the pointer's motion, so move the pointer by what the sword still lacks,
    // at most a hand's speed per frame.
    Vector2 need = target - player->targetPosition();
    float most = static_cast<float>(platform::Screen::height()) * 0.06f;
    if (need.Magnitude() > most) need = need.Normalized() * most;
    pointer_ += need;
    vp.MoveTo(pointer_);
}

void AutoPlayer::OnFrame() {
    WatchEvents();
    TrackPace(GM::Instance().gameState == GameState::running && !levelOver_);
    if (levels > 0 && played() >= levels) {
        platform::Engine::Current().RequestQuit();
        return;
    }
    if (PressButton(ShownWindow<Win_Window>(), "bg/next_btn")) return;
    if (PressButton(ShownWindow<Lose_Window>(), "bg/back_btn")) return;
    windowWait_ = 0.0f;

    GM& gm = GM::Instance();
    platform::VirtualPointer& vp = platform::Engine::Current().virtualPointer();
    Vector2 centre{static_cast<float>(platform::Screen::width()) * 0.5f, static_cast<float>(platform::Screen::height()) * 0.5f};
    if (gm.gameState == GameState::ready) {
        if (!RefHolder::Instance().canStart) return;
        // Drag more than ten pixels to start the run.
        if (startStep_ == 0) {
            if (pressed_) vp.Release();
            pointer_ = centre;
            vp.Press(pointer_);
            pressed_ = true;
            startStep_ = 1;
        } else {
            pointer_ += Vector2{0.0f, 40.0f};
            vp.MoveTo(pointer_);
            startStep_ = 0;
        }
        return;
    }
    startStep_ = 0;
    Camera* cam = Camera::main();
    if (!cam) return;
    Vector3 eye = cam->transform().position();

    // The gift: stroke back and forth across it while it is in front of the player.
    if (GameObject* gift = GameObject::FindWithTag("gift")) {
        Vector3 s = cam->WorldToScreenPoint(gift->transform().position());
        if (s.z > 0.0f && Vector3::Distance(gift->transform().position(), eye) < 7.0f) {
            sweep_ += platform::Time::unscaledDeltaTime() * 5.0f;
            float side = std::sin(sweep_ * 3.14159f) * static_cast<float>(platform::Screen::width()) * 0.35f;
            Steer({s.x + side, s.y});
            return;
        }
    }

    // The nearest thrown, whole fruit in front of the camera; of two as near, the first in the
    // scene. By component, not by tag: slow motion may have taken the tag off a whole fruit.
    // Where a fruit is comes first: its kind is looked up only for one that would be the best.
    // The fruit are looked at in any order, and again in scene order only when two tie. A fruit
    // whose distance is not a number is never the best.
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    bool tie = false;
    auto consider = [&](Fruit* fruit, bool ordered) {
        GameObject* go = &fruit->gameObject();
        const Vector3 at = go->transform().position();
        float d = Vector3::Distance(at, eye);
        if (!(d <= bestDistance) || (ordered && d == bestDistance) || cam->WorldToScreenPoint(at).z <= 0.3f) return;
        FruitSliceable* sliceable = go->GetComponent<FruitSliceable>();
        if (!sliceable || sliceable->fruitType != FruitType::full) return;
        if (d == bestDistance) tie = true;
        best = go;
        bestDistance = d;
    };
    for (Fruit* fruit : GameObject::FindObjectsOfTypeAnyOrder<Fruit>()) consider(fruit, false);
    if (tie) {
        best = nullptr;
        bestDistance = std::numeric_limits<float>::max();
        for (Fruit* fruit : GameObject::FindObjectsOfType<Fruit>()) consider(fruit, true);
    }
    // The never-cutting bot holds the sword in a top corner all along, its blade pointing off the
    // screen: thrown fruit homes in on the middle of the view, so it never meets the sword there.
    if (miss) {
        Steer({centre.x * 0.1f, centre.y * 1.9f});
        return;
    }
    if (!best) {
        Steer(centre);
        return;
    }
    Vector3 s = cam->WorldToScreenPoint(best->transform().position());
    Steer({s.x, s.y});
}
