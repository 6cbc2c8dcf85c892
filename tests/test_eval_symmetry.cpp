// Colour and wing symmetry of the whole evaluation over a fixed file of
// varied positions: a position, its colour flip, and that flip mirrored
// between the wings must score alike from the side to move's view. Three
// rules of the evaluation are deliberately not symmetric and are tolerated
// exactly where they act:
// - the unstoppable-passer and pawn-race counts break ties toward Black and
//   pick among equal pawns by square order;
// - of two rooks shut in by their own king, White judges its lowest and
//   Black its highest;
// - the bishop outpost values have a file shape that differs between the
//   wings.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "core/board.h"
#include "endgame/endgame_tables.h"
#include "eval/evaluator.h"
#include "eval/weights.h"
#include "tests/test_eval_symmetry_rules.h"

namespace {

TEST(EvalSymmetry, FileOfPositionsIsSymmetric) {
    loadDefaultEvalWeights();
    initEvalTables();
    static int history[13][64];
    Board board;
    EndgameTables tables(&board);
    Evaluator evaluator(&board, &tables, history);

    const std::vector<std::string> fens = readEvalPositions();
    ASSERT_GE(fens.size(), 300u);
    int tolerated = 0, flopped = 0;
    for (const std::string& fen : fens) {
        ASSERT_EQ(board.setFen(fen), 0) << fen;
        const SymmetryProbe original = probeEvaluation(board, evaluator);
        board.flip();
        const SymmetryProbe flipped = probeEvaluation(board, evaluator);
        if (original.score != flipped.score) {
            EXPECT_TRUE(asymmetryExplained(original, flipped, true)) << "flip: " << fen << "  " << original.score
                                                                      << " : " << flipped.score;
            ++tolerated;
        }
        if (!board.flop(false)) continue;
        ++flopped;
        const SymmetryProbe mirrored = probeEvaluation(board, evaluator);
        if (flipped.score != mirrored.score) {
            EXPECT_TRUE(asymmetryExplained(flipped, mirrored, false)) << "flop: " << fen << "  " << flipped.score
                                                                       << " : " << mirrored.score;
            ++tolerated;
        }
    }
    EXPECT_GT(flopped, 250);
    // The tolerated rules are rare; most positions must agree exactly.
    EXPECT_LT(tolerated, int(fens.size()) / 10);
}

}  // namespace
