// The first touch of the large tables. Fresh memory from the system is only
// mapped in when it is first written, a page at a time; for the transposition
// table and the evaluation caches that costs far more than a short search
// may spend. A helper thread pays it instead, while the engine waits for
// its first commands.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

class TableWarmUp {
public:
    // A stretch of memory to touch; its bytes must be zero and unused by
    // anyone else until wait() has returned.
    struct Region {
        void* start;
        std::size_t bytes;
    };

    TableWarmUp() = default;
    ~TableWarmUp();
    TableWarmUp(const TableWarmUp&) = delete;
    TableWarmUp& operator=(const TableWarmUp&) = delete;

    // Waits for a warm-up that still runs, then starts touching the regions
    // on a helper thread. Without a thread the pages are simply touched later,
    // by their first use.
    void start(std::vector<Region> regions);

    // Returns once no warm-up runs; at once when none was started.
    void wait();

    // Ends a running warm-up early and waits for its thread.
    void cancel();

private:
    std::thread thread;
    std::atomic<bool> cancelled{false};
};
