// A barrier for a few threads that meet many times in quick succession.
//
// std::barrier puts a waiting thread to sleep almost at once, and waking it
// again can cost more than the work between two meetings. Here a thread
// that arrives early first spins for a short while, then yields, and only
// then sleeps, so that threads kept busy together pass it at the speed of
// their slowest member while an overloaded machine still gets its
// processors back.
//
// Why no wake-up can be lost: a thread sleeps on a condition variable and
// reads the phase under its mutex, and the last thread of a phase stores
// the next phase under that same mutex before it notifies. Either the store
// comes first, and the sleeper sees the new phase without waiting, or the
// sleeper is already waiting (the wait gives the mutex up and starts waiting
// in one step), and the notification that follows the store reaches it.
// This is the mutex's ordering, not that of one processor.
//
// std::atomic::wait is not used: the C++ library of GCC 12 skips the wake
// when a count of sleepers reads 0, and nothing orders that read after the
// notifier's release store of the value, so a thread that has just counted
// itself in and read the old value can sleep through the change for ever.
// And so that a fault below (library or kernel) could cost a millisecond
// rather than the start-up, each sleep is bounded and the phase read again.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

template <typename Completion>
class SpinBarrier {
public:
    // How long a thread that arrives early looks at the phase before it
    // sleeps: a spin with a pause instruction, then yields. Some tens of
    // microseconds of spinning and a few hundred yields by default: a longer
    // spin wins little on a quiet machine and, on a busy one, keeps the
    // thread everybody waits for off its processor for longer. Tests pass
    // zero rounds to go to sleep at once.
    struct Patience {
        int spinRounds = 2000;
        int yieldRounds = 200;
    };

    // The completion runs once per phase, on the last thread to arrive,
    // before any waiting thread goes on.
    SpinBarrier(int parties, Completion completion, Patience patience = {})
        : parties(parties), pending(parties), patience(patience), completion(completion) {}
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
            {
                std::lock_guard<std::mutex> lock(sleepLock);
                phase.store(current + 1, std::memory_order_release);
            }
            wakeUp.notify_all();
            return;
        }
        if (drop) return;
        for (int round = 0; round < patience.spinRounds + patience.yieldRounds; ++round) {
            if (phase.load(std::memory_order_acquire) != current) return;
            if (round < patience.spinRounds)
                pause();
            else
                std::this_thread::yield();
        }
        std::unique_lock<std::mutex> lock(sleepLock);
        while (phase.load(std::memory_order_acquire) == current) wakeUp.wait_for(lock, SLEEP_BOUND);
    }

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    static constexpr std::chrono::milliseconds SLEEP_BOUND{1};

    int parties;  // changed only by the last thread of a phase
    std::atomic<int> pending;
    std::atomic<int> dropped{0};
    // Read freely by spinning threads; stored only under sleepLock.
    std::atomic<unsigned> phase{0};
    std::mutex sleepLock;
    std::condition_variable wakeUp;
    const Patience patience;
    Completion completion;
};

// For a barrier with nothing to do at the end of a phase.
struct NoCompletion {
    void operator()() const noexcept {}
};
