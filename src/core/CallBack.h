#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

class EventCenter;

namespace callback_detail {

/// The compiler's name of a type, demangled where the runtime can ("Foo", "std::vector<int>").
std::string DemangledTypeName(const std::type_info& type);

/// A fresh id for a callback made from a lambda or other function object (never 0, never reused).
std::uint64_t NextCallBackId();

/// Identity of one callback entry: what it calls and on which object, so the same listener can be
/// found again when it is removed.
struct Key {
    /// Room for the bytes of any member function pointer the supported compilers produce.
    static constexpr std::size_t kFunctionBytes = 16;

    /// The listener object; null for free functions and for lambdas without an owner.
    const void* target = nullptr;
    /// Address of a tag per kind of function (free, member of which class, lambda id, caller key), so
    /// equal bytes of different kinds never compare equal.
    const void* kind = nullptr;
    /// The function pointer's bytes, or the lambda's id or caller key; unused bytes are zero.
    unsigned char function[kFunctionBytes] = {};
};

/// True when both keys name the same function on the same target.
inline bool operator==(const Key& a, const Key& b) {
    return a.target == b.target && a.kind == b.kind && std::memcmp(a.function, b.function, Key::kFunctionBytes) == 0;
}

/// One tag object per kind; only its address is used.
template <typename Kind>
struct KindTag {
    static constexpr char tag = 0;
};

/// Kind of entries made from a function object, identified by a generated id.
struct GeneratedIdKind {};
/// Kind of entries made from a function object, identified by the caller's owner and key.
struct CallerKeyKind {};

}  // namespace callback_detail

/// Name of a bare argument type as callback type names show it ("int", "std::string"). Falls back to
/// the demangled compiler name; specialise it for a game type to give that type a short name.
template <typename T>
struct CallBackArgName {
    /// The type's display name.
    static std::string Get() {
        if constexpr (std::is_same_v<T, bool>) return "bool";
        else if constexpr (std::is_same_v<T, char>) return "char";
        else if constexpr (std::is_same_v<T, int>) return "int";
        else if constexpr (std::is_same_v<T, unsigned int>) return "unsigned int";
        else if constexpr (std::is_same_v<T, std::int64_t>) return "int64_t";
        else if constexpr (std::is_same_v<T, std::uint64_t>) return "uint64_t";
        else if constexpr (std::is_same_v<T, float>) return "float";
        else if constexpr (std::is_same_v<T, double>) return "double";
        else if constexpr (std::is_same_v<T, std::string>) return "std::string";
        else if constexpr (std::is_same_v<T, std::string_view>) return "std::string_view";
        else if constexpr (std::is_same_v<T, const char*>) return "const char*";
        else return callback_detail::DemangledTypeName(typeid(T));
    }
};

/// A callback type at run time: one object per CallBack<Args...>, compared by address. The event
/// table keeps it beside each stored callback to check the type of later adds, removes and broadcasts.
struct CallBackType {
    /// Produces the type's name for messages ("CallBack", "CallBack<int, std::string>").
    std::string (*name)();
};

/// A listener callback taking Args (at most five) and returning nothing: an ordered, immutable list
/// of (target, function) entries, called in order with the same arguments.
///
/// An entry made from an object and a member function, or from a free function, compares equal to
/// any entry made the same way, so a listener can be removed by building the callback again:
///     EventCenter::AddListener(EventType::win, CallBack<>(this, &GM::OnWin));
///     EventCenter::RemoveListener(EventType::win, CallBack<>(this, &GM::OnWin));
/// An entry made from a lambda gets a new id on creation; keep the callback value (or a copy) to
/// remove it, or give it an owner and key with Keyed().
///
/// Copies share the list; combining or removing makes a new list, so a callback being invoked is never
/// changed under its own feet.
template <typename... Args>
class CallBack {
    static_assert(sizeof...(Args) <= 5, "a callback takes at most five arguments");

public:
    /// A callback with no entries; invoking it does nothing.
    CallBack() = default;

    /// A callback calling a free function (or a static member function).
    CallBack(void (*function)(Args...)) {
        if (function == nullptr) throw std::invalid_argument(TypeName() + ": null function");
        Entry entry;
        entry.key.kind = &callback_detail::KindTag<void (*)(Args...)>::tag;
        StoreBytes(entry.key, function);
        entry.invoke = &CallFree;
        list_ = std::make_shared<const List>(List{std::move(entry)});
    }

    /// A callback calling `method` on `target` (which must outlive its registration).
    template <typename C, typename M>
        requires std::is_convertible_v<C*, M*>
    CallBack(C* target, void (M::*method)(Args...)) {
        MakeMember<M, void (M::*)(Args...)>(static_cast<const M*>(target), method);
    }

    /// A callback calling the const `method` on `target` (which must outlive its registration).
    template <typename C, typename M>
        requires std::is_convertible_v<const C*, const M*>
    CallBack(const C* target, void (M::*method)(Args...) const) {
        MakeMember<M, void (M::*)(Args...) const>(static_cast<const M*>(target), method);
    }

    /// A callback calling a copy of `callable` (a lambda or other function object), under a new id.
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, CallBack> && !std::is_pointer_v<std::decay_t<F>> &&
                 std::is_invocable_v<std::decay_t<F>&, const Args&...>)
    explicit CallBack(F&& callable) {
        const std::uint64_t id = callback_detail::NextCallBackId();
        MakeStored(nullptr, &callback_detail::KindTag<callback_detail::GeneratedIdKind>::tag, id,
                   std::forward<F>(callable));
    }

    /// A callback calling a copy of `callable`, identified by `owner` and `key`: any two callbacks made
    /// with the same owner and key compare equal, so the caller can remove it without keeping it.
    template <typename F>
        requires(std::is_invocable_v<std::decay_t<F>&, const Args&...>)
    static CallBack Keyed(const void* owner, std::uint64_t key, F&& callable) {
        CallBack callBack;
        callBack.MakeStored(owner, &callback_detail::KindTag<callback_detail::CallerKeyKind>::tag, key,
                            std::forward<F>(callable));
        return callBack;
    }

    /// Calls every entry in list order with the same arguments. An exception from an entry stops the
    /// call there and reaches the caller.
    void operator()(const Args&... args) const {
        const std::shared_ptr<const List> held = list_;
        if (held) InvokeList(*held, args...);
    }

    /// This callback's entries followed by `other`'s.
    friend CallBack operator+(const CallBack& a, const CallBack& b) {
        if (b.Count() == 0) return a;
        if (a.Count() == 0) return b;
        List joined(*a.list_);
        joined.insert(joined.end(), b.list_->begin(), b.list_->end());
        return CallBack(std::make_shared<const List>(std::move(joined)));
    }

    /// `a` without the last contiguous run of entries equal to `b`'s entries; `a` unchanged (sharing
    /// its list) when there is no such run or `b` is empty.
    friend CallBack operator-(const CallBack& a, const CallBack& b) {
        const std::size_t n = a.Count();
        const std::size_t m = b.Count();
        if (m == 0 || m > n) return a;
        for (std::size_t start = n - m + 1; start-- > 0;) {
            if (!RunMatches(*a.list_, start, *b.list_)) continue;
            if (m == n) return CallBack();
            List rest;
            rest.reserve(n - m);
            rest.insert(rest.end(), a.list_->begin(), a.list_->begin() + static_cast<std::ptrdiff_t>(start));
            rest.insert(rest.end(), a.list_->begin() + static_cast<std::ptrdiff_t>(start + m), a.list_->end());
            return CallBack(std::make_shared<const List>(std::move(rest)));
        }
        return a;
    }

    /// Appends `other`'s entries.
    CallBack& operator+=(const CallBack& other) { return *this = *this + other; }
    /// Removes the last run of `other`'s entries.
    CallBack& operator-=(const CallBack& other) { return *this = *this - other; }

    /// True when both hold entries naming the same functions and targets in the same order.
    friend bool operator==(const CallBack& a, const CallBack& b) {
        return a.Count() == b.Count() && (a.Count() == 0 || RunMatches(*a.list_, 0, *b.list_));
    }

    /// Number of entries.
    std::size_t Count() const { return list_ ? list_->size() : 0; }
    /// True when there are no entries.
    bool Empty() const { return Count() == 0; }

    /// The type's name for messages: "CallBack", "CallBack<int>", "CallBack<int, std::string>".
    static std::string TypeName() {
        if constexpr (sizeof...(Args) == 0) {
            return "CallBack";
        } else {
            std::string name = "CallBack<";
            bool first = true;
            ((name += (first ? "" : ", ") + ArgName<Args>(), first = false), ...);
            return name + ">";
        }
    }

    /// The run-time identity of this callback type.
    static const CallBackType& Type() { return type_; }

private:
    friend class EventCenter;

    struct Entry;
    using Invoker = void (*)(const Entry&, const Args&...);
    using List = std::vector<Entry>;

    struct Entry {
        callback_detail::Key key;
        Invoker invoke = nullptr;
        std::shared_ptr<void> callable;
    };

    static constexpr CallBackType type_{&CallBack::TypeName};

    explicit CallBack(std::shared_ptr<const List> list) : list_(std::move(list)) {}

    // The event table keeps lists without their type; these two convert back and forth.
    std::shared_ptr<const void> Erased() const { return list_; }
    static CallBack FromErased(const std::shared_ptr<const void>& list) {
        return CallBack(std::shared_ptr<const List>(list, static_cast<const List*>(list.get())));
    }

    static void InvokeList(const List& list, const Args&... args) {
        for (const Entry& entry : list) entry.invoke(entry, args...);
    }

    static bool RunMatches(const List& list, std::size_t start, const List& run) {
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (!(list[start + i].key == run[i].key)) return false;
        }
        return true;
    }

    template <typename T>
    static std::string ArgName() {
        using Bare = std::remove_cv_t<std::remove_reference_t<T>>;
        std::string name = CallBackArgName<Bare>::Get();
        if constexpr (std::is_const_v<std::remove_reference_t<T>>) name = "const " + name;
        if constexpr (std::is_lvalue_reference_v<T>) name += "&";
        if constexpr (std::is_rvalue_reference_v<T>) name += "&&";
        return name;
    }

    template <typename P>
    static void StoreBytes(callback_detail::Key& key, const P& pointer) {
        static_assert(sizeof(P) <= callback_detail::Key::kFunctionBytes, "function pointer too large");
        std::memcpy(key.function, &pointer, sizeof(P));
    }

    template <typename P>
    static P LoadBytes(const callback_detail::Key& key) {
        P pointer{};
        std::memcpy(&pointer, key.function, sizeof(P));
        return pointer;
    }

    template <typename M, typename Method>
    void MakeMember(const M* target, Method method) {
        if (target == nullptr) throw std::invalid_argument(TypeName() + ": null target object");
        if (method == nullptr) throw std::invalid_argument(TypeName() + ": null member function");
        Entry entry;
        entry.key.target = target;
        entry.key.kind = &callback_detail::KindTag<Method>::tag;
        StoreBytes(entry.key, method);
        entry.invoke = &CallMember<M, Method>;
        list_ = std::make_shared<const List>(List{std::move(entry)});
    }

    template <typename F>
    void MakeStored(const void* owner, const void* kind, std::uint64_t id, F&& callable) {
        Entry entry;
        entry.key.target = owner;
        entry.key.kind = kind;
        StoreBytes(entry.key, id);
        entry.invoke = &CallStored<std::decay_t<F>>;
        entry.callable = std::make_shared<std::decay_t<F>>(std::forward<F>(callable));
        list_ = std::make_shared<const List>(List{std::move(entry)});
    }

    static void CallFree(const Entry& entry, const Args&... args) {
        LoadBytes<void (*)(Args...)>(entry.key)(args...);
    }

    template <typename M, typename Method>
    static void CallMember(const Entry& entry, const Args&... args) {
        // The target was given as a non-const pointer whenever Method is non-const.
        M* object = const_cast<M*>(static_cast<const M*>(entry.key.target));
        (object->*LoadBytes<Method>(entry.key))(args...);
    }

    template <typename F>
    static void CallStored(const Entry& entry, const Args&... args) {
        (*static_cast<F*>(entry.callable.get()))(args...);
    }

    std::shared_ptr<const List> list_;
};
