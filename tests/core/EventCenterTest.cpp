/*
 * Pins down how CallBack values compare, combine and name themselves, and how EventCenter adds,
 * removes and broadcasts them. Listeners append to one log, so a test can read both who ran and in
 * which order. EventCenter's table is static and outlives a test, so the fixture resets it before
 * and after each one. Refused calls are checked by their exact message and, in several tests, by
 * the listener list staying as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/EventCenter.h"

namespace {

// A game-style listener object: each handler writes "<name>" or "<name>:<args>" to a shared log.
class Listener {
public:
    Listener(std::string name, std::vector<std::string>& calls) : name_(std::move(name)), calls_(calls) {}
    void OnEvent() { calls_.push_back(name_); }
    void OnOther() { calls_.push_back(name_ + "-other"); }
    void OnInt(int value) { calls_.push_back(name_ + ":" + std::to_string(value)); }
    // A const handler, there to show that CallBack takes pointers to const methods too.
    void OnPeek() const { calls_.push_back(name_ + "-peek"); }

private:
    std::string name_;
    // Held by reference, so the log must outlive the listener.
    std::vector<std::string>& calls_;
};

class BaseHandler {
public:
    virtual ~BaseHandler() = default;
    // Adds 1 where the override adds 10, so the total tells which of the two ran.
    virtual void Handle() { ++handled; }
    int handled = 0;
};

class DerivedHandler : public BaseHandler {
public:
    void Handle() override { handled += 10; }
};

struct Coin {};

// A free function has no object through which to reach a test's log, so it counts here. The count
// survives from test to test, and the test that reads it sets it to 0 first.
int g_freeCalls = 0;
void FreeListener() { ++g_freeCalls; }

class EventCenterTest : public ::testing::Test {
protected:
    void SetUp() override { EventCenter::ResetForTests(); }
    void TearDown() override { EventCenter::ResetForTests(); }

    // Runs `action`, which must throw EventCenterError, and returns its message.
    static std::string FailureOf(const std::function<void()>& action) {
        // Only EventCenterError is caught; an exception of another type passes through and fails
        // the test in gtest.
        try {
            action();
        } catch (const EventCenterError& error) {
            return error.what();
        }
        // Reached only when the action returned normally. ADD_FAILURE does not leave the function,
        // so a value is still returned and the caller's comparison goes on.
        ADD_FAILURE() << "no EventCenterError was thrown";
        return std::string();
    }

    // Declared before the listeners because members are built in declaration order and each
    // listener binds a reference to it.
    std::vector<std::string> calls;
    Listener a{"a", calls};
    Listener b{"b", calls};
    Listener c{"c", calls};
};

TEST(EventTypeTest, ValuesAndNamesAreFixed) {
    struct Case {
        EventType type;
        int32_t value;
        const char* name;
    };
    // The names matter beyond this test: EventCenter's failure messages quote them, as the
    // expected texts further down show.
    const Case cases[] = {
        {EventType::win, 0, "win"},
        {EventType::lose, 1, "lose"},
        {EventType::clickNextLevel, 2, "clickNextLevel"},
        {EventType::add_money_after_slice, 3, "add_money_after_slice"},
        {EventType::level_changed, 4, "level_changed"},
        {EventType::on_slice_big, 5, "on_slice_big"},
        {EventType::refresh_main_coin, 6, "refresh_main_coin"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int32_t>(c.type), c.value) << c.name;
        EXPECT_EQ(EventTypeName(c.type), c.name);
    }
    // A value with no enumerator gets its number as its name instead of failing.
    EXPECT_EQ(EventTypeName(static_cast<EventType>(42)), "42");
}

TEST(CallBackTest, TypeNamesListTheArgumentTypes) {
    EXPECT_EQ(CallBack<>::TypeName(), "CallBack");
    EXPECT_EQ(CallBack<int>::TypeName(), "CallBack<int>");
    EXPECT_EQ((CallBack<int, std::string>::TypeName()), "CallBack<int, std::string>");
    EXPECT_EQ((CallBack<float, bool, double, int64_t, const std::string&>::TypeName()),
              "CallBack<float, bool, double, int64_t, const std::string&>");
    // For a user-defined type only the presence of its name is asked, so a qualifier around it,
    // such as the anonymous namespace, is accepted.
    EXPECT_NE(CallBack<Coin>::TypeName().find("Coin"), std::string::npos) << CallBack<Coin>::TypeName();
}

TEST(CallBackTest, EntriesBuiltTheSameWayCompareEqual) {
    std::vector<std::string> calls;
    Listener a{"a", calls};
    Listener b{"b", calls};
    // Identity is the object plus the method, so two callbacks built separately from the same pair
    // are equal, and a change of either one makes them differ. This is what lets a caller remove a
    // listener with a freshly built callback.
    EXPECT_EQ(CallBack<>(&a, &Listener::OnEvent), CallBack<>(&a, &Listener::OnEvent));
    EXPECT_FALSE(CallBack<>(&a, &Listener::OnEvent) == CallBack<>(&b, &Listener::OnEvent));
    EXPECT_FALSE(CallBack<>(&a, &Listener::OnEvent) == CallBack<>(&a, &Listener::OnOther));
    EXPECT_EQ(CallBack<>(&a, &Listener::OnPeek), CallBack<>(&a, &Listener::OnPeek));
    EXPECT_EQ(CallBack<>(&FreeListener), CallBack<>(FreeListener));

    // Each lambda callback is its own identity; copies share it.
    auto lambda = [] {};
    const CallBack<> first(lambda);
    const CallBack<> copy = first;
    EXPECT_EQ(first, copy);
    // Wrapping the same lambda a second time makes a new identity. Code that wants to remove a
    // plain lambda later must therefore keep the CallBack it added, or use Keyed.
    EXPECT_FALSE(first == CallBack<>(lambda));
    int owner = 0;
    // The owner's address and the number make up the identity. The two lambdas are of different
    // types and still do not tell the callbacks apart; 7 against 8 does.
    EXPECT_EQ(CallBack<>::Keyed(&owner, 7, [] {}), CallBack<>::Keyed(&owner, 7, [] {}));
    EXPECT_FALSE(CallBack<>::Keyed(&owner, 7, [] {}) == CallBack<>::Keyed(&owner, 8, [] {}));

    // Combining keeps order; order matters for equality.
    const CallBack<> ab = CallBack<>(&a, &Listener::OnEvent) + CallBack<>(&b, &Listener::OnEvent);
    const CallBack<> ba = CallBack<>(&b, &Listener::OnEvent) + CallBack<>(&a, &Listener::OnEvent);
    EXPECT_EQ(ab.Count(), 2u);
    EXPECT_FALSE(ab == ba);
    ab();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

    // A null object or function is refused on construction, so the error shows up where the
    // callback is built and not in a later broadcast.
    EXPECT_THROW(CallBack<>(static_cast<Listener*>(nullptr), &Listener::OnEvent), std::invalid_argument);
    EXPECT_THROW(CallBack<>(static_cast<void (*)()>(nullptr)), std::invalid_argument);
}

TEST(CallBackTest, InheritedVirtualMethodDispatchesOnTheObject) {
    DerivedHandler derived;
    // The method pointer names the base version, yet the call goes through virtual dispatch:
    // handled ends at 10, not 1.
    const CallBack<> callBack(&derived, &BaseHandler::Handle);
    callBack();
    EXPECT_EQ(derived.handled, 10);
    // The same object reached through a base pointer still gives an equal callback, so either
    // pointer type can be used for removal.
    EXPECT_EQ(callBack, CallBack<>(static_cast<BaseHandler*>(&derived), &BaseHandler::Handle));
}

TEST_F(EventCenterTest, BroadcastWithoutEntryDoesNothing) {
    EXPECT_NO_THROW(EventCenter::Broadcast(EventType::win));
    // An event with no entry is not bound to a type yet, so there is nothing for these arguments
    // to conflict with.
    EXPECT_NO_THROW(EventCenter::Broadcast(EventType::lose, 1, std::string("x")));
    EXPECT_EQ(EventCenter::ListenerCount(EventType::win), 0u);
}

TEST_F(EventCenterTest, ListenersRunInAddOrderAndOncePerAdd) {
    EventCenter::AddListener(EventType::win, CallBack<>(&a, &Listener::OnEvent));
    EventCenter::AddListener(EventType::win, CallBack<>(&b, &Listener::OnEvent));
    // The second add of the same callback is not merged with the first: the listener runs twice
    // and counts as two. The one on lose must stay silent when win is broadcast.
    EventCenter::AddListener(EventType::win, CallBack<>(&a, &Listener::OnEvent));
    EventCenter::AddListener(EventType::lose, CallBack<>(&c, &Listener::OnEvent));

    EventCenter::Broadcast(EventType::win);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(EventCenter::ListenerCount(EventType::win), 3u);
}

TEST_F(EventCenterTest, ArgumentsReachEveryListener) {
    std::vector<std::string> seen;
    const auto record = [&seen](int i, const std::string& s, float f, bool flag, double d) {
        seen.push_back(std::to_string(i) + " " + s + " " + std::to_string(f) + " " + (flag ? "yes" : "no") + " " +
                       std::to_string(d));
    };
    using Five = CallBack<int, std::string, float, bool, double>;
    EventCenter::AddListener(EventType::on_slice_big, Five(record));
    EventCenter::AddListener(EventType::on_slice_big, Five(record));
    // The arguments are spelled with the exact types listed in Five, hence std::string and the f
    // suffix, because a broadcast whose types differ from the entry's is refused.
    EventCenter::Broadcast(EventType::on_slice_big, 3, std::string("coin"), 0.5f, true, 2.25);
    // std::to_string prints floating point values with six decimals, so 0.5 reads 0.500000 and
    // 2.25 reads 2.250000.
    const std::string expected = "3 coin 0.500000 yes 2.250000";
    EXPECT_EQ(seen, (std::vector<std::string>{expected, expected}));

    EventCenter::AddListener(EventType::win, CallBack<int>(&a, &Listener::OnInt));
    EventCenter::Broadcast(EventType::win, 30);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:30"}));
}

TEST_F(EventCenterTest, AddingOtherTypeFailsAndKeepsTheList) {
    EventCenter::AddListener(EventType::win, CallBack<>(&a, &Listener::OnEvent));
    // The first add bound the event to CallBack, so a CallBack<int> is turned away. The message
    // names the bound type first and the rejected one second.
    const std::string message =
        FailureOf([&] { EventCenter::AddListener(EventType::win, CallBack<int>(&b, &Listener::OnInt)); });
    EXPECT_EQ(message, "尝试为事件win添加不同类型的委托，当前事件所对应的委托是CallBack，要添加的委托类型为CallBack<int>");

    EXPECT_EQ(EventCenter::ListenerCount(EventType::win), 1u);
    EventCenter::Broadcast(EventType::win);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(EventCenterTest, BroadcastWithOtherArgumentsFailsBeforeAnyListener) {
    EventCenter::AddListener(EventType::win, CallBack<>(&a, &Listener::OnEvent));
    EventCenter::AddListener(EventType::win, CallBack<>(&b, &Listener::OnEvent));
    // The type check comes before the first call, so neither listener has run when the error is
    // thrown; a half-delivered event would leave "a" in the log.
    EXPECT_EQ(FailureOf([] { EventCenter::Broadcast(EventType::win, 1); }), "广播事件错误：事件win对应委托具有不同的类型");
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventCenterTest, RemovingTheOnlyListenerDeletesTheEntry) {
    const CallBack<> listener(&a, &Listener::OnEvent);
    EventCenter::AddListener(EventType::lose, listener);
    EventCenter::RemoveListener(EventType::lose, CallBack<>(&a, &Listener::OnEvent));

    EXPECT_EQ(EventCenter::ListenerCount(EventType::lose), 0u);
    // The entry goes away with its last listener, so removing once more is an error about a
    // missing event. While other listeners remain, an unknown callback is ignored instead, as the
    // next test shows.
    EXPECT_EQ(FailureOf([&] { EventCenter::RemoveListener(EventType::lose, listener); }), "移除监听错误：没有事件码lose");
    EventCenter::Broadcast(EventType::lose);
    EXPECT_TRUE(calls.empty());
    // With the entry gone the event is no longer bound to CallBack.
    EXPECT_NO_THROW(EventCenter::AddListener(EventType::lose, CallBack<int>(&a, &Listener::OnInt)));
}

// The four callbacks all have the bound type but match nothing: another object, another method, a
// new lambda and an empty one. Removal then returns quietly and leaves the list alone.
TEST_F(EventCenterTest, RemovingAListenerThatWasNeverAddedChangesNothing) {
    EventCenter::AddListener(EventType::win, CallBack<>(&a, &Listener::OnEvent));
    EXPECT_NO_THROW(EventCenter::RemoveListener(EventType::win, CallBack<>(&b, &Listener::OnEvent)));
    EXPECT_NO_THROW(EventCenter::RemoveListener(EventType::win, CallBack<>(&a, &Listener::OnOther)));
    EXPECT_NO_THROW(EventCenter::RemoveListener(EventType::win, CallBack<>([] {})));
    EXPECT_NO_THROW(EventCenter::RemoveListener(EventType::win, CallBack<>()));

    EXPECT_EQ(EventCenter::ListenerCount(EventType::win), 1u);
    EventCenter::Broadcast(EventType::win);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

// The callback to remove may itself hold several entries. It is matched as one unbroken run, and
// when the list holds that run more than once the last one goes.
TEST_F(EventCenterTest, RemovalTakesTheLastContiguousRun) {
    const CallBack<> la(&a, &Listener::OnEvent);
    const CallBack<> lb(&b, &Listener::OnEvent);
    const CallBack<> lc(&c, &Listener::OnEvent);
    struct Case {
        const char* name;
        std::vector<CallBack<>> added;
        CallBack<> removed;
        std::vector<std::string> after;
    };
    // Worked through: a b a without a leaves a b, as the last a is taken. The list a b c a b
    // without a+b loses its final pair and leaves a b c. In a c b the two are present but not side
    // by side, so nothing is removed, and a list of one cannot hold a run of two.
    const Case cases[] = {
        {"single entry, last of two", {la, lb, la}, la, {"a", "b"}},
        {"run of two, last one", {la + lb, lc, la, lb}, la + lb, {"a", "b", "c"}},
        {"run not contiguous", {la, lc, lb}, la + lb, {"a", "c", "b"}},
        {"run longer than the list", {la}, la + la, {"a"}},
    };
    for (const Case& test : cases) {
        // The cases share one test, so the table and the log are both cleared here; SetUp runs
        // only once for the whole loop.
        EventCenter::ResetForTests();
        calls.clear();
        for (const CallBack<>& callBack : test.added) EventCenter::AddListener(EventType::win, callBack);
        EventCenter::RemoveListener(EventType::win, test.removed);
        EventCenter::Broadcast(EventType::win);
        EXPECT_EQ(calls, test.after) << test.name;
    }
}

TEST_F(EventCenterTest, KeyedLambdaCanBeRemovedWithoutKeepingIt) {
    int hits = 0;
    const int owner = 0;
    EventCenter::AddListener(EventType::level_changed, CallBack<>::Keyed(&owner, 1, [&hits] { ++hits; }));
    // The lambda passed here is an empty stand-alone one; the owner's address and the key 1 alone
    // find the listener. Since it is removed before the broadcast, hits stays 0.
    EventCenter::RemoveListener(EventType::level_changed, CallBack<>::Keyed(&owner, 1, [] {}));
    EventCenter::Broadcast(EventType::level_changed);
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(EventCenter::ListenerCount(EventType::level_changed), 0u);
}

TEST_F(EventCenterTest, FreeFunctionListenerIsAddedAndRemoved) {
    g_freeCalls = 0;
    EventCenter::AddListener(EventType::win, CallBack<>(&FreeListener));
    EventCenter::Broadcast(EventType::win);
    EventCenter::RemoveListener(EventType::win, CallBack<>(&FreeListener));
    EventCenter::Broadcast(EventType::win);
    // Two broadcasts but one call, because the second comes after the removal.
    EXPECT_EQ(g_freeCalls, 1);
}

TEST_F(EventCenterTest, ListChangesDuringABroadcastApplyFromTheNextOne) {
    const CallBack<> lb(&b, &Listener::OnEvent);
    const CallBack<> lc(&c, &Listener::OnEvent);
    // Changes the list while it is being broadcast: it takes out b, which has not run yet, and
    // appends c.
    const CallBack<> changer([&] {
        calls.push_back("changer");
        EventCenter::RemoveListener(EventType::win, lb);
        EventCenter::AddListener(EventType::win, lc);
    });
    EventCenter::AddListener(EventType::win, changer);
    EventCenter::AddListener(EventType::win, lb);

    EventCenter::Broadcast(EventType::win);
    // A broadcast works through the list as it stood when it began, so b still runs although
    // already removed, and c has to wait.
    EXPECT_EQ(calls, (std::vector<std::string>{"changer", "b"}));

    calls.clear();
    EventCenter::RemoveListener(EventType::win, changer);
    EventCenter::Broadcast(EventType::win);
    // The changes left changer and c; with changer taken out too, only c answers. Removing changer
    // first also keeps it from changing the list again.
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
}

TEST_F(EventCenterTest, ListenerRemovingTheWholeEntryDuringABroadcast) {
    const CallBack<> la(&a, &Listener::OnEvent);
    // Declared before it is assigned because the lambda has to name the very callback that holds
    // it. The capture is by reference, so when the lambda runs it sees the finished value, whose
    // copies share one identity.
    CallBack<> self;
    self = CallBack<>([&] {
        EventCenter::RemoveListener(EventType::win, self);
        // This second removal empties the list and deletes the entry while its broadcast is still
        // under way. The listener a runs all the same, and afterwards the event has no entry.
        EventCenter::RemoveListener(EventType::win, la);
        calls.push_back("self");
    });
    EventCenter::AddListener(EventType::win, self);
    EventCenter::AddListener(EventType::win, la);

    EventCenter::Broadcast(EventType::win);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "a"}));
    EXPECT_EQ(EventCenter::ListenerCount(EventType::win), 0u);
    EXPECT_EQ(FailureOf([&] { EventCenter::RemoveListener(EventType::win, la); }), "移除监听错误：没有事件码win");
}

TEST_F(EventCenterTest, ThrowingListenerStopsTheBroadcastAndReachesTheBroadcaster) {
    EventCenter::AddListener(EventType::lose, CallBack<>(&a, &Listener::OnEvent));
    // Stands between two others to show both sides of the failure: a has already run, b is never
    // reached. The exception arrives unwrapped at the caller of Broadcast.
    EventCenter::AddListener(EventType::lose, CallBack<>([] { throw std::runtime_error("breaker jammed"); }));
    EventCenter::AddListener(EventType::lose, CallBack<>(&b, &Listener::OnEvent));

    try {
        EventCenter::Broadcast(EventType::lose);
        ADD_FAILURE() << "the listener's exception did not reach the broadcaster";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "breaker jammed");
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    // Throwing costs no listener its place; all three are still registered for the next broadcast.
    EXPECT_EQ(EventCenter::ListenerCount(EventType::lose), 3u);
}

TEST_F(EventCenterTest, EmptyCallBackAddsNoEntryButIsStillTypeChecked) {
    EventCenter::AddListener(EventType::win, CallBack<>());
    EXPECT_EQ(EventCenter::ListenerCount(EventType::win), 0u);
    // Adding an empty callback made no entry, so this removal finds no event to remove from.
    EXPECT_EQ(FailureOf([] { EventCenter::RemoveListener(EventType::win, CallBack<>()); }), "移除监听错误：没有事件码win");

    EventCenter::AddListener(EventType::win, CallBack<>(&a, &Listener::OnEvent));
    // Once the event is bound to CallBack, an empty CallBack<int> is refused, even though it would
    // have added no listener.
    EXPECT_THROW(EventCenter::AddListener(EventType::win, CallBack<int>()), EventCenterError);
    EXPECT_EQ(EventCenter::ListenerCount(EventType::win), 1u);
}

TEST_F(EventCenterTest, FailureMessagesAndTableUnchanged) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> failing;
        EventType event;
        std::string message;
    };
    const auto none = [] {};
    // These helpers bind an event to one type first, so that each failing call has something to
    // conflict with.
    const auto intOnSliceBig = [] { EventCenter::AddListener(EventType::on_slice_big, CallBack<int>([](int) {})); };
    const auto plainOnCoin = [] { EventCenter::AddListener(EventType::refresh_main_coin, CallBack<>([] {})); };
    const Case cases[] = {
        {"add, other arity", plainOnCoin,
         [] { EventCenter::AddListener(EventType::refresh_main_coin, CallBack<int, std::string>([](int, std::string) {})); },
         EventType::refresh_main_coin,
         "尝试为事件refresh_main_coin添加不同类型的委托，当前事件所对应的委托是CallBack，要添加的委托类型为CallBack<int, std::string>"},
        {"add, same arity other type", intOnSliceBig,
         [] { EventCenter::AddListener(EventType::on_slice_big, CallBack<float>([](float) {})); },
         EventType::on_slice_big,
         "尝试为事件on_slice_big添加不同类型的委托，当前事件所对应的委托是CallBack<int>，要添加的委托类型为CallBack<float>"},
        {"remove, no entry", none,
         [] { EventCenter::RemoveListener(EventType::clickNextLevel, CallBack<>([] {})); },
         EventType::clickNextLevel, "移除监听错误：没有事件码clickNextLevel"},
        {"remove, other type", intOnSliceBig,
         [] { EventCenter::RemoveListener(EventType::on_slice_big, CallBack<>([] {})); },
         EventType::on_slice_big,
         "移除监听错误：尝试为事件on_slice_big移除不同类型的委托，当前委托类型为CallBack<int>，要移除的委托类型为CallBack"},
        {"broadcast, argument for none", plainOnCoin,
         [] { EventCenter::Broadcast(EventType::refresh_main_coin, 5); },
         EventType::refresh_main_coin, "广播事件错误：事件refresh_main_coin对应委托具有不同的类型"},
        {"broadcast, none for an argument", intOnSliceBig,
         [] { EventCenter::Broadcast(EventType::on_slice_big); },
         EventType::on_slice_big, "广播事件错误：事件on_slice_big对应委托具有不同的类型"},
        {"broadcast, close but not exact type", intOnSliceBig,
         [] { EventCenter::Broadcast(EventType::on_slice_big, 5.0f); },
         EventType::on_slice_big, "广播事件错误：事件on_slice_big对应委托具有不同的类型"},
    };
    for (const Case& test : cases) {
        EventCenter::ResetForTests();
        test.setUp();
        // Counted after the set-up and before the failing call, so the later comparison shows that
        // the refused call changed nothing. For the case without an entry both counts are 0.
        const std::size_t before = EventCenter::ListenerCount(test.event);
        EXPECT_EQ(FailureOf(test.failing), test.message) << test.name;
        EXPECT_EQ(EventCenter::ListenerCount(test.event), before) << test.name;
    }
}

}  // namespace
