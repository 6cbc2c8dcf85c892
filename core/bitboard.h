// Bit tricks on 64-bit square sets.
#pragma once

#include <bit>

#include "core/types.h"

inline int popCount(u64 b) { return std::popcount(b); }

// Lowest and highest set square; b must not be empty.
inline int lsb(u64 b) { return std::countr_zero(b); }
inline int msb(u64 b) { return 63 - std::countl_zero(b); }

// Returns the lowest set square and clears it.
inline int popLsb(u64& b) {
    int s = lsb(b);
    b &= b - 1;
    return s;
}

inline bool moreThanOne(u64 b) { return (b & (b - 1)) != 0; }
