#include "engine/table_warmup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A cancel request is seen between two stretches of this size.
constexpr std::size_t STRETCH_BYTES = std::size_t(4) << 20;

// Maps one stretch in. The kernel can fault the whole pages in without
// writing a byte; where it cannot, the stretch, which is zero and not yet in
// use, is written with zeros, which maps it in just the same.
void touch(char* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(page - 1);
    if (first < last && madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0) return;
#endif
    std::memset(start, 0, bytes);
}

}  // namespace

TableWarmUp::~TableWarmUp() { cancel(); }

void TableWarmUp::start(std::vector<Region> regions) {
    wait();
    cancelled.store(false, std::memory_order_relaxed);
    try {
        thread = std::thread([this, regions = std::move(regions)] {
            for (const Region& region : regions) {
                char* const bytes = static_cast<char*>(region.start);
                for (std::size_t done = 0; done < region.bytes; done += STRETCH_BYTES) {
                    if (cancelled.load(std::memory_order_relaxed)) return;
                    touch(bytes + done, std::min(STRETCH_BYTES, region.bytes - done));
                }
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the first search pays for the pages.
    }
}

void TableWarmUp::wait() {
    if (thread.joinable()) thread.join();
}

void TableWarmUp::cancel() {
    cancelled.store(true, std::memory_order_relaxed);
    wait();
}
