// King and rook against king and pawn: the committed draw and win lists,
// the draw table, the draw recogniser, the pawn side's win test and the
// score. The verdicts below come from our KRKP tablebase; the generator's
// check mode compares the rules with it on every position.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/board.h"
#include "datagen/endgame_lists.h"
#include "endgame/endgame_tables.h"
#include "endgame/krkp.h"
#include "eval/evaluator.h"
#include "eval/weights.h"
#include "tests/evaluator_fixture.h"

namespace {

u32 key(int K, int k, int R, int p) { return u32(K) << 18 | u32(k) << 12 | u32(R) << 6 | u32(p); }

// ---- the lists ----

TEST(KrkpLists, LengthsFirstEntriesAndOrder) {
    const std::span<const u32> rookToMove = krkpPawnWinsList(false), pawnToMove = krkpPawnWinsList(true);
    ASSERT_EQ(krkpDrawList().size(), 2636u);
    ASSERT_EQ(rookToMove.size(), 6727u);
    ASSERT_EQ(pawnToMove.size(), 1559u);
    const u32 firstRook[] = {key(A1, C1, A3, B2), key(A1, C1, D3, B2), key(A1, C1, E3, B2), key(A1, C1, F3, B2)};
    const u32 firstPawn[] = {key(D1, A1, G1, B2), key(D1, A1, H1, B2)};
    EXPECT_TRUE(std::equal(std::begin(firstRook), std::end(firstRook), rookToMove.begin()));
    EXPECT_TRUE(std::equal(std::begin(firstPawn), std::end(firstPawn), pawnToMove.begin()));
    EXPECT_TRUE(std::adjacent_find(rookToMove.begin(), rookToMove.end(), std::greater_equal<u32>()) ==
                rookToMove.end());
    EXPECT_TRUE(std::adjacent_find(pawnToMove.begin(), pawnToMove.end(), std::greater_equal<u32>()) ==
                pawnToMove.end());
    // Every key: the rook king on files a-d, the pawn on rank 2, four
    // different squares.
    for (const std::span<const u32> list : {rookToMove, pawnToMove})
        for (const u32 k : list) {
            const int K = k >> 18, pk = (k >> 12) & 63, R = (k >> 6) & 63, p = k & 63;
            ASSERT_LT(K % 8, 4) << k;
            ASSERT_EQ(p / 8, 1) << k;
            ASSERT_TRUE(K != pk && K != R && K != p && pk != R && pk != p && R != p) << k;
        }
}

// Every draw word: the rook king on files a-d, the pawn a king step from its
// king on ranks 2-5; the words ascend.
TEST(KrkpLists, DrawWordsDescribeAdjacentPawns) {
    const std::span<const u16> list = krkpDrawList();
    const int steps[8] = {9, 8, 7, 1, -1, -7, -8, -9};
    for (size_t i = 0; i < list.size(); ++i) {
        const int K = list[i] >> 9, k = (list[i] >> 3) & 63, p = k + steps[list[i] & 7];
        ASSERT_LT(K % 8, 4) << i;
        ASSERT_TRUE(p >= A2 && p <= H5) << i;
        ASSERT_LE(std::abs(p % 8 - k % 8), 1) << i;
        if (i) {
            ASSERT_LT(list[i - 1], list[i]) << i;
        }
    }
}

// ---- the draw table and the list look-up ----

// The suite's board, endgame tables and evaluator are the engine's parts.
class KrkpDrawTable : public EvaluatorSuite {};

TEST_F(KrkpDrawTable, ContainsEveryListedPlacementAndItsMirror) {
    const ::KrkpDrawTable& table = tables->krkpDraws;
    const int steps[8] = {9, 8, 7, 1, -1, -7, -8, -9};
    int found = 0;
    for (const u16 w : krkpDrawList()) {
        const int K = w >> 9, k = (w >> 3) & 63, p = k + steps[w & 7];
        found += table.contains(K, k, p) && table.contains(K ^ 7, k ^ 7, p ^ 7);
    }
    EXPECT_EQ(found, int(krkpDrawList().size()));
    // Only the listed placements and their mirror images are recorded: none
    // has the pawn's king away from its pawn.
    int cells = 0;
    for (int K = 0; K < 64; ++K)
        for (int p = A2; p <= H7; ++p)
            for (int k = 0; k < 64; ++k)
                if (table.contains(K, k, p)) {
                    ++cells;
                    ASSERT_LE(std::max(std::abs(k % 8 - p % 8), std::abs(k / 8 - p / 8)), 1);
                }
    EXPECT_EQ(cells, 2 * 2636);
}

// A pawn square off a2-h7, as the push test asks with the pawn on rank 2, is
// never found and reads nothing outside the table.
TEST_F(KrkpDrawTable, PawnOffTheTableIsNeverFound) {
    const ::KrkpDrawTable& table = tables->krkpDraws;
    for (int p : {int(A1), int(D1), int(H1), int(A8), int(H8), int(NO_SQUARE), -1})
        for (int K : {int(A1), int(H1), int(D4)})
            for (int k = 0; k < 64; ++k) EXPECT_FALSE(table.contains(K, k, p));
    EXPECT_FALSE(table.contains(NO_SQUARE, C1, B2));
    EXPECT_FALSE(table.contains(A1, NO_SQUARE, B2));
}

TEST_F(KrkpDrawTable, ProbeCountsHitsOnly) {
    const int steps[8] = {9, 8, 7, 1, -1, -7, -8, -9};
    const u16 w = krkpDrawList()[0];
    const int K = w >> 9, k = (w >> 3) & 63, p = k + steps[w & 7];
    tables->tbHits = 0;
    EXPECT_TRUE(tables->probeKrkpDrawTable(p, K, k));
    EXPECT_FALSE(tables->probeKrkpDrawTable(A1, K, k));
    EXPECT_EQ(tables->tbHits, 1u);
}

TEST(KrkpLists, ListedWinsAreFoundAlsoMirrored) {
    for (const bool pawnToMove : {false, true})
        for (const u32 k : krkpPawnWinsList(pawnToMove)) {
            const int K = k >> 18, pk = (k >> 12) & 63, R = (k >> 6) & 63, p = k & 63;
            ASSERT_TRUE(isListedKRKPWin(K, pk, R, p, pawnToMove));
            ASSERT_TRUE(isListedKRKPWin(K ^ 7, pk ^ 7, R ^ 7, p ^ 7, pawnToMove));
        }
    EXPECT_FALSE(isListedKRKPWin(A1, C1, A3, B2, true));
    EXPECT_FALSE(isListedKRKPWin(A1, C1, B3, B2, false));
    EXPECT_FALSE(isListedKRKPWin(NO_SQUARE, C1, A3, B2, false));
}

// ---- the rules on positions ----

class Krkp : public EvaluatorSuite {
protected:
    void set(const std::string& fen) {
        board->resetStateStack();
        ASSERT_EQ(board->setFen(fen), 0) << fen;
    }
    // The same position with the colours exchanged.
    void setFlipped(const std::string& fen) {
        set(fen);
        board->flip();
    }
};

// Positions with the tablebase's verdict for the side to move, through each
// way the recogniser and the win test answer; and their colour twins.
TEST_F(Krkp, VerdictsOfTheRules) {
    struct Case {
        const char* fen;
        const char* tablebase;
        bool draw;
        bool pawnWins;
    };
    const Case cases[] = {
        {"8/8/8/8/8/8/2kp4/KR6 w - - 0 1", "draw", true, false},       // the draw table, rook to move
        {"8/8/8/8/8/2p5/2k5/KR6 w - - 0 1", "rook wins", false, false},
        {"8/8/8/8/4k3/2R5/3p4/K7 w - - 0 1", "pawn wins", false, true},  // rook-to-move list
        {"8/8/8/8/8/8/p7/KR4k1 b - - 0 1", "draw", true, false},       // axb1 draws with Q and R
        {"8/p7/8/8/8/8/8/K1Rk4 b - - 0 1", "draw", true, false},       // Kxc1 draws
        {"8/8/8/8/8/4p3/8/KR2k3 b - - 0 1", "draw", true, false},      // a king step to a recorded draw
        {"8/8/8/8/3k4/8/p7/KR6 b - - 0 1", "draw", true, false},       // the double step
        {"8/8/8/8/8/8/3p3k/K1R5 b - - 0 1", "pawn wins", false, true},  // dxc1 wins
        {"8/8/8/8/8/8/R2p4/K1k5 b - - 0 1", "pawn wins", false, true},  // the rules
        {"8/8/8/R7/1k6/8/K1p5/8 b - - 0 1", "pawn wins", false, true},  // the pawn-to-move list
    };
    for (const Case& c : cases)
        for (const bool flipped : {false, true}) {
            flipped ? setFlipped(c.fen) : set(c.fen);
            EXPECT_EQ(isDrawKRKP(*evaluator), c.draw) << c.fen << " " << c.tablebase << (flipped ? " flipped" : "");
            EXPECT_EQ(krkpPawnSideWins(*evaluator), c.pawnWins) << c.fen << (flipped ? " flipped" : "");
            EXPECT_EQ(isRecognizedDraw(*evaluator), c.draw) << c.fen;
        }
}

// With the rook side to move and the pawn further than one step from
// promotion the pawn side never wins by these rules.
TEST_F(Krkp, RookToMoveWithThePawnBackIsNeverAPawnWin) {
    int checked = 0;
    for (int K = 0; K < 64; K += 3)
        for (int k = 1; k < 64; k += 5)
            for (int R = 2; R < 64; R += 7)
                for (int p = A3; p <= H7; p += 3) {
                    if (K == k || K == R || K == p || k == R || k == p || R == p) continue;
                    const std::string fen =
                        makeTbPosition(WHITE, {{W_KING, K}, {W_ROOK, R}, {B_KING, k}, {B_PAWN, p}}).fen();
                    board->resetStateStack();
                    if (board->setFen(fen) != 0) continue;
                    ++checked;
                    ASSERT_FALSE(krkpPawnSideWins(*evaluator)) << fen;
                }
    EXPECT_GT(checked, 1000);
}

// A pawn-side win scores queen minus rook minus pawn minus 50 (endgame
// values) for the pawn side, whoever is to move; the evaluation returns it.
TEST_F(Krkp, PawnSideWinScoresQueenAgainstRook) {
    const int win = PieceValues[W_QUEEN - 1].eg - PieceValues[W_ROOK - 1].eg - PieceValues[W_PAWN - 1].eg - 50;
    set("8/8/8/8/8/8/R2p4/K1k5 b - - 0 1");
    EXPECT_EQ(evalKRKP(*evaluator), win);
    EXPECT_EQ(evaluator->evaluate(), win);
    set("8/8/8/8/4k3/2R5/3p4/K7 w - - 0 1");
    EXPECT_EQ(evalKRKP(*evaluator), -win);
    setFlipped("8/8/8/8/4k3/2R5/3p4/K7 w - - 0 1");
    EXPECT_EQ(evalKRKP(*evaluator), -win);
}

// Rook side to move, kings equally far from the promotion square, the rook
// behind the pawn, the rook's king off the path and the pawn's king next to
// its pawn: the rook side's bonus is 20 + 25 = 45.
TEST_F(Krkp, RookSideScoreAndBonuses) {
    const int base = PieceValues[W_ROOK - 1].eg - PieceValues[W_PAWN - 1].eg;
    set("4R3/8/8/3k4/4p3/8/K7/8 w - - 0 1");
    EXPECT_EQ(evalKRKP(*evaluator), base + 45);
    setFlipped("4R3/8/8/3k4/4p3/8/K7/8 w - - 0 1");
    EXPECT_EQ(evalKRKP(*evaluator), base + 45);
    // The pawn side to move: -25 instead of +25, from its own view.
    set("4R3/8/8/3k4/4p3/8/K7/8 b - - 0 1");
    EXPECT_EQ(evalKRKP(*evaluator), -(base - 25 + 20));
    // The rook's king on the path (+100) and on the promotion rank (no
    // bonus for the king), kings one square apart in the race: e2 is 1 from
    // e1, d5 is 4.
    set("8/8/8/3k4/4p3/8/4K3/4R3 w - - 0 1");
    EXPECT_EQ(evalKRKP(*evaluator), base + 10 + 100 + 50 * (4 - 1) + 25);
}

}  // namespace
