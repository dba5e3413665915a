/*
 * Checks two rules of Event: listeners added while it is being invoked wait for the next call, and
 * a copy starts empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/UiEvent.h"

using platform::Event;

TEST(UiEventTest, ListenersAddedDuringAnInvokeRunFromTheNextOne) {
    Event<int> e;
    std::vector<int> heard;
    e.AddListener([&](int v) {
        heard.push_back(v);
        e.AddListener([&](int w) { heard.push_back(w * 10); });
    });
    e.Invoke(1);
    EXPECT_EQ(heard, (std::vector<int>{1}));
    // Calls the original listener (2) and the one added by the first call (20); the one added just
    // now waits.
    e.Invoke(2);
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 20}));
}

TEST(UiEventTest, ACopyStartsWithoutListeners) {
    Event<> e;
    int calls = 0;
    e.AddListener([&] { ++calls; });
    Event<> copy = e;
    copy.Invoke();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(e.listenerCount(), 1u);
}
