/*
 * Builds a snapshot of the game from its singletons, the page manager and the player found in the
 * scene. Pages and controls are looked up afresh on each call, so the answer follows windows as
 * they open and close. Controls are found by their path below the page, so renaming a node in the
 * hierarchy turns its tap point into null.
 */
#include "app/WebProbe.h"

#include <nlohmann/json.hpp>

#include "core/GM.h"
#include "core/GameData.h"
#include "gameplay/Player.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Screen.h"
#include "platform/ui/UiSystem.h"
#include "ui/UIPageManager.h"

namespace {

// The page's live copy when it is shown.
platform::GameObject* ShownPage(PageType type) {
    platform::GameObject* page = UIPageManager::instance().pageObject(type);
    return page && page->activeInHierarchy() ? page : nullptr;
}

// The screen point of a shown control below a shown page, else null.
nlohmann::json TapPoint(PageType type, const char* path) {
    platform::GameObject* page = ShownPage(type);
    if (!page) return nullptr;
    platform::Transform* control = page->transform().Find(path);
    // A control can be switched off while its page is shown; it then has no point to tap.
    if (!control || !control->gameObject().activeInHierarchy()) return nullptr;
    platform::Vector2 at = platform::UiSystem::Get().ScreenPointOf(control->gameObject());
    return {at.x, at.y};
}

}  // namespace

std::string WebProbe::Json() {
    nlohmann::json out;
    // The singletons are asked whether they exist before Instance() is used below.
    if (!GM::Exists() || !GameData::Exists() || !platform::GameObject::Find("Canvas")) {
        out["booted"] = false;
        return out.dump();
    }
    out["booted"] = true;
    out["state"] = GM::Instance().gameState == GameState::running ? "running" : "ready";
    const GameDataStruct& record = GameData::Instance()._gameData;
    out["level"] = record._level;
    out["coins"] = record._money;
    out["screen"] = {platform::Screen::width(), platform::Screen::height()};
    out["pages"] = {{"main", ShownPage(PageType::main) != nullptr},
                    {"shop", ShownPage(PageType::shop) != nullptr},
                    {"win", ShownPage(PageType::win) != nullptr},
                    {"lose", ShownPage(PageType::lose) != nullptr}};
    out["taps"] = {{"shop", TapPoint(PageType::main, "RightAre/SwordBtn")},
                   {"close", TapPoint(PageType::shop, "close_btn")},
                   {"next", TapPoint(PageType::win, "bg/next_btn")}};
    // Both keys are set to null first, so a reader finds them even without a player. A player
    // without a weapon still reports the point it follows.
    out["sword"] = nullptr;
    out["swordScreen"] = nullptr;
    if (Player* player = platform::GameObject::FindObjectOfType<Player>()) {
        if (platform::GameObject* weapon = player->weapon()) {
            platform::Vector3 p = weapon->transform().position();
            out["sword"] = {p.x, p.y, p.z};
        }
        platform::Vector2 s = player->targetPosition();
        out["swordScreen"] = {s.x, s.y};
    }
    return out.dump();
}
