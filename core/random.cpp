/*
 * Builds the process-wide generator on first call, seeded with 1.
 */
#include "core/random.h"

RandomGenerator& sharedRandom() {
    static RandomGenerator generator;
    return generator;
}
