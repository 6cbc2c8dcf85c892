// The transposition table: per position key, the best move, the searched
// depth, the kind of bound and the score of earlier searches, in buckets of
// four 16-byte entries. The perftTT command keeps subtree counts in it too.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"

// Kinds of table entries. BOUND_NONE marks an empty slot and a probe miss;
// BOUND_PERFT entries hold a move-tree count instead of a search result.
enum Bound : int {
    BOUND_NONE = 0,
    BOUND_EXACT = 1,
    BOUND_UPPER = 2,
    BOUND_LOWER = 3,
    BOUND_PERFT = 5
};

// Opening-book moves are written as exact entries of this depth.
constexpr int BOOK_DEPTH = 99;

// One entry, four 32-bit words:
//   keyLow, keyHigh   the two halves of the 64-bit position key
//   moveDepth         bits 0-22 move, 23-24 zero, 25-31 depth (0..127)
//   info              bits 0-2 bound, 3-11 store ply (0..511),
//                     12-28 score + 65,536, 29-31 age (0..7)
struct TTEntry {
    u32 keyLow;
    u32 keyHigh;
    u32 moveDepth;
    u32 info;
};
static_assert(sizeof(TTEntry) == 16);

// The answer of a probe; all zero on a miss. The score is already corrected
// to the ply of the reader.
struct TTProbe {
    int bound;
    int score;
    int depth;
    u32 move;
};

class TranspositionTable {
public:
    static constexpr int ENTRIES_PER_BUCKET = 4;
    static constexpr u64 BUCKET_BYTES = ENTRIES_PER_BUCKET * sizeof(TTEntry);
    static constexpr u64 BUCKETS_PER_MEGABYTE = (u64(1) << 20) / BUCKET_BYTES;
    static constexpr u64 MAX_MEGABYTES = 8192;

    // What the fixed entry fields can hold; store clamps to these.
    static constexpr int MAX_DEPTH = 127;
    static constexpr int MAX_STORE_PLY = 511;
    static constexpr int SCORE_BIAS = 65536;
    static constexpr int MIN_SCORE = -SCORE_BIAS;
    static constexpr int MAX_SCORE = SCORE_BIAS - 1;

    TranspositionTable();
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // The table size a request of this many megabytes gets: at least 1, at
    // most MAX_MEGABYTES, rounded down to a power of two.
    static u64 megabytesFor(u64 requested);

    // Sizes the table; returns the megabytes in use, or 0 when the memory
    // could not be had, in which case the old table stays as it was.
    int resize(u64 megabytes);

    TTProbe probe(u64 key, const int* ply);
    void store(u32 move, u64 key, int ply, int depth, int bound, int score);
    void clear();
    void nextAge();

    // Entries newly taken since the last clear or age step, per thousand.
    std::string hashfull() const;

    // A cache hint for the bucket of a key that is about to be probed.
    void prefetch(u64 key) const { __builtin_prefetch(bucketOf(key)); }

    TTEntry* bucketOf(u64 key) const { return entries + u64(u32(key) & u32(mask)) * ENTRIES_PER_BUCKET; }

    u64 mask;          // bucket count - 1; only the low 32 bits index
    u32 bucketCount;   // a power of two
    TTEntry* entries;  // bucketCount * 4 entries, 64-byte aligned
    u32 age;           // 0..7
    u32 prevAge;
    u32 filled;

private:
    void releaseEntries();

    // The table's memory until the first successful resize: a table always
    // has at least this one bucket, so it can be probed and stored even when
    // no allocation has ever succeeded.
    alignas(64) TTEntry placeholder[ENTRIES_PER_BUCKET];
};
