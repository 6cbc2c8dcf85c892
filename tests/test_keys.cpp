/*
 * Checks Zobrist hashing from the fixed table of random numbers up to the keys a position carries.
 * The early tests pin the table and the order in which its entries are handed out; the later ones
 * compare stored keys with recomputed ones and show what the side-neutral and material keys
 * ignore. The draw cursor lives outside the board, so a test reading it first sets it through
 * initZobrist or resetRandomKeyCursor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "core/board.h"
#include "core/zobrist.h"

namespace {

TEST(Keys, FixedNumbers) {
    EXPECT_EQ(RANDOM_KEYS[0], 0x87676a8efa60edbaULL);
    EXPECT_EQ(RANDOM_KEYS[1], 0x02374b68160031e5ULL);
    EXPECT_EQ(RANDOM_KEYS[999], 0x8ed882541c9d7d8eULL);
    std::set<u64> distinct(RANDOM_KEYS, RANDOM_KEYS + 1000);
    EXPECT_EQ(distinct.size(), 1000u);
    // Zero would be useless as a key, since XOR with it changes nothing.
    EXPECT_EQ(distinct.count(0), 0u);
}

TEST(Keys, DrawingOrder) {
    auto board = std::make_unique<Board>();
    const ZobristTable& z = board->zobrist;
    for (int s = 0; s < 64; ++s) {
        EXPECT_EQ(z.pieceKeys[s][EMPTY], 0u);
        for (int c = 1; c <= 12; ++c) {
            // Thirteen entries per square, the first left unused: h8 with piece 12 takes 13 * 63 +
            // 12 = 831, just before the side key.
            EXPECT_EQ(z.pieceKeys[s][c], RANDOM_KEYS[13 * s + c]);
            bool pawnOrKing = c == W_PAWN || c == W_KING || c == B_PAWN || c == B_KING;
            EXPECT_EQ(z.pawnKingKeys[s][c], pawnOrKing ? z.pieceKeys[s][c] : 0u);
        }
    }
    EXPECT_EQ(z.sideKey, RANDOM_KEYS[832]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(z.castleKeys[i], RANDOM_KEYS[833 + i]);
    for (int s = 0; s <= 64; ++s) {
        // Only ranks 3 and 6 have en passant keys; the last, for square 47, is entry 852.
        if (s >= 16 && s <= 23)
            EXPECT_EQ(z.epKeys[s], RANDOM_KEYS[837 + s - 16]);
        else if (s >= 40 && s <= 47)
            EXPECT_EQ(z.epKeys[s], RANDOM_KEYS[845 + s - 40]);
        else
            EXPECT_EQ(z.epKeys[s], 0u) << s;
    }
}

TEST(Keys, CursorAfterInit) {
    auto board = std::make_unique<Board>();
    board->initZobrist();
    // Entry 853 comes next only if initZobrist restarts the cursor instead of continuing after the
    // constructor's draws.
    EXPECT_EQ(nextRandomKey(), RANDOM_KEYS[853]);
    resetRandomKeyCursor();
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(nextRandomKey(), RANDOM_KEYS[i]);
    EXPECT_EQ(nextRandomKey(), 0u);
    EXPECT_EQ(nextRandomKey(), 0u);
}

TEST(Keys, StartPositionKeysFromScratch) {
    auto board = std::make_unique<Board>();
    const StateRecord& st = board->state();
    EXPECT_EQ(st.key, board->computeHashKey());
    EXPECT_EQ(st.pawnKey, board->computePawnKey());
    EXPECT_EQ(st.materialKey, board->computeMaterialKey());
    // The count is indexed by the key's low 14 bits, and the starting position already counts
    // once.
    EXPECT_EQ(board->states->repetitionCount[st.key & 0x3fff], 1);
}

TEST(Keys, SideNeutralKeyIgnoresSideAndEnPassant) {
    auto board = std::make_unique<Board>();
    ASSERT_EQ(board->setFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3"), 0);
    // Without a stored en passant square the comparison below would prove nothing.
    ASSERT_NE(board->state().epSquare, NO_SQUARE);
    u64 withEp = board->sideNeutralKey();
    ASSERT_EQ(board->setFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"), 0);
    EXPECT_EQ(board->sideNeutralKey(), withEp);
    ASSERT_EQ(board->setFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3"), 0);
    EXPECT_EQ(board->sideNeutralKey(), withEp);
    EXPECT_NE(board->state().key, withEp);
}

TEST(Keys, MaterialKeyDependsOnMaterialOnly) {
    auto board = std::make_unique<Board>();
    ASSERT_EQ(board->setFen("8/8/3k4/8/3p4/8/8/R3K3 w - - 0 1"), 0);
    u64 rookWhite = board->state().materialKey;
    ASSERT_EQ(board->setFen("r3k3/8/8/3P4/8/3K4/8/8 w - - 0 1"), 0);
    EXPECT_NE(board->state().materialKey, rookWhite);
    // Other squares and the other side to move, but again White's rook against Black's pawn.
    ASSERT_EQ(board->setFen("8/8/8/2p5/7k/8/8/K6R b - - 0 1"), 0);
    EXPECT_EQ(board->state().materialKey, rookWhite);
    EXPECT_EQ(rookWhite, materialKeyFromName(board->zobrist, "KRKP"));
}

}  // namespace
