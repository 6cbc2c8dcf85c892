// Rook against knight: usually drawn while the knight stays near its king
// and away from the edge; lost when the knight is cut off, pinned, forked or
// skewered, or when the weak king is caught on the edge. The tactics are
// settled first, then the safe placements of the four men relative to the
// centre and the corners are recognised.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// Real colours: K and R the strong king and rook, k and n the weak king and
// knight. RA holds the squares the rook attacks.
struct KrknRules : Frame {
    KrknRules(const Evaluator& e, int strong)
        : Frame(e),
          K(king(strong)),
          R(man(strong, ROOK)),
          k(king(1 - strong)),
          n(man(1 - strong, KNIGHT)),
          RA(rookAttacks(R)),
          SS(side == strong),
          WS(!SS) {}
    const int K, R, k, n;
    const u64 RA;
    const bool SS, WS;

    bool isDraw() const;
    bool strongSideException() const;
    // Rules 20 to 22, the weak side to move.
    bool weakSideQuadrants() const;
    // Rules 23 to 29, the strong side to move.
    bool strongSidePatterns() const;

    // The knight's free jumps: empty inner squares off the weak king's lines,
    // not next to the strong king and not attacked by the rook.
    int freeJumps() const {
        return count(outside(knightJumps(n) & INNER & ~occupied, rookLines(k) | kingSteps(K) | RA));
    }
    // Both men of a side within two king steps of a square.
    bool bothNear(int a, int b, int s) const { return in(a, zone2(s)) && in(b, zone2(s)); }
    bool strongIn(int s) const { return bothNear(K, R, s); }
    bool weakIn(int s) const { return bothNear(k, n, s); }
};

bool KrknRules::isDraw() const {
    const u64 stepsK = kingSteps(K), stepsk = kingSteps(k);

    // Rules 1 to 9: tactics.
    if (WS && in(R, knightJumps(n))) return true;
    if (WS && nextTo(R, k) && !nextTo(R, K)) return true;
    if (WS && !inCheck && !in(R, beyond(k, n)) &&
        outside(knightJumps(n) & knightJumps(R) & knightJumps(K), bit(k)))
        return true;
    if (SS && inCheck && in(R, knightJumps(n))) return true;
    if (SS && !nextTo(n, k) && (in(n, RA) || nextTo(n, K))) return false;
    if (SS && meets(beyond(n, k) & rookLines(k), RA) && (distance(k, n) > 1 || nextTo(n, K))) return false;
    {
        const u64 forks = rookLines(n) & rookLines(k) & RA;
        if (outside(forks, stepsk) || meets(forks, stepsK)) return false;
    }
    if (WS && in(R, beyond(k, n)) && (distance(k, n) > 2 || distance(K, n) == 1)) return false;
    if (WS && inCheck) {
        if (in(n, RA) ? distance(k, n) > 2 || distance(K, n) == 1 : nextTo(n, K)) return false;
        if (in(R, beyond(n, k)) && (distance(k, n) > 2 || distance(K, n) == 1)) return false;
    }

    // Rules 10 to 13: mating patterns.
    const int common = count(stepsK & stepsk);
    if (common == 3) return false;
    if (in(k, CORNERS) && common == 2) return false;
    if ((SS || inCheck) && in(k, EDGE)) {
        const int rk = rankOf(k), rn = rankOf(n), fk = fileOf(k), fn = fileOf(n);
        if ((rk == 8 && rn == 7) || (rk == 1 && rn == 2) || (fk == 1 && fn == 2) || (fk == 8 && fn == 7))
            return false;
    }
    if (SS && in(k, beyond(R, K)) && distance(K, n) < 3) return false;

    // Rules 14 to 17: safe configurations.
    if (SS && inCheck && in(n, CENTRE16 & stepsk) && !in(K, CENTRE4)) return true;
    if (WS && in(n, CENTRE16) && in(K, EDGE) && !in(k, EDGE)) return true;
    if (SS && in(n, CENTRE16) && in(K, EDGE) && in(k, CENTRE16)) return true;
    if (WS && nextTo(n, k) && meets(bit(k) | bit(n), CENTRE16)) return true;

    // Rule 18. The weak side to move, its king off the edge and the knight free.
    if (WS && !in(k, EDGE)) {
        const bool exception =
            (in(K, CENTRE16) && in(k, RING2)) ||
            (in(K, CENTER_CROSS & RING2) && distance(n, k) == 6 && in(n, EDGE) && in(k, RING2)) ||
            (in(K, CENTRE4) && distance(R, n) == 7 && distance(R, k) == 2 && inCheck && in(k, LONG_DIAGONALS));
        if (!exception && freeJumps() >= 3) return true;
    }

    // Rule 19. The same with the strong side to move, unless an exception holds.
    if (SS && !in(k, EDGE) && !nextTo(n, K) && freeJumps() >= 3 && !strongSideException()) return true;

    return WS ? weakSideQuadrants() : strongSidePatterns();
}

// The exceptions of rule 19: placements in which the strong side to move
// still makes progress.
bool KrknRules::strongSideException() const {
    const bool kRing = in(k, RING2), nEdge = in(n, EDGE), rEdge = in(R, EDGE);
    if (in(K, CENTRE16) && kRing) return true;
    if (in(K, CENTRE4) && nEdge && in(k, CENTRE16) && knightJumpFrom(k, K)) return true;
    if (in(K, CENTER_CROSS & RING2) && kRing) return true;
    if (in(K, CROSS8) && in(k, CENTRE16) && nEdge) return true;
    const u64 ringOffLines = outside(RING2, LONG_DIAGONALS | CENTER_CROSS);
    if (in(K, ringOffLines)) {
        if (kRing && !in(R, CENTRE4) && !in(n, CENTRE4)) return true;
        if (in(k, LONG_DIAGONALS & CENTRE16) && nEdge && rEdge && nextTo(R, K)) return true;
    }
    if (in(K, CORNER_INNER)) {
        if (kRing && nEdge) return true;
        if (in(k, CORNER_INNER) && rEdge) return true;
    }
    if (in(K, EDGE & CENTER_CROSS)) {
        if (in(k, CORNER_INNER) && nEdge) return true;
        if (kRing && in(R, CENTRE16) && distance(K, k) < 4) return true;
    }
    if (in(K, outside(EDGE, CORNERS_2X2 | CENTER_CROSS))) {
        if (kRing && nEdge) return true;
        if (in(k, knightJumps(K) & RING2) && in(n, outside(CENTER_CROSS, EDGE | CENTRE4))) return true;
        if (in(k, LONG_DIAGONALS & CENTRE16) && nEdge && rEdge && distance(R, n) == 4 && distance(K, n) == 2)
            return true;
    }
    if (in(K, CORNER_SIDE) && in(k, outside(RING2, CENTER_CROSS)) && in(n, MID & EDGE) && distance(R, n) == 4)
        return true;
    return in(K, CORNERS) && in(k, CORNER_INNER) && in(n, MID & EDGE) && in(R, CENTRE16) && distance(R, n) == 4;
}

bool KrknRules::weakSideQuadrants() const {
    // Rule 20. Two placements that are lost although the quadrants below
    // would call them safe. The quadrant test goes on from here only for a
    // strong king outside the centre.
    if (in(K, CENTRE4)) return false;
    if (in(k, CORNERS) && distance(k, R) == 3 && in(R, CENTRE4) && in(n, CENTRE4 & diagonals(R)) &&
        in(K, CENTRE16))
        return false;
    if (in(K, outside(CENTRE16, LONG_DIAGONALS)) && distance(k, n) == 4 && (inCheck || in(k, EDGE))) return false;

    // Rule 21. The strong men in one quadrant and the weak men in the
    // opposite one.
    const int pairs[4][2] = {{C3, F6}, {F3, C6}, {F6, C3}, {C6, F3}};
    for (const auto& p : pairs)
        if (strongIn(p[0]) && weakIn(p[1])) return true;

    // Rule 22.
    return false;
}

bool KrknRules::strongSidePatterns() const {
    // Rules 23 to 28.
    if (in(k, CORNERS) && inCheck && in(n, CENTRE4)) return false;
    if (in(K, CENTRE4)) return false;
    if (in(K, CORNER_INNER) && in(k, CORNERS) && in(R, LONG_DIAGONALS) && in(n, LONG_DIAGONALS) &&
        in(K, LONG_DIAGONALS) && in(k, LONG_DIAGONALS))
        return false;
    if (in(K, CENTER_CROSS & RING2) && !inCheck && in(k, EDGE) && in(n, CENTRE4) && distance(K, n) == 2 &&
        distance(R, K) == 3)
        return false;
    if (in(K, CENTRE16_CORNERS) && in(k, CENTRE4) && nextTo(n, K)) return false;
    if (in(K, outside(CENTRE16, LONG_DIAGONALS))) {
        if (in(n, CENTRE4)) return false;
        if (in(k, EDGE) && (distance(k, n) == 4 || inCheck)) return false;
    }

    // Rule 29. The strong men in one quadrant, the weak men in the opposite
    // one, and the strong king toward its corner.
    if (strongIn(C3) && weakIn(F6) && in(K, zone2(B2))) return true;
    if (strongIn(F3) && weakIn(C6) && in(K, zone2(G2))) return true;
    if (strongIn(F6) && weakIn(C3) && in(K, zone2(G7))) return true;
    return strongIn(C6) && weakIn(F3) && in(K, zone2(B7));
}

}  // namespace

bool isDrawKRKN(const Evaluator& e) { return KrknRules(e, e.board->pieceBB[W_ROOK] ? WHITE : BLACK).isDraw(); }
