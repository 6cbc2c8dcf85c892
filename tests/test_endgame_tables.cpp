// The endgame tables object: the probe's scores and colour normalisation,
// the draw-recognition dispatch and the quiet-position test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/board.h"
#include "endgame/endgame_tables.h"
#include "eval/evaluator.h"
#include "tests/endgame_fixture.h"

namespace {

// Mate distances against game ply 40: mated now is ply - MATE_SCORE, and a
// win one point above the search's own score for the same mate.
TEST(EndgameProbe, MateScoresAtPly40) {
    EndgameTables& tables = *endgameSetup().tables;
    // Black to move is mated by the queen on b7, guarded by the king on b6.
    EXPECT_EQ(tables.probeBitbase(W_QUEEN, B7, B6, A8, BLACK, 40), -32727);
    // White to move mates in one (Qb7 or Qa7).
    EXPECT_EQ(tables.probeBitbase(W_QUEEN, C7, B6, A8, WHITE, 40), 32727);
    // In check from c6, Black's only move Kb8 is met by Qb7 mate: mated two
    // plies later, ply - 32765.
    EXPECT_EQ(tables.probeBitbase(W_QUEEN, C6, B6, A8, BLACK, 40), 40 - 32765);
    for (int score : {tables.probeBitbase(W_QUEEN, D1, E1, E8, WHITE, 0),
                      tables.probeBitbase(W_ROOK, A1, E1, E8, BLACK, 0),
                      tables.probeBitbase(W_PAWN, E6, E5, A1, WHITE, 0)})
        EXPECT_GT(std::abs(score), MATE_THRESHOLD);
}

// A black piece is looked up with the board mirrored across the middle and
// the side to move inverted: White to move with Black's rook is the weak
// side to move.
TEST(EndgameProbe, BlackPieceIsMirrored) {
    EndgameTables& tables = *endgameSetup().tables;
    // White's king on a8 is mated by the rook on h8 and the king on b6.
    EXPECT_EQ(tables.probeBitbase(B_ROOK, H8, A8, B6, WHITE, 40), -32727);
    EXPECT_EQ(tables.probeBitbase(W_ROOK, H1, B3, A1, BLACK, 40), -32727);
    const struct {
        int piece, square, whiteKing, blackKing, side;
    } cases[] = {{W_ROOK, A1, E1, E8, WHITE}, {W_ROOK, D5, C3, H8, BLACK}, {W_QUEEN, G2, F1, B7, WHITE},
                 {W_QUEEN, C6, A1, H1, BLACK}, {W_PAWN, E2, E1, E8, WHITE}, {W_PAWN, B5, A3, H8, BLACK}};
    for (const auto& c : cases) {
        const int white = tables.probeBitbase(c.piece, c.square, c.whiteKing, c.blackKing, c.side, 17);
        const int black = tables.probeBitbase(COLOR_SWAP[c.piece], FLIP_SQUARE[c.square], FLIP_SQUARE[c.blackKing],
                                              FLIP_SQUARE[c.whiteKing], 1 - c.side, 17);
        EXPECT_EQ(white, black) << c.piece << " " << c.square;
    }
}

// Knights and bishops score 0 without counting; a draw scores 0 and counts.
TEST(EndgameProbe, MinorPiecesAndDrawsAndHits) {
    EndgameTables& tables = *endgameSetup().tables;
    tables.tbHits = 0;
    EXPECT_EQ(tables.probeBitbase(W_KNIGHT, C3, E1, E8, WHITE, 10), 0);
    EXPECT_EQ(tables.probeBitbase(B_BISHOP, C3, E1, E8, BLACK, 10), 0);
    EXPECT_EQ(tables.tbHits, 0u);
    // The black king takes the unguarded rook on c2.
    EXPECT_EQ(tables.probeBitbase(W_ROOK, C2, G1, C3, BLACK, 10), 0);
    EXPECT_EQ(tables.tbHits, 1u);
    EXPECT_NE(tables.probeBitbase(W_QUEEN, D1, E1, E8, WHITE, 10), 0);
    EXPECT_EQ(tables.tbHits, 2u);
}

// A missing table is never read: the probe makes no claim.
TEST(EndgameProbe, MissingTableScoresZero) {
    EndgameTables& tables = *endgameSetup().tables;
    Bitbase* krk = tables.krk;
    ASSERT_NE(tables.probeBitbase(W_ROOK, A1, E1, E8, WHITE, 0), 0);
    tables.krk = nullptr;
    EXPECT_EQ(tables.probeBitbase(W_ROOK, A1, E1, E8, WHITE, 0), 0);
    tables.krk = krk;
}

// The dispatch on the endgame id. The lone minor against lone minor
// signatures are drawn unless the side to move is in check, so a mate on
// the board is never scored as a draw.
TEST(EndgameDispatch, RecognisedDraws) {
    const struct {
        const char* fen;
        int id;
        bool draw;
    } cases[] = {
        {"8/8/3k4/8/8/2N1n3/8/4K3 w - - 0 1", KNKN, true},
        {"8/8/3k4/8/8/2B1n3/8/4K3 b - - 0 1", KBKN, true},
        {"8/8/3k4/8/2b5/4N3/8/4K3 w - - 0 1", KBKN, true},
        {"8/8/3k4/8/8/2B1b3/8/4K3 w - - 0 1", KBKB, true},
        {"kn6/8/1K6/8/8/8/8/7B b - - 0 1", KBKN, false},     // mated
        {"8/8/3k4/8/1b6/8/6B1/4K3 w - - 0 1", KBKB, false},  // in check, not mated
        {"8/8/3k4/8/8/3n4/8/4K1N1 w - - 0 1", KNKN, false},  // in check, not mated
        {"8/8/3k4/8/8/2Q1r3/8/4K3 w - - 0 1", KQKR, false},
        {"8/8/3k4/8/8/2B1N3/8/4K3 w - - 0 1", KBNK, false},
        {"8/8/3k4/8/8/2B1B3/8/4K3 w - - 0 1", KBBK, false},
        {"8/8/3k4/8/3n4/2B1B3/8/4K3 w - - 0 1", KBBKN, false},
        {"8/8/3k4/8/8/8/8/4K3 w - - 0 1", KK, false},
        {"8/8/3k4/8/8/4P3/8/4K3 w - - 0 1", KPK, false},
        {"8/8/3k4/8/8/2N1R3/8/4K3 w - - 0 1", UNKNOWN, false},  // KRNK is not a signature
        {"8/5n2/3k4/8/8/2N1b3/8/4K1B1 w - - 0 1", UNKNOWN, false},  // six men
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", UNKNOWN, false},
    };
    for (const auto& c : cases) {
        Board& board = setEndgamePosition(c.fen);
        EXPECT_EQ(board.state().endgameId, c.id) << c.fen;
        EXPECT_EQ(isRecognizedDraw(*endgameSetup().evaluator), c.draw) << c.fen;
    }
}

TEST(EndgameDispatch, QuietForDrawVerdict) {
    const struct {
        const char* fen;
        bool quiet;
    } cases[] = {
        {"8/8/3k4/8/8/2B1n3/8/4K3 w - - 0 1", true},
        {"8/8/3k4/8/8/2B1n3/8/4K3 b - - 0 1", true},
        {"8/6n1/3k4/8/8/2K5/8/B7 w - - 0 1", true},    // the king blocks the bishop's diagonal
        {"8/6n1/3k4/8/8/8/8/B3K3 w - - 0 1", false},   // the bishop's diagonal reaches g7
        {"8/8/3k4/8/8/2B5/3n4/4K3 w - - 0 1", false},  // the king stands next to the knight
        {"8/8/3k4/8/8/8/4n3/4K3 w - - 0 1", false},    // the same on e2
        {"8/8/3k4/8/8/2B5/8/n3K3 b - - 0 1", true},    // Black attacks nothing
        {"8/8/2k5/8/8/2R5/8/4K3 b - - 0 1", false},    // in check
        {"8/8/3k4/8/8/2n5/3P4/4K3 w - - 0 1", false},  // the pawn attacks the knight
        {"8/8/3k4/8/2n5/8/3P4/5K2 w - - 0 1", true},   // only the knight attacks
        {"8/8/3k4/4q3/8/8/8/7K b - - 0 1", true},
        {"8/8/3k4/4q3/8/8/8/R6K b - - 0 1", false},    // the queen's diagonal reaches a1
        {"8/8/3k4/4q3/8/8/8/1R5K b - - 0 1", true},
    };
    for (const auto& c : cases) {
        setEndgamePosition(c.fen);
        EXPECT_EQ(isQuietForDrawVerdict(*endgameSetup().evaluator), c.quiet) << c.fen;
    }
}

}  // namespace
