// The KPKP blocked-pawn list and table: the committed list against a fresh
// run of its generator, its first words, the unpacked table's mirror and
// probe, and the searches' use of it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/board.h"
#include "datagen/endgame_lists.h"
#include "datagen/tablebase.h"
#include "endgame/blocked_pawns.h"
#include "endgame/endgame_tables.h"
#include "tests/evaluator_fixture.h"

namespace {

// The suite's board, endgame tables and evaluator are the engine's parts.
class BlockedPawns : public EvaluatorSuite {};

// The committed list is exactly what the generator computes from our own
// KPK table (the check mode of the generator also compares it with the full
// KPKP tablebase).
TEST_F(BlockedPawns, ListEqualsAFreshGeneration) {
    TablebaseSet tablebases(2);
    const std::vector<u16> fresh = generateBlockedPawnList(tablebases);
    const std::span<const u16> committed = blockedPawnList();
    ASSERT_EQ(committed.size(), 67780u);
    ASSERT_EQ(fresh.size(), committed.size());
    for (size_t i = 0; i < fresh.size(); ++i) ASSERT_EQ(committed[i], fresh[i]) << "word " << i;
}

// One word per kept placement, in the order of the unpacking.
TEST_F(BlockedPawns, ListHoldsOneWordPerKeptPlacement) {
    size_t kept = 0;
    for (int wk = 0; wk < 64; ++wk)
        for (int bk = 0; bk < 64; ++bk)
            for (int wp = A2; wp <= H6; ++wp) kept += wk % 8 < 4 && isKeptBlockedPlacement(wk, bk, wp);
    EXPECT_EQ(kept, blockedPawnList().size());
}

// White king a1, Black king c1, the White pawn on a2 ... h2: the first
// eight words as (White to move, Black to move).
TEST_F(BlockedPawns, FirstWords) {
    const int expected[8][2] = {{0, 0},     {0, 0},     {-115, 116}, {-115, 115},
                                {-113, 113}, {-112, 112}, {-110, 110}, {0, 0}};
    const std::span<const u16> list = blockedPawnList();
    const BlockedPawnTable& table = tables->blockedPawns;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ((list[i] >> 8) - 128, expected[i][0]) << i;
        EXPECT_EQ((list[i] & 0xff) - 128, expected[i][1]) << i;
        EXPECT_EQ(table.value(A1, C1, A2 + i, WHITE), expected[i][0]) << i;
        EXPECT_EQ(table.value(A1, C1, A2 + i, BLACK), expected[i][1]) << i;
    }
}

// A White king on files e-h reads the mirrored placement, and every
// placement of the table reads as its mirror image does.
TEST_F(BlockedPawns, WhiteKingOnTheKingsideReadsTheMirror) {
    const BlockedPawnTable& table = tables->blockedPawns;
    for (int side = 0; side < 2; ++side)
        EXPECT_EQ(table.value(G1, E1, F2, side), table.value(B1, D1, C2, side));
    for (int side = 0; side < 2; ++side)
        for (int wk = 0; wk < 64; ++wk)
            for (int bk = 0; bk < 64; ++bk)
                for (int wp = A2; wp <= H6; ++wp)
                    ASSERT_EQ(table.value(wk, bk, wp, side), table.value(wk ^ 7, bk ^ 7, wp ^ 7, side));
}

TEST_F(BlockedPawns, KingStepsAndAdjacency) {
    u64 masks[64];
    kingStepMasks(masks);
    EXPECT_EQ(masks[A1], 0x302ULL);
    EXPECT_EQ(masks[E4], 0x3828380000ULL);
    const BlockedPawnTable& table = tables->blockedPawns;
    EXPECT_TRUE(table.kingsAdjacent(E4, D5));
    EXPECT_FALSE(table.kingsAdjacent(E4, E4));
    EXPECT_FALSE(table.kingsAdjacent(A1, H1));
}

// The probe scores a value like the three-man tables and counts every probe,
// a draw included; a pawn square that cannot be blocked reads nothing.
TEST_F(BlockedPawns, ProbeScoresAndCounts) {
        tables->tbHits = 0;
    EXPECT_EQ(tables->probeBlockedPawns(A1, C1, A2, WHITE, 40), 0);
    EXPECT_EQ(tables->probeBlockedPawns(A1, C1, C2, WHITE, 40), 2 * -115 + 40 - 32515);
    EXPECT_EQ(tables->probeBlockedPawns(A1, C1, C2, BLACK, 40), 2 * 116 - 40 + 32517);
    EXPECT_EQ(tables->tbHits, 3u);
    EXPECT_EQ(tables->blockedPawns.value(A1, C1, A7, WHITE), 0);
    EXPECT_EQ(tables->blockedPawns.value(A1, C1, H1, BLACK), 0);
    EXPECT_EQ(tables->blockedPawns.value(NO_SQUARE, C1, C2, BLACK), 0);
}

}  // namespace
