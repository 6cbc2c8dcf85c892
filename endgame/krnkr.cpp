// The draw recogniser of rook and knight against rook.
//
// A position in check, or one the rook-ending test rejects, is never a draw
// here. The remaining rules look for knight forks and checks, skewers and
// discovered attacks, and for the defending king driven into a corner or a
// mating net; a position that shows none of them is a draw.
//
// The side with the knight is the stronger side S (king K, knight n, rook
// R), the other side W has king k and rook r. The rules compare square
// colours only with each other, so they run on the real board.
#include <cstdlib>

#include "endgame/recognizers.h"
#include "endgame/rook_minor_kr.h"

namespace {

struct RookKnightRook : RookMinorRook {
    explicit RookKnightRook(const Evaluator& e)
        : RookMinorRook(e, KNIGHT),
          n(minor),
          NA(f.knightJumps(n)),
          ATT(NA | f.kingSteps(K) | RA),
          BEHIND(f.beyond(R, n) & f.rookLines(R)),
          canCheck(meets(NA, f.knightJumps(k))),
          canHitRook(meets(NA, f.knightJumps(r))) {}

    const int n;
    // The squares the knight attacks; ATT: those of the knight and R with
    // the squares next to K; BEHIND: the squares R would see through the
    // knight's square.
    const u64 NA, ATT, BEHIND;
    // The knight can check k, or attack r, in one move.
    const bool canCheck, canHitRook;

    bool strongToMoveNoDraw() const;
    bool weakToMoveNoDraw() const;
};

// Rules 3 to 18, S to move. True means "no draw".
bool RookKnightRook::strongToMoveNoDraw() const {
    if (in(k, CORNERS)) return true;
    if (in(k, ATT) || in(r, ATT)) return true;
    // Rules 5 to 8: forks, skewers and a rook without a free square.
    if (meets(f.knightJumps(k) & f.knightJumps(r), NA)) return true;
    if (meets(BEHIND, bit(k) | bit(r)) && (canCheck || canHitRook)) return true;
    if (meets(f.beyond(r, k) & lines(r), RA)) return true;
    if (!(RAW & ~ATT & ~zone2(K) & ~bit(k))) return true;

    // Rule 9: k off the edge and outside the centre.
    if (!in(k, EDGE) && !in(k, CENTRE16)) {
        if (canCheck) {
            if (meets(steps(k), lines(R))) return true;
            if (meets(steps(k) & RAW, EDGE) && meets(steps(k), RA) && dKk == 3) return true;
            if (!(RAW & ~sameColorAs(n) & ~lines(k) & ~bit(n) & ~bit(R) & ~ATT)) return true;
        }
        if (in(R, EDGE) && d(K, n) <= 2 && sameColour(n, K) && meets(steps(K) & steps(k), RAW)) return true;
        if (dKk <= 2 && in(K, CENTRE16) &&
            (in(r, EDGE) || d(K, n) <= 2 ||
             (d(K, r) >= 3 && sameColour(r, K) && in(r, CENTER_CROSS & CENTRE_RING))))
            return true;
        if (in(k, CORNERS_2X2) && next(r, k) && in(r, EDGE) && canCheck && in(K, CROSS12)) return true;
    }

    // Rule 10: k on the edge.
    if (in(k, EDGE)) {
        if (canCheck || d(n, k) <= 3) {
            if (canHitRook) return true;
            if (meets(steps(k), RA) && dKk <= 3) return true;
            if (!meets(steps(k) & INNER & ~ATT, ~zone2(K))) return true;
            if ((!meets(f.diagonalNeighbours(k) & zone2(r), ~ATT) && meets(steps(k), RAW)) || in(k, BEHIND))
                return true;
            if (in(k, f.beyond(r, n)) && meets(f.beyond(r, n), RA)) return true;
            if ((meets(zone2(k), RA) && meets(steps(k), RAW)) ||
                (in(k, CORNERS_2X2) && (!(steps(k) & ~CORNERS_2X2 & ~ATT) || (dKk == 3 && d(k, r) == 5))) ||
                (in(n, EDGE & zone2(k)) && in(r, EDGE & zone2(k))))
                return true;
        }
        if (meets(steps(K) & lines(k) & zone2(k), INNER) && d(k, n) <= 5) return true;
        if (meets(steps(k), RAW) && (canHitRook || canCheck)) return true;
        if (meets(zone2(k), RA) && meets(steps(k), RAW) && next(n, r) && line(n, r)) return true;
        if (in(k, CENTER_CROSS) && !meets(bit(k) | bit(r) | bit(n) | bit(R), CENTRE16)) return true;
    }

    // Rules 11 to 13.
    if (in(k, CORNERS_2X2) && meets(steps(k), lines(R))) return true;
    if (!in(k, CENTRE16) && in(K, CORNER_INNER) && next(R, K) && in(R, EDGE) && in(n, CENTER_CROSS & RING2))
        return true;
    if (in(k, CENTRE16)) {
        if (meets(steps(k), RAW) && meets(steps(k), RA) && dKk == 3 && canCheck) return true;
        if (dKk <= 3 && canCheck && line(n, R)) return true;
    }

    // Rule 14: the kings apart, nothing found: a draw.
    if (dKk >= 3) return false;

    // Rule 15: with the kings close, a draw needs all of these.
    const bool allHold =
        !in(n, f.beyond(k, r) & f.diagonals(k) & zone2(k)) &&
        (!canCheck || !meets(steps(k), RA) || d(k, r) >= 6) && (d(n, k) >= 4 || !canHitRook) &&
        (!in(k, BEHIND) || sameColour(n, r)) &&
        (!meets(steps(n), RAW) || meets(steps(K), RAW) || !meets(steps(k), NA));
    if (!allHold) return true;

    // Rules 16 to 18: the defending king short of squares.
    if (in(k, CORNER_INNER) && next(n, k) && line(n, k) && in(n, EDGE) && !meets(steps(k), RA) &&
        !meets(zone2(k), RAW))
        return true;
    if (std::abs(rankOf(k) - rankOf(r)) == 1 &&
        !(steps(k) & ~(RANK_BB[rankOf(k)] | RANK_BB[rankOf(r)]) & ~ATT))
        return true;
    if (std::abs(fileOf(k) - fileOf(r)) == 1 &&
        !(steps(k) & ~(FILE_BB[fileOf(k)] | FILE_BB[fileOf(r)]) & ~ATT))
        return true;
    return false;
}

// Rules 20 to 24, W to move. True means "no draw".
bool RookKnightRook::weakToMoveNoDraw() const {
    const int dkK = dKk;
    if (in(n, RAW) || in(R, RAW)) return true;
    if (!(steps(k) & ~ATT)) return true;
    if (in(k, CORNERS) && dkK <= 3 && (d(k, n) <= 4 || knight(n, r))) return true;

    // Rule 23: k on the edge.
    if (in(k, EDGE)) {
        if ((d(k, n) <= 3 || canCheck) && dkK <= 2 &&
            (!meets(steps(k) & INNER & ~bit(r), ~ATT) || knight(r, n) || in(r, CORNERS) ||
             !meets(bit(r) | bit(n) | bit(R), INNER)))
            return true;
        if (in(k, CORNER_SIDE) &&
            ((in(R, CORNERS_2X2) && in(n, RA)) ||
             (dkK <= 3 && knight(r, n) && knight(K, n) && line(R, k) && line(R, K) && d(K, R) <= 2)))
            return true;
        if (in(k, CORNER_SIDE) && meets(f.knightJumps(k), LONG_DIAGONALS) && d(k, n) >= 3 && d(k, n) <= 5)
            return true;
        if (in(k, CORNERS) &&
            ((d(k, n) == 3 && d(k, R) == 4 && dkK == 4 && !meets(bit(K) | bit(r) | bit(n) | bit(R), CENTRE16)) ||
             (in(K, CENTRE4) && meets(lines(k) & lines(K), RAW) && knight(r, n) && canCheck &&
              meets(steps(k), RA))))
            return true;
        if (in(K, CROSS8) && d(K, n) <= 2 && dkK <= 4 && d(k, r) <= 5 && meets(steps(k), lines(R)) &&
            !in(r, CENTRE16))
            return true;
    }

    // Rule 24: the stronger king on the edge.
    if (in(K, EDGE)) {
        if (next(n, K) && dkK <= 2) return true;
        if (in(K, CORNERS) && in(R, EDGE)) {
            if (next(n, R) && line(n, R)) return true;
            if (meets(steps(k), zone2(K)) && meets(steps(n), RA)) return true;
        }
    }
    return false;
}

}  // namespace

bool isDrawKRNKR(const Evaluator& e) {
    const RookKnightRook t(e);
    if (t.f.inCheck) return false;
    if (!isDrawKRKR(e)) return false;
    return t.strongToMove ? !t.strongToMoveNoDraw() : !t.weakToMoveNoDraw();
}
