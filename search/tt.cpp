#include "search/tt.h"

#include <algorithm>
#include <cstring>

#include "core/large_memory.h"
#include "core/move.h"

namespace {

constexpr u32 DEPTH_SHIFT = 25;
constexpr u32 BOUND_MASK = 7;
constexpr u32 PLY_SHIFT = 3;
constexpr u32 PLY_MASK = 511;
constexpr u32 SCORE_SHIFT = 12;
constexpr u32 SCORE_FIELD_MASK = 0x1ffff;
constexpr u32 AGE_SHIFT = 29;
constexpr u32 AGE_BITS = u32(7) << AGE_SHIFT;

int entryDepth(const TTEntry& e) { return int(e.moveDepth >> DEPTH_SHIFT); }
int entryBound(const TTEntry& e) { return int(e.info & BOUND_MASK); }
u32 entryAge(const TTEntry& e) { return e.info >> AGE_SHIFT; }

// Packs the move and depth word. Depths outside 0..127 are clamped, so a
// deep or negative depth can never spill into the move bits.
u32 packMoveDepth(u32 move, int depth) {
    u32 d = u32(std::clamp(depth, 0, TranspositionTable::MAX_DEPTH));
    return (move & MOVE_MASK) | d << DEPTH_SHIFT;
}

// Packs the bound, ply, score and age word. A game ply above 511 is stored
// as 511 and a score is kept inside the 17-bit field, so neither can corrupt
// the age or the bound. A clamped ply only blurs the mate-distance correction
// of games longer than 511 plies, where the state stack has long run out.
u32 packInfo(u32 age, int ply, int bound, int score) {
    u32 p = u32(std::clamp(ply, 0, TranspositionTable::MAX_STORE_PLY));
    u32 s = u32(std::clamp(score, TranspositionTable::MIN_SCORE, TranspositionTable::MAX_SCORE) +
                TranspositionTable::SCORE_BIAS);
    return age << AGE_SHIFT | p << PLY_SHIFT | s << SCORE_SHIFT | (u32(bound) & BOUND_MASK);
}

// Maps a zeroed array of buckets straight from the system, or returns null.
// Fresh pages are zero, aligned far beyond the 64 bytes of a bucket, and
// only take memory once touched, so a large table costs nothing at start-up.
// The byte count is computed in 64 bits. A failure is an answer, never an
// exception or an abort.
TTEntry* allocateBuckets(u64 bucketCount) {
    return static_cast<TTEntry*>(mapLargeTable(bucketCount * TranspositionTable::BUCKET_BYTES));
}

void releaseBuckets(TTEntry* buckets, u64 bucketCount) {
    unmapLargeTable(buckets, bucketCount * TranspositionTable::BUCKET_BYTES);
}

}  // namespace

// The table starts on its embedded one-bucket placeholder and then takes the
// 1 MB minimum; the engine sizes it for the Hash option afterwards.
TranspositionTable::TranspositionTable()
    : mask(0), bucketCount(1), entries(placeholder), age(2), prevAge(1), filled(0) {
    clear();
    resize(1);
}

TranspositionTable::~TranspositionTable() { releaseEntries(); }

void TranspositionTable::releaseEntries() {
    if (entries != placeholder) releaseBuckets(entries, bucketCount);
    entries = placeholder;
    bucketCount = 1;
    mask = 0;
}

u64 TranspositionTable::megabytesFor(u64 requested) {
    u64 mb = std::clamp<u64>(requested, 1, MAX_MEGABYTES);
    u64 power = 1;
    while (power * 2 <= mb) power *= 2;
    return power;
}

// Resizing to the current size keeps the entries and ages. Otherwise the
// new array is allocated before the old one is released, so a failed
// allocation leaves the old table in place, untouched and usable, and
// reports 0. A negative Hash value arrives here as a huge unsigned one and
// is clamped like any value above the range.
int TranspositionTable::resize(u64 megabytes) {
    u64 mb = megabytesFor(megabytes);
    u64 count = mb * BUCKETS_PER_MEGABYTE;
    if (count == mask + 1) return int(mb);

    TTEntry* fresh = allocateBuckets(count);
    if (!fresh) return 0;

    // The new memory is already zero, so this is a cleared table.
    releaseEntries();
    entries = fresh;
    bucketCount = u32(count);
    mask = count - 1;
    filled = 0;
    prevAge = 1;
    age = 2;
    return int(mb);
}

// Looks the key up in its bucket, starting at the slot chosen by the low two
// bits of the key's high word. A hit is given the current age, so that the
// entries the last search used survive the next age step.
TTProbe TranspositionTable::probe(u64 key, const int* ply) {
    TTProbe result{BOUND_NONE, 0, 0, 0};
    const u32 keyLow = u32(key), keyHigh = u32(key >> 32);
    TTEntry* bucket = bucketOf(key);

    for (u32 i = 0; i < ENTRIES_PER_BUCKET; ++i) {
        TTEntry& e = bucket[(keyHigh & 3) ^ i];
        if (e.keyLow != keyLow || e.keyHigh != keyHigh) continue;

        result.depth = entryDepth(e);
        result.bound = entryBound(e);
        result.move = e.moveDepth & MOVE_MASK;
        int storedPly = int((e.info >> PLY_SHIFT) & PLY_MASK);
        int score = int((e.info >> SCORE_SHIFT) & SCORE_FIELD_MASK) - SCORE_BIAS;

        // Mate scores count from the start of the game; move them to the
        // reader's ply. A perft count is not a score and stays as stored.
        if (result.bound != BOUND_PERFT) {
            if (score < -MATE_THRESHOLD)
                score = score - storedPly + *ply;
            else if (score > MATE_THRESHOLD)
                score = score - *ply + storedPly;
        }
        result.score = score;

        e.info = (e.info & ~AGE_BITS) | age << AGE_SHIFT;
        return result;
    }
    return result;
}

// Writes one result into the key's bucket.
// Step 1. An entry of the same key is rewritten in place with the current age.
// Step 2. Otherwise the first stale slot (neither current nor previous age)
//         is taken with the previous age, and counts as newly filled.
// Step 3. Otherwise the least valuable slot is replaced: the one with the
//         least depth + 32 for an exact bound + 16 for the current age, the
//         first of equal slots in physical order.
void TranspositionTable::store(u32 move, u64 key, int ply, int depth, int bound, int score) {
    const u32 keyLow = u32(key), keyHigh = u32(key >> 32);
    TTEntry* bucket = bucketOf(key);
    const u32 moveDepth = packMoveDepth(move, depth);

    // Step 1. Same key.
    for (u32 i = 0; i < ENTRIES_PER_BUCKET; ++i) {
        TTEntry& e = bucket[(keyHigh & 3) ^ i];
        if (e.keyLow == keyLow && e.keyHigh == keyHigh) {
            e.moveDepth = moveDepth;
            e.info = packInfo(age, ply, bound, score);
            return;
        }
    }

    // Step 2. Stale slot.
    for (u32 i = 0; i < ENTRIES_PER_BUCKET; ++i) {
        TTEntry& e = bucket[(keyHigh & 3) ^ i];
        u32 a = entryAge(e);
        if (a != age && a != prevAge) {
            e = TTEntry{keyLow, keyHigh, moveDepth, packInfo(prevAge, ply, bound, score)};
            ++filled;
            return;
        }
    }

    // Step 3. Replacement.
    int victim = 0, leastValue = 9999;
    for (int i = 0; i < ENTRIES_PER_BUCKET; ++i) {
        const TTEntry& e = bucket[i];
        int value = entryDepth(e) + (entryBound(e) == BOUND_EXACT ? 32 : 0) + (entryAge(e) == age ? 16 : 0);
        if (value < leastValue) {
            leastValue = value;
            victim = i;
        }
    }
    bucket[victim] = TTEntry{keyLow, keyHigh, moveDepth, packInfo(prevAge, ply, bound, score)};
}

// Empties every slot. Zeroed slots carry age 0, which is neither the new
// current age 2 nor the previous age 1, so all of them count as stale.
void TranspositionTable::clear() {
    std::memset(static_cast<void*>(entries), 0, u64(bucketCount) * BUCKET_BYTES);
    filled = 0;
    prevAge = 1;
    age = 2;
}

void TranspositionTable::nextAge() {
    prevAge = age;
    age = (age + 1) & 7;
    filled = 0;
}

std::string TranspositionTable::hashfull() const {
    double perThousand = filled * 1000.0 / (double(ENTRIES_PER_BUCKET) * bucketCount);
    return std::to_string(static_cast<long long>(perThousand));
}
