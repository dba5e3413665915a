/*
 * Exercises a singleton base through three small classes that count their own constructions: a
 * plain one, one whose constructor can be told to throw, and one that is slow to build. The
 * counters are static and outlive the instance, so a test calls ResetForTests first and then sets
 * them back, which keeps its result independent of the tests run before it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/Singleton.h"

namespace {

class Counted : public Singleton<Counted> {
public:
    Counted() { ++constructed; }
    static inline int constructed = 0;
};

class Flaky : public Singleton<Flaky> {
public:
    Flaky() {
        // Counted before the throw, so failed constructions are in the total as well.
        ++attempts;
        if (failing) throw std::runtime_error("table not ready");
    }
    static inline int attempts = 0;
    static inline bool failing = true;
};

class Slow : public Singleton<Slow> {
public:
    Slow() {
        // Holds construction open for about 20 ms so that the other threads ask while the first is
        // still building.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++constructed;
    }
    // Atomic because several constructors could run at once if the base failed to hold threads
    // back.
    static inline std::atomic<int> constructed{0};
};

TEST(SingletonTest, TwoAccessesGiveTheSameObjectBuiltOnce) {
    Counted::ResetForTests();
    Counted::constructed = 0;
    EXPECT_FALSE(Counted::Exists());

    Counted& first = Counted::Instance();
    Counted& second = Counted::Instance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Counted::constructed, 1);
    EXPECT_TRUE(Counted::Exists());
}

TEST(SingletonTest, ThrowingConstructorLeavesItUnsetAndTheNextAccessRetries) {
    Flaky::ResetForTests();
    Flaky::attempts = 0;
    Flaky::failing = true;

    EXPECT_THROW(Flaky::Instance(), std::runtime_error);
    EXPECT_FALSE(Flaky::Exists());
    EXPECT_THROW(Flaky::Instance(), std::runtime_error);
    EXPECT_EQ(Flaky::attempts, 2);

    // The lock was released on the failures, so this access can take it and build the object.
    Flaky::failing = false;
    Flaky& made = Flaky::Instance();
    EXPECT_TRUE(Flaky::Exists());
    EXPECT_EQ(&made, &Flaky::Instance());
    // Two failures plus one success; the extra Instance() call above adds nothing.
    EXPECT_EQ(Flaky::attempts, 3);
}

TEST(SingletonTest, ThreadsAskingAtOnceShareOneInstance) {
    Slow::ResetForTests();
    Slow::constructed = 0;
    std::vector<Slow*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The vector has its full size already, so the captured slot references stay valid, and each
    // thread writes only its own slot.
    for (Slow*& slot : seen) threads.emplace_back([&slot] { slot = &Slow::Instance(); });
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(Slow::constructed.load(), 1);
    for (Slow* p : seen) EXPECT_EQ(p, seen.front());
}

}  // namespace
