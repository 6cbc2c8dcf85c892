// Attack and geometry tables against slow ray walks.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "core/bitboard.h"
#include "core/board.h"

namespace {

// Checks the board's precomputed attack and geometry tables. The reference is a walk that steps
// one square at a time from s, adds each square it reaches and stops after the first occupied one,
// so a blocker counts as attacked. The tests share one Board, built before the first of them and
// deleted after the last, and only read its tables. One test compares random occupancies; the
// others pin the table layout and small cases worked by hand.
u64 slowSlide(int s, u64 occ, const int (&steps)[4][2]) {
    u64 attacks = 0;
    for (auto [df, dr] : steps) {
        int f = s % 8 + df, r = s / 8 + dr;
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            attacks |= u64(1) << (8 * r + f);
            if (occ & (u64(1) << (8 * r + f))) break;
            f += df;
            r += dr;
        }
    }
    return attacks;
}

constexpr int ROOK_STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BISHOP_STEPS[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

u64 squares(std::initializer_list<int> list) {
    u64 b = 0;
    for (int s : list) b |= SQUARE_BB[s];
    return b;
}

class AttackTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { board = new Board; }
    static void TearDownTestSuite() { delete board; }
    static Board* board;
};
Board* AttackTables::board = nullptr;

TEST_F(AttackTables, SlidersMatchRayWalksOnRandomOccupancies) {
    std::mt19937_64 rng(20161);
    for (int s = 0; s < 64; ++s)
        for (int i = 0; i < 3000; ++i) {
            // Mix sparse and dense occupancies.
            u64 occ = rng() & rng();
            // On average about 8 squares stay occupied when i % 3 is 0, 40 when it is 1 and 16
            // when it is 2. The square s itself may be among them, which must not change the
            // result.
            if (i % 3 == 0) occ &= rng();
            if (i % 3 == 1) occ |= rng();
            ASSERT_EQ(board->rookAttacksFrom(s, occ), slowSlide(s, occ, ROOK_STEPS)) << s;
            ASSERT_EQ(board->bishopAttacksFrom(s, occ), slowSlide(s, occ, BISHOP_STEPS)) << s;
            ASSERT_EQ(board->queenAttacksFrom(s, occ),
                      slowSlide(s, occ, ROOK_STEPS) | slowSlide(s, occ, BISHOP_STEPS));
        }
}

TEST_F(AttackTables, MagicLayout) {
    int rookEntries = 0, bishopEntries = 0;
    for (int s = 0; s < 64; ++s) {
        // The blocks of all squares lie end to end: each offset is the sum of the block sizes
        // before it, and a block has 1 << (64 - shift) entries. A shift of 52, for example, would
        // give 4096.
        EXPECT_EQ(ROOK_MAGICS[s].offset, rookEntries);
        EXPECT_EQ(BISHOP_MAGICS[s].offset, bishopEntries);
        rookEntries += 1 << (64 - ROOK_MAGICS[s].shift);
        bishopEntries += 1 << (64 - BISHOP_MAGICS[s].shift);
    }
    EXPECT_EQ(rookEntries, ROOK_ATTACK_ENTRIES);
    EXPECT_EQ(bishopEntries, BISHOP_ATTACK_ENTRIES);
    EXPECT_EQ(ROOK_MAGICS[A1].magic, 0x0080001020400080ULL);
    EXPECT_EQ(ROOK_MAGICS[E4].magic, 0x0000040080080080ULL);
    EXPECT_EQ(ROOK_MAGICS[H8].magic, 0x7645fffecbfea79eULL);
    EXPECT_EQ(BISHOP_MAGICS[A1].magic, 0xffedf9fd7cfcffffULL);
    EXPECT_EQ(BISHOP_MAGICS[E4].magic, 0x0000840000802000ULL);
    EXPECT_EQ(BISHOP_MAGICS[H8].magic, 0x43ff9e4ef4ca2c89ULL);
}

TEST_F(AttackTables, WorkedExamples) {
    EXPECT_EQ(board->rookAttacksFrom(A1, squares({B1, A2})), squares({B1, A2}));
    // RANK_BB and FILE_BB count from 1. On an empty board the rook reaches 7 squares each way,
    // hence 14 below.
    EXPECT_EQ(board->rookAttacksFrom(A1, 0), (RANK_BB[1] | FILE_BB[1]) & ~SQUARE_BB[A1]);
    EXPECT_EQ(popCount(board->rookAttacksFrom(A1, 0)), 14);
    EXPECT_EQ(board->bishopAttacksFrom(D4, 0), board->bishopRays[D4]);
    EXPECT_EQ(popCount(board->bishopRays[D4]), 13);
    EXPECT_EQ(board->lineBeyond[E1][E4], squares({E5, E6, E7, E8}));
    // E1 and F3 share no rank, file or diagonal, so the line is empty.
    EXPECT_EQ(board->lineBeyond[E1][F3], 0u);
    EXPECT_EQ(board->between[A1][H8], squares({B2, C3, D4, E5, F6, G7}));
    EXPECT_EQ(board->between[E1][E2], 0u);
    EXPECT_EQ(board->between[H8][A1], board->between[A1][H8]);
    EXPECT_EQ(board->lineBeyond[H1][G2], squares({F3, E4, D5, C6, B7, A8}));
    EXPECT_EQ(board->lineBeyond[D4][D4], 0u);
    for (int d = 0; d < 8; ++d) EXPECT_EQ(board->rays[d][NO_SQUARE], 0u);
    EXPECT_EQ(board->pawnAttacks[WHITE][A8], 0u);
    EXPECT_EQ(board->pawnAttacks[WHITE][A1], SQUARE_BB[B2]);
    EXPECT_EQ(board->pawnAttacks[BLACK][E5], squares({D4, F4}));
    // Squares on the edge files must not wrap round to the next rank: A4 has one neighbour, not H3
    // as well.
    EXPECT_EQ(board->sideNeighbours[A4], SQUARE_BB[B4]);
    EXPECT_EQ(board->sideNeighbours[E4], squares({D4, F4}));
    EXPECT_EQ(board->rays[DIR_N][E2], squares({E3, E4, E5, E6, E7, E8}));
    EXPECT_EQ(popCount(board->knightAttacks[A1]), 2);
    EXPECT_EQ(popCount(board->knightAttacks[D4]), 8);
    EXPECT_EQ(popCount(board->kingAttacks[H8]), 3);
}

TEST_F(AttackTables, Masks) {
    // A mask leaves out the last square of each ray, here H1 and A8, because a piece there cannot
    // shorten the ray any further.
    EXPECT_EQ(board->rookMask[A1], (squares({B1, C1, D1, E1, F1, G1}) | squares({A2, A3, A4, A5, A6, A7})));
    EXPECT_EQ(board->rookMask[E1], squares({B1, C1, D1, F1, G1, E2, E3, E4, E5, E6, E7}));
    EXPECT_EQ(board->rookMask[D4], board->rookRays[D4] & 0x007e7e7e7e7e7e00ULL);
    EXPECT_EQ(board->bishopMask[A1], squares({B2, C3, D4, E5, F6, G7}));
    for (int s = 0; s < 64; ++s) EXPECT_EQ(board->queenRays[s], board->rookRays[s] | board->bishopRays[s]);
}

}  // namespace
