// Bishop and knight against knight: the notation shared by the common rules
// and the two side-to-move lists.
#pragma once

#include "endgame/rules.h"

// Real colours: K, B, N the strong king, bishop and knight; k and n the weak
// king and knight. delta = d(K, n) - d(k, n) is negative when the strong king
// is nearer to the weak knight than the weak king is. BA holds the squares
// the bishop attacks and SA everything the strong side attacks; Bx and Nx
// are BA and the knight's jumps with the piece's own square added.
struct KbnknRules : Frame {
    KbnknRules(const Evaluator& e, int strong)
        : Frame(e),
          K(king(strong)),
          B(man(strong, BISHOP)),
          N(man(strong, KNIGHT)),
          k(king(1 - strong)),
          n(man(1 - strong, KNIGHT)),
          BA(bishopAttacks(B)),
          SA(kingSteps(K) | knightJumps(N) | BA),
          Bx(BA | bit(B)),
          Nx(knightJumps(N) | bit(N)),
          delta(distance(K, n) - distance(k, n)),
          dkn(distance(k, n)),
          dKn(distance(K, n)),
          strongToMove(side == strong) {}
    const int K, B, N, k, n;
    const u64 BA, SA, Bx, Nx;
    const int delta, dkn, dKn;
    const bool strongToMove;

    bool isDraw() const;
    // The common rules 1 to 5: 1 for a draw, 0 for none, -1 to go on.
    int commonRules() const;
    // The lists of the two sides to move: true when a pattern refutes the draw.
    bool weakSideRefutes() const;
    bool weakSideKnightOnEdge() const;
    bool weakSideKnightOffCentre() const;
    bool weakSideKingInside() const;
    bool strongSideRefutes() const;
    bool strongSideKnightOnEdge() const;
    bool strongSideKnightOffCentre() const;
    bool strongSideKingInside() const;

    // The squares of the colour of s that lie in `set`.
    static u64 ofColorOf(int s, u64 set) { return set & sameColorAs(s); }
    // The weak king's diagonals on the bishop's colour.
    u64 kingDiagonalsOfBishopColour() const { return diagonals(k) & sameColorAs(B); }
};
