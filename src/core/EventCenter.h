#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "core/CallBack.h"
#include "core/EventCenterError.h"
#include "core/EventType.h"

/// The game's publish/subscribe hub, keyed by EventType. Each event is bound to one callback type,
/// fixed by its first listener and checked on every later add, remove and broadcast; a mismatch
/// throws EventCenterError and leaves the table as it was.
///
/// A game object registers a member function and removes it by building the same callback again:
///     EventCenter::AddListener(EventType::win, CallBack<>(this, &GM::OnWin));
///     EventCenter::RemoveListener(EventType::win, CallBack<>(this, &GM::OnWin));
///
/// Main thread only; nothing is locked, and nothing may use the bus from another file's static
/// initialisers (the table itself is made during static initialisation). A broadcast calls the list
/// stored when it began: listeners added or removed by a running listener take effect from the next
/// broadcast, so an object whose listener is removed during a broadcast must stay alive until that
/// broadcast returns.
class EventCenter {
public:
    /// Appends `callBack`'s entries to the event's list; adding the same callback twice calls it twice.
    template <typename... Args>
    static void AddListener(EventType eventType, const CallBack<Args...>& callBack);

    /// Removes the last contiguous run of `callBack`'s entries from the event's list; a callback that
    /// is not in the list changes nothing. The event's entry goes away when its list becomes empty.
    template <typename... Args>
    static void RemoveListener(EventType eventType, const CallBack<Args...>& callBack);

    /// Calls the event's listeners in the order added; nothing happens when the event has no entry.
    /// The argument types pick the callback type (CallBack<Args...>), which must be the stored one;
    /// name them when deduction would differ: Broadcast<std::string>(eventType, "text").
    template <typename... Args>
    static void Broadcast(EventType eventType, Args... args);

    /// Number of listener entries registered for the event (0 when it has no entry).
    static std::size_t ListenerCount(EventType eventType);

    /// Empties the table so each test starts from a fresh bus. Tests only.
    static void ResetForTests();

private:
    // A table value: a stored callback without its type, or the empty value (type null).
    struct Slot {
        const CallBackType* type = nullptr;
        std::shared_ptr<const void> list;
        std::size_t count = 0;
    };

    // Makes the event's entry (empty) if there is none; throws when the stored type differs.
    static Slot& OnListenerAdding(EventType eventType, const CallBackType& callBackType);
    // Throws when the event has no entry, an empty one, or one of a different type.
    static Slot& OnListenerRemoving(EventType eventType, const CallBackType& callBackType);
    // Deletes the event's entry once its list is empty.
    static void OnListenerRemoved(EventType eventType);
    // Drops an entry that AddListener made but could not fill.
    static void AbandonAdding(EventType eventType);
    [[noreturn]] static void FailBroadcast(EventType eventType);

    static std::map<EventType, Slot> m_EventTable;
};

template <typename... Args>
void EventCenter::AddListener(EventType eventType, const CallBack<Args...>& callBack) {
    static_assert(sizeof...(Args) <= 5, "listeners take at most five arguments");
    Slot& slot = OnListenerAdding(eventType, CallBack<Args...>::Type());
    try {
        const CallBack<Args...> joined =
            slot.type == nullptr ? callBack : CallBack<Args...>::FromErased(slot.list) + callBack;
        if (joined.Empty()) {
            // An empty callback adds nothing; an event never keeps an entry without listeners.
            if (slot.type == nullptr) AbandonAdding(eventType);
            return;
        }
        slot.list = joined.Erased();
        slot.count = joined.Count();
        slot.type = &CallBack<Args...>::Type();
    } catch (...) {
        if (slot.type == nullptr) AbandonAdding(eventType);
        throw;
    }
}

template <typename... Args>
void EventCenter::RemoveListener(EventType eventType, const CallBack<Args...>& callBack) {
    static_assert(sizeof...(Args) <= 5, "listeners take at most five arguments");
    Slot& slot = OnListenerRemoving(eventType, CallBack<Args...>::Type());
    const CallBack<Args...> rest = CallBack<Args...>::FromErased(slot.list) - callBack;
    if (rest.Count() == slot.count) return;
    slot.list = rest.Erased();
    slot.count = rest.Count();
    OnListenerRemoved(eventType);
}

template <typename... Args>
void EventCenter::Broadcast(EventType eventType, Args... args) {
    static_assert(sizeof...(Args) <= 5, "events carry at most five arguments");
    const auto found = m_EventTable.find(eventType);
    if (found == m_EventTable.end()) return;
    if (found->second.type != &CallBack<Args...>::Type()) FailBroadcast(eventType);
    // Holding the list keeps it alive and unchanged even if a listener replaces or erases the entry.
    const CallBack<Args...> snapshot = CallBack<Args...>::FromErased(found->second.list);
    CallBack<Args...>::InvokeList(*snapshot.list_, args...);
}
