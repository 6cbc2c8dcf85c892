// Support for the evaluation symmetry tests: the fixed file of positions, a
// fresh evaluation that leaves its work area readable, and the test of
// whether a score difference between two mirrored positions comes from one
// of the evaluation's deliberately asymmetric rules.
#pragma once

#include <string>
#include <vector>

class Board;
class Evaluator;

// The positions of tests/data/eval_positions.fen, in file order.
std::vector<std::string> readEvalPositions();
// The path of that file.
std::string evalPositionsPath();

// One evaluation and the facts about the position that the asymmetric rules
// depend on.
struct SymmetryProbe {
    int score = 0;
    bool hasUnstoppable = false;   // a side has no pieces and there are pawns
    int unstoppable = 0;           // Black's view
    bool shutInRookChoice = false; // two corner rooks that the shut-in rule would judge differently
    bool wingBishopOutpost = false;// a bishop on an enemy weak square whose value differs from its mirror's
};

// Evaluates the board's position with the caches made to miss for it.
SymmetryProbe probeEvaluation(Board& board, Evaluator& evaluator);

// Whether the difference between a position and its colour flip (flip true)
// or its wing mirror (flip false) comes from one of the asymmetric rules.
bool asymmetryExplained(const SymmetryProbe& a, const SymmetryProbe& b, bool flip);
