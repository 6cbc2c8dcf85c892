// Large zeroed tables mapped straight from the system.
//
// The transposition table and the evaluation caches are probed at random
// all through a search, so nearly every probe misses the processor caches
// and, with ordinary 4 KB pages, its address translation as well. Mapped on
// 2 MB boundaries and marked for huge pages, a table of 64 MB needs only 32
// translations, which the processor keeps at hand.
#pragma once

#include <cstddef>

// Zeroed memory of at least the given size, aligned to 2 MB when it is that
// large (to a page otherwise), or null when the system has none to give.
// Pages only take memory once touched.
void* mapLargeTable(std::size_t bytes);

// Returns a mapping of mapLargeTable with the same byte count.
void unmapLargeTable(void* table, std::size_t bytes);
