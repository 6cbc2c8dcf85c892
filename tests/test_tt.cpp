// The transposition table: sizes, the entry layout, probe order, the three
// store steps, ages, mate-score correction, clamping of oversized fields and
// the behaviour when memory cannot be had.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "core/types.h"
#include "search/tt.h"

namespace {

// Drives the table through store, probe, nextAge, clear and resize, then reads the raw entry words
// to see what those calls left behind. In the hand-made keys the low word picks the bucket, and
// the low two bits of the high word pick the slot where the probe order begins. A store into a
// stale slot writes the previous age, while a rewrite or a probe hit writes the current one, so
// the order of calls decides what later counts as stale. The last two tests lower the
// address-space limit to make allocation fail.
constexpr u64 BUCKETS_PER_MB = 16384;

// A key whose bucket is `bucket` and whose high word is `high`.
u64 keyOf(u32 bucket, u32 high) { return u64(high) << 32 | bucket; }

// Only the bucket of the key matters here; i counts from the start of the bucket, not from the
// key's own first slot.
const TTEntry& slot(const TranspositionTable& tt, u64 key, int i) { return tt.bucketOf(key)[i]; }
u32 ageOf(const TTEntry& e) { return e.info >> 29; }
// Depth takes the top seven bits, so it ranges from 0 to 127; bits 23 and 24 lie between the move
// and the depth.
int depthOf(const TTEntry& e) { return int(e.moveDepth >> 25); }
int plyOf(const TTEntry& e) { return int((e.info >> 3) & 511); }

TEST(TranspositionTable, SizesFollowTheHashValue) {
    // Sizes round down to a power of two from 1 to 8192: 1000 gives 512 and 8191 gives 4096. The
    // low 32 bits of 1 << 40 are all zero, so cutting the request to 32 bits before clamping would
    // turn it into the minimum.
    const std::pair<u64, u64> cases[] = {
        {0, 1},       {1, 1},       {2, 2},       {3, 2},           {100, 64},
        {1000, 512},  {8191, 4096}, {8192, 8192}, {8193, 8192},     {u64(1) << 40, 8192},
        {u64(unsigned(-1)), 8192},  {u64(-1), 8192},
    };
    for (auto [requested, expected] : cases)
        EXPECT_EQ(TranspositionTable::megabytesFor(requested), expected) << requested;
}

TEST(TranspositionTable, NewTableIsOneClearedMegabyte) {
    TranspositionTable tt;
    // 16,384 buckets of four 16-byte entries make 1,048,576 bytes. The count is a power of two, so
    // count - 1 works as the bucket mask.
    EXPECT_EQ(tt.bucketCount, BUCKETS_PER_MB);
    EXPECT_EQ(tt.mask, BUCKETS_PER_MB - 1);
    // A cleared entry has age 0, which differs from both starting ages, so empty slots count as
    // stale.
    EXPECT_EQ(tt.age, 2u);
    EXPECT_EQ(tt.prevAge, 1u);
    EXPECT_EQ(tt.filled, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tt.entries) % 64, 0u);
    for (u64 i = 0; i < 4 * BUCKETS_PER_MB; ++i) {
        const TTEntry& e = tt.entries[i];
        // The OR is zero only if all four words are; ASSERT stops at the first bad entry instead
        // of reporting up to 65,536 of them.
        ASSERT_EQ(e.keyLow | e.keyHigh | e.moveDepth | e.info, 0u) << i;
    }
    EXPECT_EQ(tt.hashfull(), "0");
}

TEST(TranspositionTable, ResizeRoundsAndReportsMegabytes) {
    TranspositionTable tt;
    // The first request matches the size a new table already has; the others grow it to 64 MB and
    // shrink it again.
    const std::pair<u64, int> cases[] = {{0, 1}, {100, 64}, {3, 2}, {1, 1}};
    for (auto [requested, mb] : cases) {
        EXPECT_EQ(tt.resize(requested), mb) << requested;
        EXPECT_EQ(tt.bucketCount, u64(mb) * BUCKETS_PER_MB) << requested;
        EXPECT_EQ(tt.mask, u64(mb) * BUCKETS_PER_MB - 1) << requested;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(tt.entries) % 64, 0u);
    }
}

TEST(TranspositionTable, NewSizeStartsCleared) {
    TranspositionTable tt;
    tt.nextAge();
    tt.store(0x1234, keyOf(7, 9), 3, 5, BOUND_EXACT, 10);
    EXPECT_EQ(tt.resize(2), 2);
    int ply = 3;
    // Key word 7 selects bucket 7 under both the old and the new mask, so the miss comes from
    // clearing and not from a changed bucket.
    EXPECT_EQ(tt.probe(keyOf(7, 9), &ply).bound, BOUND_NONE);
    EXPECT_EQ(tt.age, 2u);
    EXPECT_EQ(tt.prevAge, 1u);
    EXPECT_EQ(tt.filled, 0u);
}

TEST(TranspositionTable, ResizeToTheCurrentSizeKeepsEverything) {
    TranspositionTable tt;
    tt.store(0x1234, keyOf(7, 9), 3, 5, BOUND_LOWER, 10);
    tt.nextAge();
    TTEntry* before = tt.entries;
    EXPECT_EQ(tt.resize(1), 1);
    EXPECT_EQ(tt.entries, before);
    EXPECT_EQ(tt.age, 3u);
    EXPECT_EQ(tt.prevAge, 2u);
    int ply = 3;
    // The entry was written with age 1 and the ages are now 3 and 2, so it is stale, yet a probe
    // still finds it until something overwrites it.
    TTProbe hit = tt.probe(keyOf(7, 9), &ply);
    EXPECT_EQ(hit.bound, BOUND_LOWER);
    EXPECT_EQ(hit.move, 0x1234u);
}

// Word 2 is move | depth << 25; word 3 is age << 29 | ply << 3 |
// (score + 65,536) << 12 | bound. Only the low 23 bits of a move are kept.
TEST(TranspositionTable, EntryLayout) {
    TranspositionTable tt;
    const u64 key = 0x89abcdef01234567ULL;
    tt.store(0xff812345, key, 300, 77, BOUND_UPPER, -1234);
    // The high word ends in binary 11, so the first slot tried is slot 3.
    const TTEntry& e = slot(tt, key, 0x89abcdef & 3);
    EXPECT_EQ(e.keyLow, 0x01234567u);
    EXPECT_EQ(e.keyHigh, 0x89abcdefu);
    EXPECT_EQ(e.moveDepth, 0x012345u | 77u << 25);
    // The bias keeps the score field non-negative: -1234 is stored as 64,302. The age is 1 because
    // the slot was empty.
    EXPECT_EQ(e.info, 1u << 29 | 300u << 3 | u32(-1234 + 65536) << 12 | u32(BOUND_UPPER));
}

TEST(TranspositionTable, FirstStoresAfterAClear) {
    TranspositionTable tt;
    for (u32 high = 0; high < 4; ++high) {
        tt.clear();
        // The four high words end in 0, 1, 2 and 3, so each slot of the bucket is the first choice
        // once.
        const u64 key = keyOf(100, 0x5550 + high);
        const int first = int((0x5550 + high) & 3);

        tt.store(0x70c1, key, 12, 6, BOUND_EXACT, 25);
        EXPECT_EQ(slot(tt, key, first).keyHigh, 0x5550 + high);
        EXPECT_EQ(ageOf(slot(tt, key, first)), 1u) << "a new entry carries the previous age";
        EXPECT_EQ(tt.filled, 1u);

        // The same key is rewritten in place, so the fill count must not rise a second time.
        tt.store(0x70c2, key, 13, 7, BOUND_LOWER, 30);
        EXPECT_EQ(slot(tt, key, first).moveDepth, 0x70c2u | 7u << 25);
        EXPECT_EQ(ageOf(slot(tt, key, first)), 2u) << "a rewrite carries the current age";
        EXPECT_EQ(tt.filled, 1u);
        for (int i = 0; i < 4; ++i) {
            if (i == first) continue;
            EXPECT_EQ(slot(tt, key, i).keyHigh, 0u);
        }
    }
}

TEST(TranspositionTable, ProbeHitsMissesAndRefreshesTheAge) {
    TranspositionTable tt;
    const u64 key = keyOf(42, 0xabcd0002);
    int ply = 5;

    TTProbe miss = tt.probe(key, &ply);
    EXPECT_EQ(miss.bound, BOUND_NONE);
    EXPECT_EQ(miss.score, 0);
    EXPECT_EQ(miss.depth, 0);
    EXPECT_EQ(miss.move, 0u);

    tt.store(0x1846, key, 5, 9, BOUND_UPPER, -77);
    EXPECT_EQ(tt.probe(keyOf(42, 0xabcd0003), &ply).bound, BOUND_NONE) << "same bucket, other key";
    // The age must still be 1 here, or the 2 read after the hit would not prove that the hit
    // refreshed it.
    ASSERT_EQ(ageOf(slot(tt, key, 2)), 1u);
    TTProbe hit = tt.probe(key, &ply);
    EXPECT_EQ(hit.bound, BOUND_UPPER);
    EXPECT_EQ(hit.score, -77);
    EXPECT_EQ(hit.depth, 9);
    EXPECT_EQ(hit.move, 0x1846u);
    EXPECT_EQ(ageOf(slot(tt, key, 2)), 2u);
    EXPECT_EQ(plyOf(slot(tt, key, 2)), 5) << "only the age changes";
}

TEST(TranspositionTable, StaleSlotsAreTakenInProbeOrder) {
    TranspositionTable tt;
    // Keys with high words 1, 2 and 3 share bucket 9; a key with high word
    // 4 starts at slot 0, which is taken, and goes on to slot 1 ... in the
    // order 0, 1, 2, 3.
    tt.store(1, keyOf(9, 1), 0, 1, BOUND_EXACT, 0);  // slot 1
    tt.store(2, keyOf(9, 0), 0, 1, BOUND_EXACT, 0);  // slot 0
    tt.store(3, keyOf(9, 7), 0, 1, BOUND_EXACT, 0);  // slot 3
    tt.store(4, keyOf(9, 4), 0, 1, BOUND_EXACT, 0);  // slots 0, 1 taken: slot 2
    EXPECT_EQ(slot(tt, keyOf(9, 0), 0).keyHigh, 0u);
    EXPECT_EQ(slot(tt, keyOf(9, 0), 1).keyHigh, 1u);
    EXPECT_EQ(slot(tt, keyOf(9, 0), 2).keyHigh, 4u);
    EXPECT_EQ(slot(tt, keyOf(9, 0), 3).keyHigh, 7u);
    // A cleared slot also has high word 0, so it is this count that shows slot 0 was really
    // written.
    EXPECT_EQ(tt.filled, 4u);

    // Two age steps later all four are stale again and the next key takes
    // its own first slot.
    tt.nextAge();
    // The ages in use are now 4 and 3, while the four entries still carry 1. High word 0x13 ends
    // in binary 11, so its search begins at slot 3.
    tt.nextAge();
    tt.store(5, keyOf(9, 0x13), 0, 1, BOUND_EXACT, 0);
    EXPECT_EQ(slot(tt, keyOf(9, 0), 3).keyHigh, 0x13u);
    // Each age step restarts the count, so only the newest store is in it.
    EXPECT_EQ(tt.filled, 1u);
}

TEST(TranspositionTable, ReplacementPicksTheLeastValuableSlot) {
    struct Occupant {
        int depth;
        int bound;
        bool current;  // probed after the store, so it carries the current age
    };
    struct Case {
        Occupant slots[4];
        int victim;
    };
    // Without a stale slot the shallowest entry goes, but exact bounds and current ages weigh
    // extra, and a tie goes to the earliest slot probed. In the last case depth 32 in slot 3 is
    // replaced although slot 1 has depth 1 and slot 2 depth 20, because the first is exact and the
    // second is current.
    const Case cases[] = {
        {{{5, BOUND_LOWER, false}, {3, BOUND_LOWER, false}, {4, BOUND_LOWER, false}, {6, BOUND_LOWER, false}}, 1},
        {{{5, BOUND_LOWER, false}, {3, BOUND_EXACT, false}, {4, BOUND_LOWER, false}, {6, BOUND_LOWER, false}}, 2},
        {{{5, BOUND_LOWER, false}, {3, BOUND_LOWER, true}, {4, BOUND_LOWER, false}, {6, BOUND_LOWER, false}}, 2},
        {{{9, BOUND_UPPER, false}, {9, BOUND_UPPER, false}, {9, BOUND_UPPER, false}, {9, BOUND_UPPER, false}}, 0},
        {{{2, BOUND_EXACT, false}, {9, BOUND_UPPER, true}, {9, BOUND_UPPER, false}, {9, BOUND_UPPER, false}}, 2},
        {{{40, BOUND_LOWER, false}, {1, BOUND_EXACT, false}, {20, BOUND_LOWER, true}, {32, BOUND_LOWER, false}}, 3},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        TranspositionTable tt;
        int ply = 0;
        for (u32 i = 0; i < 4; ++i) {
            const Occupant& o = cases[c].slots[i];
            tt.store(i + 1, keyOf(77, i), 0, o.depth, o.bound, 0);
            if (o.current) tt.probe(keyOf(77, i), &ply);
        }
        u32 filledBefore = tt.filled;
        // High word 0x100 matches no occupant and starts at slot 0, so the all-equal case must
        // choose slot 0.
        tt.store(99, keyOf(77, 0x100), 8, 1, BOUND_LOWER, 0);
        const TTEntry& victim = slot(tt, keyOf(77, 0), cases[c].victim);
        EXPECT_EQ(victim.keyHigh, 0x100u) << "case " << c;
        EXPECT_EQ(ageOf(victim), tt.prevAge) << "case " << c;
        EXPECT_EQ(tt.filled, filledBefore) << "case " << c;
    }
}

TEST(TranspositionTable, MateScoresMoveWithThePly) {
    struct Case {
        int stored;
        int storePly;
        int probePly;
        int read;
    };
    // A mate score is kept relative to the storing node. Mate at 45 plies from the root, stored at
    // ply 40, is 5 plies away, so at ply 42 it reads as 47. A score equal to the threshold is not
    // yet a mate score and stays as it is.
    const Case cases[] = {
        {MATE_SCORE - 45, 40, 42, MATE_SCORE - 47},
        {45 - MATE_SCORE, 40, 42, 47 - MATE_SCORE},
        {MATE_SCORE - 10, 30, 20, MATE_SCORE - 0},
        {MATE_THRESHOLD, 40, 42, MATE_THRESHOLD},
        {-MATE_THRESHOLD, 40, 42, -MATE_THRESHOLD},
        {0, 40, 100, 0},
        {-250, 0, 300, -250},
    };
    for (const Case& c : cases) {
        TranspositionTable tt;
        tt.store(0x70c1, 0x123456789ULL, c.storePly, 10, BOUND_EXACT, c.stored);
        EXPECT_EQ(tt.probe(0x123456789ULL, &c.probePly).score, c.read) << c.stored;
    }
}

TEST(TranspositionTable, PerftCountsAreNotTreatedAsMateScores) {
    TranspositionTable tt;
    // The count is stored at ply 3 and read at ply 200, so a mate correction would shift it by
    // 197.
    int ply = 200;
    tt.store(0x7fffff, 0x42ULL, 3, 6, BOUND_PERFT, 0xffff);
    TTProbe hit = tt.probe(0x42ULL, &ply);
    EXPECT_EQ(hit.bound, BOUND_PERFT);
    EXPECT_EQ(hit.score, 0xffff);
    EXPECT_EQ(hit.move, 0x7fffffu);
    EXPECT_EQ(hit.depth, 6);
}

// Values too large for their fields are clamped and never spill into the
// neighbouring fields.
TEST(TranspositionTable, OversizedFieldsAreClamped) {
    struct Case {
        int ply, depth, score;
        int storedPly, storedDepth, storedScore;
    };
    // Ply has 9 bits, depth 7 and the biased score 17, which gives the limits 511, 127 and -65,536
    // to 65,535. The last row checks that negative values stop at the lower ends.
    const Case cases[] = {
        {511, 127, 65535, 511, 127, 65535},
        {512, 128, 65536, 511, 127, 65535},
        {5000, 1000, 1 << 30, 511, 127, 65535},
        {-3, -1, -65537, 0, 0, -65536},
    };
    for (const Case& c : cases) {
        TranspositionTable tt;
        // A score of 65,536 would carry into the lowest age bit. Age 1 already has that bit set
        // and could hide the spill; age 2 does not.
        tt.nextAge();  // current age 3, previous age 2
        const u64 key = keyOf(5, 0);
        tt.store(0x12345, key, c.ply, c.depth, BOUND_LOWER, c.score);
        const TTEntry& e = slot(tt, key, 0);
        EXPECT_EQ(e.moveDepth & 0x7fffff, 0x12345u) << c.depth;
        EXPECT_EQ(depthOf(e), c.storedDepth) << c.depth;
        EXPECT_EQ(plyOf(e), c.storedPly) << c.ply;
        EXPECT_EQ(int((e.info >> 12) & 0x1ffff) - 65536, c.storedScore) << c.score;
        EXPECT_EQ(int(e.info & 7), BOUND_LOWER);
        EXPECT_EQ(ageOf(e), 2u);
    }
}

TEST(TranspositionTable, HashfullCountsNewEntriesPerThousand) {
    TranspositionTable tt;
    EXPECT_EQ(tt.hashfull(), "0");
    // High words 1 and 2 go to slots 1 and 2 of each bucket, so half of the 65,536 entries are
    // filled and nothing is replaced.
    for (u32 b = 0; b < BUCKETS_PER_MB; ++b) {
        tt.store(1, keyOf(b, 1), 0, 1, BOUND_EXACT, 0);
        tt.store(1, keyOf(b, 2), 0, 1, BOUND_EXACT, 0);
    }
    EXPECT_EQ(tt.filled, 2 * BUCKETS_PER_MB);
    EXPECT_EQ(tt.hashfull(), "500");
    tt.store(1, keyOf(0, 3), 0, 1, BOUND_EXACT, 0);
    EXPECT_EQ(tt.hashfull(), "500") << "truncated, not rounded";
    tt.nextAge();
    EXPECT_EQ(tt.hashfull(), "0");
}

TEST(TranspositionTable, AgesCycleThroughEight) {
    TranspositionTable tt;
    tt.store(1, 7, 0, 1, BOUND_EXACT, 0);
    for (int i = 0; i < 5; ++i) tt.nextAge();
    EXPECT_EQ(tt.age, 7u);
    EXPECT_EQ(tt.prevAge, 6u);
    // The age has three bits, so the step after 7 gives 0, and the previous age must follow as 7.
    tt.nextAge();
    EXPECT_EQ(tt.age, 0u);
    EXPECT_EQ(tt.prevAge, 7u);
    EXPECT_EQ(tt.filled, 0u);
    tt.clear();
    EXPECT_EQ(tt.age, 2u);
    EXPECT_EQ(tt.prevAge, 1u);
    int ply = 0;
    EXPECT_EQ(tt.probe(7, &ply).bound, BOUND_NONE);
}

// Lowers the process's address-space limit to what it uses now plus a
// margin, so that any larger allocation fails, and restores it on leaving.
class AddressSpaceLimit {
public:
    // The first number in statm is the process's total size in pages. With 4,096-byte pages,
    // 50,000 pages and a 64 MB margin give a limit of 271,908,864 bytes.
    explicit AddressSpaceLimit(u64 marginBytes) {
        getrlimit(RLIMIT_AS, &saved_);
        u64 pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        u64 limit = pages * u64(sysconf(_SC_PAGESIZE)) + marginBytes;
        // A soft limit may not exceed the hard one; active_ stays false and the caller skips its
        // test.
        if (saved_.rlim_max != RLIM_INFINITY && saved_.rlim_max < limit) return;
        // The copy keeps the hard limit unchanged, so the soft limit can be raised back later
        // without privileges.
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        // If statm cannot be read, pages is 0 and the limit is left alone.
        active_ = pages > 0 && setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit() { restore(); }
    void restore() {
        if (active_) setrlimit(RLIMIT_AS, &saved_);
        // Makes a second call do nothing, so an explicit restore and the destructor can both run.
        active_ = false;
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    bool active_ = false;
};

TEST(TranspositionTable, FailedResizeKeepsTheOldTable) {
    TranspositionTable tt;
    ASSERT_EQ(tt.resize(2), 2);
    const u64 key = keyOf(1234, 0xfeed);
    tt.store(0x70c1, key, 4, 8, BOUND_EXACT, 55);
    TTEntry* before = tt.entries;

    // Declared outside the block so that the checks run after the limit is lifted.
    int result;
    {
        // 64 MB leaves room for small allocations but not for a table of 8192 MB.
        AddressSpaceLimit limit(64 << 20);
        if (!limit.active()) GTEST_SKIP() << "cannot lower the address-space limit";
        result = tt.resize(u64(1) << 40);  // clamped to 8192 MB, which cannot be had
        limit.restore();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(tt.entries, before);
    EXPECT_EQ(tt.bucketCount, 2 * BUCKETS_PER_MB);
    EXPECT_EQ(tt.mask, 2 * BUCKETS_PER_MB - 1);

    int ply = 4;
    TTProbe hit = tt.probe(key, &ply);
    EXPECT_EQ(hit.bound, BOUND_EXACT);
    EXPECT_EQ(hit.score, 55);
    tt.store(0x70c2, keyOf(99, 1), 4, 3, BOUND_LOWER, 1);
    EXPECT_EQ(tt.probe(keyOf(99, 1), &ply).move, 0x70c2u);
    tt.clear();
    EXPECT_EQ(tt.probe(key, &ply).bound, BOUND_NONE);
    EXPECT_EQ(tt.resize(4), 4) << "a later resize still works";
}

TEST(TranspositionTable, TableWithoutAnyMemoryStaysUsable) {
    // The optional delays construction until the limit is in force.
    std::optional<TranspositionTable> tt;
    {
        AddressSpaceLimit limit(256 << 10);
        if (!limit.active()) GTEST_SKIP() << "cannot lower the address-space limit";
        tt.emplace();  // even the 1 MB minimum cannot be had
        limit.restore();
    }
    // The fallback is a single bucket with mask 0, so every key lands in it.
    EXPECT_EQ(tt->bucketCount, 1u);
    EXPECT_EQ(tt->mask, 0u);
    EXPECT_EQ(tt->hashfull(), "0");

    int ply = 0;
    tt->store(0x70c1, 0x1111222233334444ULL, 0, 5, BOUND_EXACT, 7);
    TTProbe hit = tt->probe(0x1111222233334444ULL, &ply);
    EXPECT_EQ(hit.bound, BOUND_EXACT);
    EXPECT_EQ(hit.score, 7);
    // One of four entries is in use.
    EXPECT_EQ(tt->hashfull(), "250");
    // Ten different keys compete for four slots, which forces replacements within the only bucket.
    for (u32 i = 0; i < 10; ++i) tt->store(i, keyOf(i * 977, i), 0, 1, BOUND_LOWER, 0);
    tt->clear();
    EXPECT_EQ(tt->probe(0x1111222233334444ULL, &ply).bound, BOUND_NONE);

    // The one-bucket fallback must not pass for the current 1 MB size, or this call would keep it.
    EXPECT_EQ(tt->resize(1), 1);
    EXPECT_EQ(tt->bucketCount, BUCKETS_PER_MB);
}

}  // namespace
