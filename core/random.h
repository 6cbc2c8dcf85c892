// The engine's pseudo-random generator: a linear congruential generator of
// the C library's kind, with the C library's recurrence, so that a seed gives
// the same numbers on every platform. The opening book's random picks and the
// passed-pawn test draw from it.
#pragma once

#include "core/types.h"

class RandomGenerator {
public:
    // The largest value next() returns.
    static constexpr int MAX_VALUE = 32767;

    // A fresh generator behaves as if seeded with 1, as the C library's does.
    explicit RandomGenerator(u32 seed = 1) : state(seed) {}

    void seed(u32 value) { state = value; }

    // Advances the state as state * 214013 + 2531011 (mod 2^32) and returns
    // bits 16-30 of the new state: a value in 0..32767.
    int next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7fff);
    }

private:
    u32 state;
};

// The process-wide generator, the one the C library's rand would be: the
// engine reseeds it at every new game and the test tools seed it themselves.
RandomGenerator& sharedRandom();
