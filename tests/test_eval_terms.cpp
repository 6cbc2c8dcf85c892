// The evaluation terms that read the piece attack maps: piece terms, weak
// squares and outposts, king safety and the fixed patterns, each checked
// against the values they are built to give.
#include <gtest/gtest.h>

#include <string>

#include "tests/evaluator_fixture.h"
#include "core/bitboard.h"
#include "core/board.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

namespace {

class EvalTerms : public EvaluatorSuite {
protected:
    // Runs the full evaluation's terms up to and including the piece terms.
    void runPieces(const std::string& fen) {
        ASSERT_EQ(board->setFen(fen), 0) << fen;
        evaluator->clearCaches();
        evaluator->pawnEntryPtr = nullptr;
        evaluator->materialEntryPtr = nullptr;
        evaluator->prepare();
        evaluator->mg[WHITE] = evaluator->mg[BLACK] = evaluator->eg[WHITE] = evaluator->eg[BLACK] = 0;
        evaluator->evaluateMaterial();
        evaluator->mg[WHITE] = evaluator->mg[BLACK] = evaluator->eg[WHITE] = evaluator->eg[BLACK] = 0;
    }

    // Runs the terms up to and including the outposts, in the driver's order.
    void runThroughOutposts(const std::string& fen) {
        runPieces(fen);
        evaluator->evaluatePiecesWhite();
        evaluator->evaluatePiecesBlack();
        evaluator->pawnEntryPtr = evaluator->pawnEntry();
        evaluator->evaluateOutpostsWhite();
        evaluator->evaluateOutpostsBlack();
    }

    // The mg and eg a colour gains from the patterns alone.
    ScorePair patternsOf(const std::string& fen, int color) {
        runThroughOutposts(fen);
        const int mgBefore = evaluator->mg[color], egBefore = evaluator->eg[color];
        evaluator->evaluatePatterns();
        return {evaluator->mg[color] - mgBefore, evaluator->eg[color] - egBefore};
    }

};


TEST_F(EvalTerms, RookFileBonuses) {
    // White's only piece is the rook on a1; its moves are counted by hand.
    struct Case {
        const char* fen;
        int pushes;
        int rookMoves;
        int fileBonus;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 10, 39},  // open file
        {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", 0, 9, 22},  // only an enemy pawn on it
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", 1, 3, 0},   // an own pawn on it
        {"4k3/p7/8/8/8/8/P7/R3K3 w - - 0 1", 1, 3, 0},  // pawns of both colours
    };
    for (const Case& c : cases) {
        runPieces(c.fen);
        evaluator->evaluatePiecesWhite();
        const int expected = MobilityTable[MOBILITY_PAWN_PUSH][c.pushes].mg + PieceSquareTable[W_ROOK][A1].mg +
                             MobilityTable[MOBILITY_ROOK][c.rookMoves].mg + c.fileBonus;
        EXPECT_EQ(evaluator->mg[WHITE], expected) << c.fen;
    }
    EXPECT_EQ(ROOK_OPEN_FILE, 39);
    EXPECT_EQ(ROOK_HALF_OPEN_FILE, 22);
}

TEST_F(EvalTerms, KnightAttackedByPawn) {
    EXPECT_EQ(PawnAttackedPenalty[W_KNIGHT].mg, -95);
    EXPECT_EQ(PawnAttackedPenalty[W_KNIGHT].eg, -155);
    // The knight on d4 has its eight moves either way; only the pawn on e5
    // attacks it, the one on e7 does not.
    for (const char* pawn : {"4k3/8/8/4p3/3N4/8/8/4K3 w - - 0 1", "4k3/4p3/8/8/3N4/8/8/4K3 w - - 0 1"}) {
        runPieces(pawn);
        evaluator->evaluatePiecesWhite();
        const bool attacked = board->squares[E5] == B_PAWN;
        const int king = board->kingSquare[WHITE];
        const int expectedMg = MobilityTable[MOBILITY_PAWN_PUSH][0].mg + PieceSquareTable[W_KNIGHT][D4].mg +
                               MobilityTable[MOBILITY_KNIGHT][8].mg + (attacked ? -95 : 0);
        const int expectedEg = MobilityTable[MOBILITY_PAWN_PUSH][0].eg + KingWingTable[WHITE][WING_KINGSIDE][king] +
                               PieceSquareTable[W_KNIGHT][D4].eg + MobilityTable[MOBILITY_KNIGHT][8].eg +
                               (attacked ? -155 : 0);
        EXPECT_EQ(evaluator->mg[WHITE], expectedMg) << pawn;
        EXPECT_EQ(evaluator->eg[WHITE], expectedEg) << pawn;
    }
}

TEST_F(EvalTerms, KingPlacementAgainstLittleMaterial) {
    // Two rooks and a bishop without pawns (1501 < 1502): the king heads for
    // the pawns on the e-h wing. One pawn more (1502): no king term.
    runPieces("r2bk2r/8/8/8/8/8/4P3/4K3 w - - 0 1");
    evaluator->evaluatePiecesWhite();
    EXPECT_EQ(evaluator->pieceMaterial[BLACK], 1501);
    EXPECT_EQ(evaluator->eg[WHITE],
              MobilityTable[MOBILITY_PAWN_PUSH][1].eg + KingWingTable[WHITE][WING_KINGSIDE][E1]);
    runPieces("r2bk2r/p7/8/8/8/8/4P3/4K3 w - - 0 1");
    evaluator->evaluatePiecesWhite();
    EXPECT_EQ(evaluator->pieceMaterial[BLACK], 1502);
    EXPECT_EQ(evaluator->eg[WHITE], MobilityTable[MOBILITY_PAWN_PUSH][1].eg);
}

TEST_F(EvalTerms, SlidersSeeThroughTheirPartners) {
    // The queen on d1 sees through the bishop on c2 to b3 and a4; the rook on
    // a1 sees through the rook on a2.
    runPieces("4k3/8/8/8/8/8/R1B5/R2QK3 w - - 0 1");
    evaluator->evaluatePiecesWhite();
    const u64 queen = evaluator->attacks[WHITE][ATTACK_QUEEN];
    EXPECT_TRUE(queen & SQUARE_BB[B3]);
    EXPECT_TRUE(queen & SQUARE_BB[A4]);
    EXPECT_TRUE(evaluator->attacks[WHITE][ATTACK_ROOK] & SQUARE_BB[A8]);
    EXPECT_EQ(evaluator->pairMaps[WHITE][PAIR_ROOK][0] & SQUARE_BB[A8], SQUARE_BB[A8]);
    EXPECT_EQ(evaluator->allAttacks[WHITE] & queen, queen);
}

TEST_F(EvalTerms, BishopAimingAtTheKing) {
    // b2 against g7: with one piece between (d4) the bonus; with two (d4 and
    // f6) not. The bishop reaches a1, c1, a3 and d4 in both (c3 is attacked
    // by the d4 pawn).
    struct Case {
        const char* fen;
        int bonus;
    } cases[] = {
        {"8/6k1/8/8/3p4/8/1B6/4K3 w - - 0 1", 10},
        {"8/6k1/5p2/8/3p4/8/1B6/4K3 w - - 0 1", 0},
    };
    for (const Case& c : cases) {
        runPieces(c.fen);
        evaluator->evaluatePiecesWhite();
        const int expected = MobilityTable[MOBILITY_PAWN_PUSH][0].mg + PieceSquareTable[W_BISHOP][B2].mg +
                             MobilityTable[MOBILITY_BISHOP][4].mg + c.bonus;
        EXPECT_EQ(evaluator->mg[WHITE], expected) << c.fen;
    }
    EXPECT_EQ(BISHOP_KING_AIM.eg, 43);
}

TEST_F(EvalTerms, WeakSquaresAndOutposts) {
    // White's holes on c3, d3, b3, b4, c4, d4 (no c, d or e pawns); a Black
    // knight on d4 defended by the c5 pawn, also attacking b3.
    struct Case {
        const char* fen;
        int expected;
    } cases[] = {
        // No White knight and no dark-squared bishop: 3 x 27 + 13.
        {"6k1/5ppp/8/2p5/3n4/8/5PPP/6K1 w - - 0 1", -3 * 27 - 13},
        // A White knight can trade it off: 2 x 27 + 13.
        {"6k1/5ppp/8/2p5/3n4/8/5PPP/N5K1 w - - 0 1", -2 * 27 - 13},
        // Not defended by a pawn: 27 + 13.
        {"6k1/5ppp/8/8/3n4/8/5PPP/6K1 w - - 0 1", -27 - 13},
        // On the a-file it is no outpost; it still attacks the hole c3.
        {"6k1/5ppp/8/1p6/n7/8/5PPP/6K1 w - - 0 1", -13},
    };
    for (const Case& c : cases) {
        runPieces(c.fen);
        evaluator->evaluatePiecesWhite();
        evaluator->evaluatePiecesBlack();
        evaluator->pawnEntryPtr = evaluator->pawnEntry();
        const int before = evaluator->mg[WHITE];
        evaluator->evaluateOutpostsWhite();
        EXPECT_EQ(evaluator->mg[WHITE] - before - evaluator->pawnEntryPtr->mg[WHITE], c.expected) << c.fen;
    }
}

TEST_F(EvalTerms, UnstoppableTermAddedOnce) {
    // White has no pieces: the unstoppable term goes to Black's eg once,
    // from White's outpost function; Black's adds its pawn scores and passers.
    runPieces("8/8/8/8/8/k7/7p/K7 w - - 0 1");
    evaluator->evaluatePiecesWhite();
    evaluator->evaluatePiecesBlack();
    evaluator->pawnEntryPtr = evaluator->pawnEntry();
    const int unstoppable = evaluator->unstoppablePassers();
    ASSERT_GT(unstoppable, 0);
    int before = evaluator->eg[BLACK];
    evaluator->evaluateOutpostsWhite();
    EXPECT_EQ(evaluator->eg[BLACK] - before, unstoppable);
    before = evaluator->eg[BLACK];
    evaluator->evaluateOutpostsBlack();
    const int outposts = evaluator->eg[BLACK] - before;
    before = evaluator->eg[BLACK];
    evaluator->evaluatePassersBlack(evaluator->pawnEntryPtr->passed & board->pieceBB[B_PAWN]);
    const int passers = evaluator->eg[BLACK] - before;
    EXPECT_EQ(outposts, evaluator->pawnEntryPtr->eg[BLACK] + passers);
}

TEST_F(EvalTerms, KingDangerTable) {
    EXPECT_EQ(Evaluator::kingDangerFromUnits(0), -40);
    EXPECT_EQ(Evaluator::kingDangerFromUnits(7), -40);
    EXPECT_EQ(Evaluator::kingDangerFromUnits(-30), -40);
    EXPECT_EQ(Evaluator::kingDangerFromUnits(184), 200);
    EXPECT_EQ(Evaluator::kingDangerFromUnits(400), 2227);
    EXPECT_EQ(Evaluator::kingDangerFromUnits(5000), 2227);
}

TEST_F(EvalTerms, KingSafety) {
    struct Case {
        const char* fen;
        int expected;
    } cases[] = {
        // Queen and knight: applies. Units 19 (the base of g1) give danger
        // -32; shelter f2 g2 h2 = 104; scaled by 1716 / 4031.
        {"1n1qk3/8/8/8/8/8/5PPP/5RK1 w - - 0 1", (104 + 32) * 1716 / 4031},
        // Two rooks only: off.
        {"r3k2r/8/8/8/8/8/5PPP/5RK1 w - - 0 1", 0},
        // One queen alone: off.
        {"3qk3/8/8/8/8/8/5PPP/5RK1 w - - 0 1", 0},
    };
    for (const Case& c : cases) {
        runThroughOutposts(c.fen);
        EXPECT_EQ(evaluator->evaluateKingSafetyWhite(), c.expected) << c.fen;
    }
    // Two rooks and a minor: applies.
    runThroughOutposts("r3k1nr/8/8/8/8/8/5PPP/5RK1 w - - 0 1");
    EXPECT_NE(evaluator->evaluateKingSafetyWhite(), 0);
    // The Black twin of the first case.
    runThroughOutposts("5rk1/5ppp/8/8/8/8/8/1N1QK3 b - - 0 1");
    EXPECT_EQ(evaluator->evaluateKingSafetyBlack(), (104 + 32) * 1716 / 4031);
}

TEST_F(EvalTerms, TrappedBishops) {
    struct Case {
        const char* fen;
        int color;
        int expected;  // mg and eg each
    } cases[] = {
        // b8 with c7 defended by the king and h7 with g6 defended by f7: once.
        {"1B1k4/2p2p1B/6p1/8/8/8/8/4K3 w - - 0 1", WHITE, -130},
        // h7 alone.
        {"3k4/5p1B/6p1/8/8/8/8/4K3 w - - 0 1", WHITE, -130},
        // a7 with an undefended b6 pawn: not trapped.
        {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", WHITE, 0},
        // a6 with b5 defended by c6.
        {"4k3/8/B1p5/1p6/8/8/8/4K3 w - - 0 1", WHITE, -91},
        // Black's mirror: a2 with b3 defended by the c2 pawn, then undefended.
        {"4k3/8/8/8/8/1P6/b1P5/4K3 b - - 0 1", BLACK, -130},
        {"4k3/8/8/8/8/1P6/b7/4K3 b - - 0 1", BLACK, 0},
    };
    for (const Case& c : cases) {
        const ScorePair delta = patternsOf(c.fen, c.color);
        EXPECT_EQ(delta.mg, c.expected) << c.fen;
        EXPECT_EQ(delta.eg, c.expected) << c.fen;
    }
}

TEST_F(EvalTerms, KnightInTheCorner) {
    // a8 reaches b6 and c7: both covered (pawn c7, king d8) costs (-50, -80).
    ScorePair delta = patternsOf("N2k4/2p5/8/8/8/8/8/4K3 w - - 0 1", WHITE);
    EXPECT_EQ(delta.mg, -50);
    EXPECT_EQ(delta.eg, -80);
    // With b6 free of Black attacks it has a way out.
    delta = patternsOf("N2k4/8/8/8/8/8/8/4K3 w - - 0 1", WHITE);
    EXPECT_EQ(delta.mg, 0);
    EXPECT_EQ(delta.eg, 0);
    // Black's twin on h1.
    delta = patternsOf("4k3/8/8/8/8/8/5P2/4K2n b - - 0 1", BLACK);
    EXPECT_EQ(delta.mg, -50);
    EXPECT_EQ(delta.eg, -80);
}

TEST_F(EvalTerms, RookShutIn) {
    struct Case {
        const char* fen;
        int color;
        int expected;  // mg
    } cases[] = {
        {"6k1/8/8/8/8/7P/6P1/6KR w - - 0 1", WHITE, -100},
        {"6k1/8/8/8/8/8/6PP/6KR w - - 0 1", WHITE, 0},   // the pawn on rank 2
        {"6k1/8/8/8/P7/8/8/RK6 w - - 0 1", WHITE, -100}, // the queen side, rank 4
        {"rk6/8/p7/8/8/8/8/6K1 b - - 0 1", BLACK, -100},
        {"6kr/8/8/8/8/8/8/6K1 b - - 0 1", BLACK, 0},
    };
    for (const Case& c : cases) {
        const ScorePair delta = patternsOf(c.fen, c.color);
        EXPECT_EQ(delta.mg, c.expected) << c.fen;
        EXPECT_EQ(delta.eg, 0) << c.fen;
    }
}

TEST_F(EvalTerms, CentreBishopShutIn) {
    struct Case {
        const char* fen;
        int color;
        int expected;  // mg
    } cases[] = {
        {"2b1k3/3p4/3P4/8/8/8/8/4K3 b - - 0 1", BLACK, -47},
        {"2b1k3/3p4/8/8/8/8/8/4K3 b - - 0 1", BLACK, 0},
        {"4k3/8/8/8/8/4n3/4P3/4KB2 w - - 0 1", WHITE, -47},
        {"4k3/8/8/8/8/3p4/3P4/2B1K3 w - - 0 1", WHITE, -47},
    };
    for (const Case& c : cases) {
        const ScorePair delta = patternsOf(c.fen, c.color);
        EXPECT_EQ(delta.mg, c.expected) << c.fen;
        EXPECT_EQ(delta.eg, 0) << c.fen;
    }
}

}  // namespace
