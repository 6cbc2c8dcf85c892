// The men of rook and minor piece against rook (KRBKR and KRNKR) as both
// rule lists name them.
#pragma once

#include "endgame/rules.h"

// The side with the minor piece is the stronger side S (king K, rook R and
// the minor), the other side W has king k and rook r. RA and RAW are the
// squares R and r attack on the current occupancy. The rules run on the real
// board.
struct RookMinorRook : RuleWords {
    RookMinorRook(const Evaluator& e, int minorType)
        : RuleWords(e),
          strong(e.board->majorCount[WHITE] == 2 ? WHITE : BLACK),
          K(f.king(strong)),
          minor(f.man(strong, minorType)),
          R(f.man(strong, ROOK)),
          k(f.king(1 - strong)),
          r(f.man(1 - strong, ROOK)),
          strongToMove(f.side == strong),
          RA(f.rookAttacks(R)),
          RAW(f.rookAttacks(r)),
          dKk(f.distance(K, k)) {}

    const int strong;
    const int K, minor, R, k, r;
    const bool strongToMove;
    const u64 RA, RAW;
    const int dKk;
};
