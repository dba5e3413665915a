/*
 * Holds the event table and the type-independent half of EventCenter, leaving the header's
 * templates to join, split and invoke the lists. An add takes its slot from OnListenerAdding and
 * fills it, or backs out through AbandonAdding; a removal goes through OnListenerRemoving, stores
 * the shortened list, then calls OnListenerRemoved. Type mismatches throw before the table
 * changes.
 */
#include "core/EventCenter.h"

#include <string>

namespace {

const char* const kAddingWrongType =
    "尝试为事件{0}添加不同类型的委托，当前事件所对应的委托是{1}，要添加的委托类型为{2}";
const char* const kRemovingNoEvent = "移除监听错误：没有事件码{0}";
const char* const kRemovingEmpty = "移除监听错误：事件{0}没有对应的委托";
const char* const kRemovingWrongType =
    "移除监听错误：尝试为事件{0}移除不同类型的委托，当前委托类型为{1}，要移除的委托类型为{2}";
const char* const kBroadcastWrongType = "广播事件错误：事件{0}对应委托具有不同的类型";

// Replaces each "{0}", "{1}", "{2}" with the event name and the two callback type names.
std::string Format(const char* pattern, EventType eventType, const std::string& stored = std::string(),
                   const std::string& passed = std::string()) {
    const std::string values[] = {EventTypeName(eventType), stored, passed};
    std::string text(pattern);
    std::string out;
    out.reserve(text.size() + 64);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a complete placeholder matches; other bytes are copied one by one. Inserted values
        // are not scanned again, so a type name containing "{1}" would stay as it is.
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '0' && text[i + 1] <= '2') {
            out += values[text[i + 1] - '0'];
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::map<EventType, EventCenter::Slot> EventCenter::m_EventTable;

std::size_t EventCenter::ListenerCount(EventType eventType) {
    const auto found = m_EventTable.find(eventType);
    return found == m_EventTable.end() ? 0 : found->second.count;
}

void EventCenter::ResetForTests() { m_EventTable.clear(); }

EventCenter::Slot& EventCenter::OnListenerAdding(EventType eventType, const CallBackType& callBackType) {
    const auto found = m_EventTable.find(eventType);
    // The new slot's type stays null until AddListener fills it. Map references survive other
    // insertions, so the caller can hold this one.
    if (found == m_EventTable.end()) return m_EventTable[eventType];
    Slot& slot = found->second;
    // Addresses suffice because each CallBack<Args...> has one type object: CallBack<int> and
    // CallBack<float> differ here.
    if (slot.type != nullptr && slot.type != &callBackType) {
        throw EventCenterError(Format(kAddingWrongType, eventType, slot.type->name(), callBackType.name()));
    }
    return slot;
}

EventCenter::Slot& EventCenter::OnListenerRemoving(EventType eventType, const CallBackType& callBackType) {
    const auto found = m_EventTable.find(eventType);
    if (found == m_EventTable.end()) throw EventCenterError(Format(kRemovingNoEvent, eventType));
    Slot& slot = found->second;
    if (slot.type == nullptr) throw EventCenterError(Format(kRemovingEmpty, eventType));
    if (slot.type != &callBackType) {
        throw EventCenterError(Format(kRemovingWrongType, eventType, slot.type->name(), callBackType.name()));
    }
    return slot;
}

void EventCenter::OnListenerRemoved(EventType eventType) {
    const auto found = m_EventTable.find(eventType);
    // Erasing ends the caller's Slot reference, so RemoveListener does this last.
    if (found != m_EventTable.end() && found->second.count == 0) m_EventTable.erase(found);
}

void EventCenter::AbandonAdding(EventType eventType) {
    const auto found = m_EventTable.find(eventType);
    // A null type marks an entry never filled; one that already has listeners survives a failed
    // add.
    if (found != m_EventTable.end() && found->second.type == nullptr) m_EventTable.erase(found);
}

void EventCenter::FailBroadcast(EventType eventType) {
    throw EventCenterError(Format(kBroadcastWrongType, eventType));
}
