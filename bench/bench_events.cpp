/*
 * Times EventCenter: broadcasts with no argument, with one argument and with nobody listening, and
 * the cost of adding and removing a listener. The listener table is static and shared by all the
 * benchmarks here, so each one resets it before registering its own. Those that register listeners
 * also reset it at the end.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/EventCenter.h"

namespace {

class Counter {
public:
    // DoNotOptimize keeps the increment from being removed, so each call does real work.
    void OnEvent() { benchmark::DoNotOptimize(++count); }
    void OnCoins(int coins) { benchmark::DoNotOptimize(count += coins); }
    long count = 0;
};

// The game's common case: a no-argument event heard by a few long-lived objects.
void BM_BroadcastNoArgumentsFourListeners(benchmark::State& state) {
    EventCenter::ResetForTests();
    Counter listeners[4];
    for (Counter& listener : listeners) EventCenter::AddListener(EventType::win, CallBack<>(&listener, &Counter::OnEvent));
    for (auto _ : state) EventCenter::Broadcast(EventType::win);
    // One item is one broadcast, which makes four listener calls.
    state.SetItemsProcessed(state.iterations());
    // The callbacks point into the local array, so they have to be dropped before it goes out of
    // scope.
    EventCenter::ResetForTests();
}
BENCHMARK(BM_BroadcastNoArgumentsFourListeners);

void BM_BroadcastOneArgumentFourListeners(benchmark::State& state) {
    EventCenter::ResetForTests();
    Counter listeners[4];
    for (Counter& listener : listeners) {
        EventCenter::AddListener(EventType::add_money_after_slice, CallBack<int>(&listener, &Counter::OnCoins));
    }
    for (auto _ : state) EventCenter::Broadcast(EventType::add_money_after_slice, 30);
    state.SetItemsProcessed(state.iterations());
    EventCenter::ResetForTests();
}
BENCHMARK(BM_BroadcastOneArgumentFourListeners);

void BM_BroadcastWithoutListeners(benchmark::State& state) {
    EventCenter::ResetForTests();
    for (auto _ : state) EventCenter::Broadcast(EventType::lose);
}
BENCHMARK(BM_BroadcastWithoutListeners);

// Adding and removing rebuild the shared list; they happen at start-up, not per frame.
void BM_AddThenRemoveWithFourListeners(benchmark::State& state) {
    EventCenter::ResetForTests();
    Counter listeners[5];
    for (int i = 0; i < 4; ++i) EventCenter::AddListener(EventType::win, CallBack<>(&listeners[i], &Counter::OnEvent));
    const CallBack<> extra(&listeners[4], &Counter::OnEvent);
    for (auto _ : state) {
        // The pair leaves four listeners again, so the list has the same length in every
        // iteration; the time covers both calls.
        EventCenter::AddListener(EventType::win, extra);
        EventCenter::RemoveListener(EventType::win, extra);
    }
    EventCenter::ResetForTests();
}
BENCHMARK(BM_AddThenRemoveWithFourListeners);

}  // namespace

BENCHMARK_MAIN();
