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

// Each thread writes the phase number into its own slot, then arrives. The
// completion and every thread leaving the barrier must see all the slots
// of that phase written. Thread 0 now and then arrives late, by long enough
// for the others to give up spinning and sleep.
TEST(SpinBarrier, NoThreadLeavesAPhaseBeforeAllHaveReachedIt) {
    constexpr int PHASES = 3000;
    std::array<std::atomic<int>, THREADS> slots{};
    std::atomic<int> completions = 0, lateReads = 0;
    auto completion = [&]() noexcept {
        const int phase = completions.load(std::memory_order_relaxed);
        for (const auto& slot : slots)
            if (slot.load(std::memory_order_relaxed) != phase) lateReads.fetch_add(1);
        completions.store(phase + 1, std::memory_order_relaxed);
    };
    SpinBarrier barrier(THREADS, completion);
    auto run = [&](int t) {
        for (int phase = 0; phase < PHASES; ++phase) {
            if (t == 0 && phase % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            slots[t].store(phase, std::memory_order_relaxed);
            barrier.arriveAndWait();
            for (const auto& slot : slots)
                if (slot.load(std::memory_order_relaxed) < phase) lateReads.fetch_add(1);
            if (completions.load(std::memory_order_relaxed) < phase + 1) lateReads.fetch_add(1);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) threads.emplace_back(run, t);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(completions.load(), PHASES);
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
