// A barrier for a few threads that meet many times in quick succession.
//
// std::barrier puts a waiting thread to sleep almost at once, and waking it
// again can cost more than the work between two meetings. Here a thread
// that arrives early first spins for a short while, then yields, and only
// then sleeps, so that threads kept busy together pass it at the speed of
// their slowest member while an overloaded machine still gets its
// processors back.
#pragma once

#include <atomic>
#include <thread>

template <typename Completion>
class SpinBarrier {
public:
    // The completion runs once per phase, on the last thread to arrive,
    // before any waiting thread goes on.
    SpinBarrier(int parties, Completion completion)
        : parties(parties), pending(parties), completion(completion) {}
    SpinBarrier(const SpinBarrier&) = delete;
    SpinBarrier& operator=(const SpinBarrier&) = delete;

    void arriveAndWait() { arrive(false); }
    // Arrives for this phase and leaves the barrier: the later phases wait
    // for one thread fewer.
    void arriveAndDrop() { arrive(true); }

private:
    void arrive(bool drop) {
        const unsigned current = phase.load(std::memory_order_acquire);
        if (drop) dropped.fetch_add(1, std::memory_order_relaxed);
        if (pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            parties -= dropped.exchange(0, std::memory_order_relaxed);
            pending.store(parties, std::memory_order_relaxed);
            completion();
            phase.store(current + 1, std::memory_order_release);
            phase.notify_all();
            return;
        }
        if (drop) return;
        for (int round = 0; phase.load(std::memory_order_acquire) == current; ++round) {
            if (round < SPIN_ROUNDS)
                pause();
            else if (round < SPIN_ROUNDS + YIELD_ROUNDS)
                std::this_thread::yield();
            else
                phase.wait(current, std::memory_order_acquire);
        }
    }

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    // Some tens of microseconds of spinning, then a few hundred yields: a
    // longer spin wins little on a quiet machine and, on a busy one, keeps
    // the thread everybody waits for off its processor for longer.
    static constexpr int SPIN_ROUNDS = 2000;
    static constexpr int YIELD_ROUNDS = 200;

    int parties;  // changed only by the last thread of a phase
    std::atomic<int> pending;
    std::atomic<int> dropped{0};
    std::atomic<unsigned> phase{0};
    Completion completion;
};

// For a barrier with nothing to do at the end of a phase.
struct NoCompletion {
    void operator()() const noexcept {}
};
