#include "core/spin_barrier.h"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int THREADS = 4;

using Slots = std::array<std::atomic<int>, THREADS>;

// THREADS threads meet `phases` times at the barrier. Each writes the phase
// number into its own slot, then arrives; every thread leaving the barrier
// must see all the slots of that phase written, and then calls
// afterPhase(phase) for any other check. Thread 0 arrives late every
// `lateEvery` phases, by `lateBy`. Reads that found a slot behind are
// counted in lateReads.
template <typename Barrier, typename AfterPhase>
void meet(Barrier& barrier, Slots& slots, int phases, int lateEvery, std::chrono::milliseconds lateBy,
          AfterPhase afterPhase, std::atomic<int>& lateReads) {
    auto run = [&](int t) {
        for (int phase = 0; phase < phases; ++phase) {
            if (t == 0 && phase % lateEvery == 0) std::this_thread::sleep_for(lateBy);
            slots[t].store(phase, std::memory_order_relaxed);
            barrier.arriveAndWait();
            for (const auto& slot : slots)
                if (slot.load(std::memory_order_relaxed) < phase) lateReads.fetch_add(1);
            afterPhase(phase);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) threads.emplace_back(run, t);
    for (std::thread& thread : threads) thread.join();
}

// The completion too must see all the slots of its phase written, and every
// thread leaving the barrier the completion run. Thread 0 is late by long
// enough for the others to give up spinning and sleep.
TEST(SpinBarrier, NoThreadLeavesAPhaseBeforeAllHaveReachedIt) {
    constexpr int PHASES = 3000;
    Slots slots{};
    std::atomic<int> completions = 0, lateReads = 0;
    auto completion = [&]() noexcept {
        const int phase = completions.load(std::memory_order_relaxed);
        for (const auto& slot : slots)
            if (slot.load(std::memory_order_relaxed) != phase) lateReads.fetch_add(1);
        completions.store(phase + 1, std::memory_order_relaxed);
    };
    SpinBarrier barrier(THREADS, completion);
    auto completed = [&](int phase) {
        if (completions.load(std::memory_order_relaxed) < phase + 1) lateReads.fetch_add(1);
    };
    meet(barrier, slots, PHASES, 500, std::chrono::milliseconds(5), completed, lateReads);
    EXPECT_EQ(completions.load(), PHASES);
    EXPECT_EQ(lateReads.load(), 0);
}

// With no spinning at all, every thread but the last to arrive sleeps in
// every phase, and each sleeper must be woken once the phase is complete,
// with a completion and without one. Thread 0 is late by more than a
// sleep's bound, so the sleepers also wake to an unchanged phase and must
// sleep again. A sleep that missed its wake-up would only be bounded, so
// this guards the logic of the sleeping path, not its timing.
TEST(SpinBarrier, SleepersAreWokenInEveryPhase) {
    constexpr int PHASES = 2000;
    const auto late = std::chrono::milliseconds(3);
    auto nothing = [](int) {};
    std::atomic<int> completions = 0, lateReads = 0;
    Slots slots{}, plainSlots{};
    auto count = [&]() noexcept { completions.fetch_add(1, std::memory_order_relaxed); };
    SpinBarrier counting(THREADS, count, {.spinRounds = 0, .yieldRounds = 0});
    meet(counting, slots, PHASES, 250, late, nothing, lateReads);
    EXPECT_EQ(completions.load(), PHASES);
    SpinBarrier plain(THREADS, NoCompletion{}, {.spinRounds = 0, .yieldRounds = 0});
    meet(plain, plainSlots, PHASES, 250, late, nothing, lateReads);
    EXPECT_EQ(lateReads.load(), 0);
}

// A thread that drops out is counted in its last phase and no longer
// waited for: the others run to the end, one completion per phase.
TEST(SpinBarrier, ADroppedThreadIsNoLongerWaitedFor) {
    constexpr int PHASES = 200, DROP_PHASE = 50;
    std::atomic<int> completions = 0;
    SpinBarrier barrier(THREADS, [&]() noexcept { completions.fetch_add(1, std::memory_order_relaxed); });
    auto run = [&](int t) {
        for (int phase = 0; phase < PHASES; ++phase) {
            if (t == THREADS - 1 && phase == DROP_PHASE) {
                barrier.arriveAndDrop();
                return;
            }
            barrier.arriveAndWait();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) threads.emplace_back(run, t);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(completions.load(), PHASES);
}

// With every thread but one dropping in the same phase, the last one goes
// on alone and never waits.
TEST(SpinBarrier, TheLastThreadLeftRunsAlone) {
    std::atomic<int> completions = 0;
    SpinBarrier barrier(THREADS, [&]() noexcept { completions.fetch_add(1, std::memory_order_relaxed); });
    std::vector<std::thread> threads;
    for (int t = 1; t < THREADS; ++t) threads.emplace_back([&] { barrier.arriveAndDrop(); });
    barrier.arriveAndWait();
    for (std::thread& thread : threads) thread.join();
    for (int phase = 1; phase < 10; ++phase) barrier.arriveAndWait();
    EXPECT_EQ(completions.load(), 10);
}

}  // namespace
