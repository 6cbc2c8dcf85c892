// The draw recognisers of the rook endings (KRKR, KRKB, KRPKR, KRBKR,
// KRNKR) and of two minor pieces against a rook: worked positions through
// the dispatch, and the symmetries and entry conditions of the rule sets
// over many random positions.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "core/bitboard.h"
#include "endgame/endgame_tables.h"
#include "endgame/recognizers.h"
#include "tests/endgame_fixture.h"

namespace {

using Recogniser = bool (*)(const Evaluator&);

bool answerAt(Recogniser recogniser, const std::string& fen) {
    setEndgamePosition(fen);
    return recogniser(*endgameSetup().evaluator);
}

// The twin reflected across the a1-h8 diagonal: the file of a square becomes
// its rank and its rank its file; the men and the side to move stay.
std::string diagonalTwin(const std::string& fen) {
    const Board& board = setEndgamePosition(fen);
    std::string placement;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int piece = board.squares[8 * file + rank];
            if (piece == EMPTY) {
                ++empty;
                continue;
            }
            if (empty) placement += char('0' + empty);
            empty = 0;
            placement += "PNBRQKpnbrqk"[piece - 1];
        }
        if (empty) placement += char('0' + empty);
        if (rank) placement += '/';
    }
    return placement + (board.sideToMove == WHITE ? " w" : " b") + " - - 0 1";
}

struct Example {
    const char* fen;
    bool draw;
    const char* why;
};

// Each example is read through the dispatch, which must reach the
// recogniser of the position's signature.
template <size_t N>
void expectExamples(Recogniser recogniser, int id, const Example (&cases)[N]) {
    for (const Example& c : cases) {
        const Board& board = setEndgamePosition(c.fen);
        EXPECT_EQ(board.state().endgameId, id) << c.fen;
        EXPECT_EQ(recogniser(*endgameSetup().evaluator), c.draw) << c.fen << ": " << c.why;
        EXPECT_EQ(isRecognizedDraw(*endgameSetup().evaluator), c.draw) << c.fen << ": " << c.why;
    }
}

TEST(RookDraws, KrkrExamples) {
    const Example cases[] = {
        {"7r/8/4k3/8/4K3/8/8/R7 w - - 0 1", false, "d5, e5 and f5 are common neighbours of the kings"},
        {"8/7r/5k2/8/3K4/8/R7/8 w - - 0 1", true, "no warning"},
        {"8/8/8/8/8/4k3/7r/R3K3 w - - 0 1", false, "kings on e1 and e3 share d2, e2 and f2"},
        {"8/8/8/8/3K4/6k1/R4r2/8 w - - 0 1", true, "the attacked rook is guarded by its king"},
        {"8/8/8/6k1/3K4/8/R4r2/8 w - - 0 1", false, "the attacked rook is not guarded"},
        {"8/8/8/8/3K4/4rk2/R7/8 w - - 0 1", false, "a rook next to the enemy king, guarded or not"},
        {"4r3/8/6k1/8/8/8/R7/4K3 w - - 0 1", false, "in check on the edge, the rook far away inside"},
        {"3r4/8/6k1/8/8/8/R7/4K3 w - - 0 1", true, "the same without the check"},
        {"4k3/r7/8/8/3K4/8/8/7R w - - 0 1", false, "the other king on the edge, its rook far away inside"},
        {"4k3/r7/8/8/3K4/8/8/7R b - - 0 1", true, "the same pattern for the mover needs a check"},
        {"k7/8/8/8/4K3/1r6/7R/8 w - - 0 1", true, "a king in the corner is not on the edge pattern"},
        {"4k3/8/8/8/4K3/8/6r1/4R3 w - - 0 1", false, "a king move uncovers a check"},
        {"4k3/8/8/8/4K3/8/7r/4R3 w - - 0 1", true, "the same with the other rook too far"},
        {"8/6k1/8/8/R2K3r/8/8/8 w - - 0 1", false, "king and rook skewered"},
        {"8/K7/8/4k3/8/8/1R6/4r3 w - - 0 1", false, "a check from e7 would skewer king and rook"},
    };
    expectExamples(isDrawKRKR, KRKR, cases);
    // Kings on a1 and a3 share only a2 and b2, so the three-square rule
    // leaves them to the edge rules; kings on e1 and e3 share three.
    const Board& board = *endgameSetup().board;
    EXPECT_EQ(popCount(board.kingAttacks[A1] & board.kingAttacks[A3]), 2);
    EXPECT_EQ(popCount(board.kingAttacks[E1] & board.kingAttacks[E3]), 3);
    EXPECT_EQ(board.kingAttacks[NO_SQUARE], 0u);
}

TEST(RookDraws, KrkbExamples) {
    const Example cases[] = {
        {"8/2b5/2K5/6R1/8/8/8/7k b - - 0 1", true, "the bishop is not guarded, but Black is to move"},
        {"8/2b5/2K5/6R1/8/8/8/7k w - - 0 1", false, "the king takes the unguarded bishop"},
        {"4k3/4R3/3b1K2/8/8/8/8/8 b - - 0 1", true, "the bishop takes the rook, even in check and guarded"},
        {"7R/8/2k5/4b3/2K5/8/8/8 b - - 0 1", true, "kings in opposition, but the bishop takes the rook"},
        {"7R/8/2k5/4b3/2K5/8/8/8 w - - 0 1", false, "kings in opposition in the middle"},
        {"k7/8/K7/8/8/8/5R2/7b b - - 0 1", false, "the edge king with two common neighbours"},
        {"7k/8/8/2b5/3K4/8/8/R7 w - - 0 1", false, "the bishop next to the stronger king, unguarded"},
        {"7k/8/8/8/4K3/1b6/8/2R5 b - - 0 1", false, "a mating net of the centre king, its last group"},
        {"k7/8/8/8/4K3/1b6/8/2R5 b - - 0 1", true, "the same with the corner king on the king's diagonal"},
    };
    expectExamples(isDrawKRKB, KRKB, cases);
}

TEST(RookDraws, KrpkrExamples) {
    const Example cases[] = {
        {"4k3/4P3/8/1R5K/8/8/8/6r1 b - - 0 1", true,
         "the king on the promotion square holds although the rook ending alone is not a draw"},
        {"8/r7/4k3/8/4P3/8/8/1K5R w - - 0 1", true, "the defending king in front of a pawn on rank 4"},
        {"r7/4k3/8/4P3/8/8/8/1K5R w - - 0 1", true, "the defending king in front of a pawn on rank 5"},
        {"r7/4k3/4P3/8/8/8/8/1K5R w - - 0 1", false, "a pawn on rank 6 is too far"},
    };
    expectExamples(isDrawKRPKR, KRPKR, cases);
    // A black pawn goes through the frame.
    for (const Example& c : cases) EXPECT_EQ(answerAt(isDrawKRPKR, colourTwin(c.fen)), c.draw) << c.fen;
}

TEST(RookDraws, RookAndMinorExamples) {
    const Example bishop[] = {
        {"8/8/2r1k3/8/8/5B1R/8/1K6 w - - 0 1", false, "the bishop attacks the rook with its side to move"},
        {"8/8/2r1k3/8/8/5B1R/8/1K6 b - - 0 1", true, "the same with the rook's side to move"},
        {"k7/8/2r5/8/4K3/5B2/8/7R w - - 0 1", false, "king, rook and bishop on one diagonal, a man between"},
        {"k7/8/2r5/8/4K3/5B2/8/7R b - - 0 1", false, "the same with the other side to move"},
    };
    expectExamples(isDrawKRBKR, KRBKR, bishop);
    const Example knight[] = {
        {"8/2r1k3/8/8/5N2/8/8/K6R w - - 0 1", false, "a knight fork of king and rook on d5"},
        {"8/2r1k3/8/8/5N2/8/8/K6R b - - 0 1", true, "the same with the rook's side to move"},
    };
    expectExamples(isDrawKRNKR, KRNKR, knight);
}

TEST(RookDraws, TwoMinorsExamples) {
    const Example knights[] = {
        {"8/2r1k3/8/8/5N2/8/8/N6K w - - 0 1", true, "the knight fork only wins the rook into KNNK"},
        {"8/2r1k3/8/1N6/5N2/8/8/7K w - - 0 1", false, "a knight attacks the rook: not quiet"},
    };
    expectExamples(isDrawTwoMinorsKR, KNNKR, knights);
    const Example bishopKnight[] = {
        {"8/2r1k3/8/8/5N2/8/8/B6K w - - 0 1", false, "with a bishop the same fork wins"},
    };
    expectExamples(isDrawTwoMinorsKR, KBNKR, bishopKnight);
}

struct Signature {
    const char* white;
    const char* black;
    Recogniser recogniser;
};

// Both colour orders of every signature.
const Signature SIGNATURES[] = {
    {"R", "R", isDrawKRKR},           {"R", "B", isDrawKRKB},           {"B", "R", isDrawKRKB},
    {"RP", "R", isDrawKRPKR},         {"R", "RP", isDrawKRPKR},         {"RB", "R", isDrawKRBKR},
    {"R", "RB", isDrawKRBKR},         {"RN", "R", isDrawKRNKR},         {"R", "RN", isDrawKRNKR},
    {"NN", "R", isDrawTwoMinorsKR},   {"R", "BN", isDrawTwoMinorsKR},   {"BB", "R", isDrawTwoMinorsKR},
    {"R", "NN", isDrawTwoMinorsKR},   {"BN", "R", isDrawTwoMinorsKR},   {"R", "BB", isDrawTwoMinorsKR},
};

// The rules name squares, distances and the side to move only through sets
// and tests that both mirrors keep: mirroring left to right, or top to
// bottom with the colours exchanged, leaves the answer. Rook against bishop
// also keeps it across the long diagonal. Every signature gives both
// answers often enough for the comparison to mean something.
TEST(RookDraws, MirrorsKeepTheAnswer) {
    std::mt19937_64 rng(18);
    for (const Signature& s : SIGNATURES) {
        int draws = 0;
        const int positions = 2000;
        for (int i = 0; i < positions; ++i) {
            const std::string fen = randomEndgameFen(rng, s.white, s.black);
            const bool draw = answerAt(s.recogniser, fen);
            draws += draw;
            EXPECT_EQ(answerAt(s.recogniser, colourTwin(fen)), draw) << fen;
            EXPECT_EQ(answerAt(s.recogniser, fileTwin(fen)), draw) << fen;
            if (s.recogniser == isDrawKRKB) {
                EXPECT_EQ(answerAt(s.recogniser, diagonalTwin(fen)), draw) << fen;
            }
        }
        EXPECT_GT(draws, positions / 100) << s.white << " v " << s.black;
        EXPECT_LT(draws, positions - positions / 100) << s.white << " v " << s.black;
    }
}

// The entry rules: rook and minor against rook is never a draw in check or
// when the rook ending alone is not; two minors against rook only in a
// quiet position; rook and pawn against rook only through its two early
// drawing set-ups when the rook ending alone is not a draw, both with the
// defender to move.
TEST(RookDraws, EntryConditions) {
    std::mt19937_64 rng(180);
    const Evaluator& e = *endgameSetup().evaluator;
    for (const Signature& s : SIGNATURES) {
        if (s.recogniser == isDrawKRKR || s.recogniser == isDrawKRKB) continue;
        for (int i = 0; i < 2000; ++i) {
            const std::string fen = randomEndgameFen(rng, s.white, s.black);
            const Board& board = setEndgamePosition(fen);
            if (!s.recogniser(e)) continue;
            if (s.recogniser == isDrawTwoMinorsKR) {
                EXPECT_TRUE(isQuietForDrawVerdict(e)) << fen;
                continue;
            }
            if (s.recogniser == isDrawKRPKR) {
                if (!isDrawKRKR(e)) {
                    const int pawnSide = board.pieceBB[W_PAWN] ? WHITE : BLACK;
                    EXPECT_NE(board.sideToMove, pawnSide) << fen;
                }
                continue;
            }
            EXPECT_FALSE(board.state().inCheck) << fen;
            EXPECT_TRUE(isDrawKRKR(e)) << fen;
        }
    }
}

}  // namespace
