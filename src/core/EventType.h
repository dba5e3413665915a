#pragma once

#include <cstdint>
#include <string>

/// The events of the game's event bus. Every event is raised and heard without arguments.
enum class EventType : int32_t {
    win = 0,
    lose = 1,
    clickNextLevel = 2,
    add_money_after_slice = 3,
    level_changed = 4,
    on_slice_big = 5,
    refresh_main_coin = 6,
};

/// The event's name as written in code ("win", "level_changed"); the number for a value outside the list.
inline std::string EventTypeName(EventType eventType) {
    switch (eventType) {
        case EventType::win: return "win";
        case EventType::lose: return "lose";
        case EventType::clickNextLevel: return "clickNextLevel";
        case EventType::add_money_after_slice: return "add_money_after_slice";
        case EventType::level_changed: return "level_changed";
        case EventType::on_slice_big: return "on_slice_big";
        case EventType::refresh_main_coin: return "refresh_main_coin";
    }
    return std::to_string(static_cast<int32_t>(eventType));
}
