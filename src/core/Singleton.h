#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace singleton_detail {
/// Reset functions of every singleton made so far (tests start each case from a fresh world).
inline std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace singleton_detail

/// Drops every singleton instance made so far. Used only by tests.
inline void ResetAllSingletonsForTests() {
    for (auto reset : singleton_detail::Resets()) reset();
}

/// A plain single instance, created on first use of Instance() and kept until the process ends.
///
/// A failure in T's constructor reaches the caller after the lock is released; the instance
/// stays unset and the next access tries again. The unlocked first check reads an atomic pointer,
/// so two threads asking at once see either nothing (and wait for the lock) or the finished object.
template <typename T>
class Singleton {
public:
    /// The one T, made on first use.
    static T& Instance() {
        if (T* p = Published().load(std::memory_order_acquire)) return *p;
        std::lock_guard<std::mutex> lock(syncRoot());
        if (!Slot()) {
            Slot() = std::make_unique<T>();
            Published().store(Slot().get(), std::memory_order_release);
            static bool registered = false;
            if (!registered) {
                registered = true;
                singleton_detail::Resets().push_back(&Singleton<T>::ResetForTests);
            }
        }
        return *Slot();
    }

    /// True once the instance exists.
    static bool Exists() { return Published().load(std::memory_order_acquire) != nullptr; }

    /// Drops the instance so the next access makes a fresh one. Used only by tests to start
    /// each case from a new world.
    static void ResetForTests() {
        std::lock_guard<std::mutex> lock(syncRoot());
        Published().store(nullptr, std::memory_order_release);
        Slot().reset();
    }

    virtual ~Singleton() = default;
    /// Per-frame update hook; does nothing and nothing calls it.
    virtual void Update() {}
    /// Late per-frame update hook; does nothing and nothing calls it.
    virtual void LateUpdate() {}

protected:
    Singleton() = default;

private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> instance;
        return instance;
    }
    static std::atomic<T*>& Published() {
        static std::atomic<T*> instance{nullptr};
        return instance;
    }
    static std::mutex& syncRoot() {
        static std::mutex m;
        return m;
    }
};
