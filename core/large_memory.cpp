#include "core/large_memory.h"

#include <cstdint>

#include <sys/mman.h>

namespace {

constexpr std::size_t HUGE_PAGE_BYTES = std::size_t(2) << 20;

std::size_t roundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

// Large tables are mapped one huge page too long and trimmed to the first
// 2 MB boundary inside, so that every huge page of the table is whole. The
// hint is only a hint: without huge pages the table works the same.
void* mapLargeTable(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    if (bytes < HUGE_PAGE_BYTES) {
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return memory == MAP_FAILED ? nullptr : memory;
    }
    const std::size_t length = roundUp(bytes, HUGE_PAGE_BYTES);
    void* memory = mmap(nullptr, length + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    const auto raw = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = roundUp(raw, HUGE_PAGE_BYTES);
    if (aligned > raw) munmap(memory, aligned - raw);
    const std::size_t tail = raw + HUGE_PAGE_BYTES - aligned;
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void unmapLargeTable(void* table, std::size_t bytes) {
    if (!table) return;
    munmap(table, bytes < HUGE_PAGE_BYTES ? bytes : roundUp(bytes, HUGE_PAGE_BYTES));
}
