// The draw recogniser of rook and bishop against rook.
//
// A position in check, or one the rook-ending test rejects, is never a draw
// here. The rest is a long fixed list of patterns: tactics of bishop and
// rook (pins, forks, skewers, discovered attacks, a rook that can be won)
// and the defending king caught on the edge or in a mating net near the
// stronger king. The first pattern that applies answers false; a position
// that meets none is a draw.
//
// The side with the bishop is the stronger side S (king K, bishop b, rook
// R), the other side W has king k and rook r. The rules compare square
// colours only with each other, so they run on the real board.
#include "endgame/recognizers.h"
#include "endgame/rook_minor_kr.h"

namespace {

// d2, e2, b4, g4, b5, g5, d7 and e7: the centre cross on the second ring.
constexpr u64 CROSS_RING2 = CENTER_CROSS & RING2;

struct RookBishopRook : RookMinorRook {
    explicit RookBishopRook(const Evaluator& e)
        : RookMinorRook(e, BISHOP), b(minor), BA(f.bishopAttacks(b)), ATT(f.kingSteps(K) | BA | RA) {}

    const int b;
    // The squares the bishop attacks, and ATT: those of R and b with the
    // squares next to K.
    const u64 BA, ATT;

    // The squares beyond y on the line (or diagonal) from x through y.
    u64 lineBeyond(int x, int y) const { return f.beyond(x, y) & lines(x); }
    u64 diagonalBeyond(int x, int y) const { return f.beyond(x, y) & diagonals(x); }

    bool weakToMoveInside() const;
    bool weakToMoveOnEdge() const;
    bool strongToMoveAnywhere() const;
    bool strongToMoveInside() const;
    bool strongToMoveOnEdge() const;
    bool strongOnEdgeNearKing() const;
    bool strongOnEdgeAtDistance4() const;
};

// Rules 5 and 6: W to move, k off the edge. True means "no draw".
bool RookBishopRook::weakToMoveInside() const {
    if (in(K, CROSS8) && in(k, zone2(K) & CORNER_INNER)) {
        if (d(k, r) <= 2) return true;
        if (in(r, zone2(K) & ~steps(K) & CENTER_CROSS & INNER) &&
            ((next(b, K) && near2(b, k) && in(b, CROSS12)) || meets(diagonals(b) & diagonals(k), CENTRE4)))
            return true;
    }
    return in(K, CENTRE4) && in(k, zone2(K) & CORNER_INNER) && in(r, zone2(K) & CROSS_RING2) && near2(b, K) &&
           !sameColour(b, K) && in(b, CENTER_CROSS & INNER & ~CENTRE4);
}

// Rules 7 to 28: W to move, k on the edge. True means "no draw".
bool RookBishopRook::weakToMoveOnEdge() const {
    // Rules 7 to 10.
    if (!(steps(k) & ~bit(r) & ~ATT) && !in(r, CENTRE16)) return true;
    if (in(r, EDGE & ~CENTER_CROSS) && (d(k, r) <= 2 || in(r, CORNERS)) && next(b, r) && !in(b, CENTER_CROSS) &&
        meets(steps(k), RA) && meets(steps(r), RA))
        return true;
    if (in(r, CORNERS) && in(K, CROSS8) && next(k, r) && line(b, k) && in(b, RING2 & ~LONG_DIAGONALS) &&
        meets(steps(k), RA))
        return true;
    if (in(k, CORNERS) &&
        (dKk <= 3 ||
         (dKk == 4 && ((meets(lines(R), zone2(k)) && d(k, b) <= 5) ||
                       (next(b, K) && in(b, CROSS8) && in(R, CENTER_CROSS & ~CENTRE16) && !line(R, K) &&
                        in(r, CROSS8))))))
        return true;

    // Rules 11 to 16: the kings at distance 3 or less.
    if (dKk <= 3) {
        if (d(k, r) <= 3 && in(r, CORNERS_2X2 & EDGE) && d(r, b) <= 2) return true;
        if (in(K, CENTER_CROSS & INNER) &&
            ((diagonal(r, b) && sameColour(b, k)) || (d(k, b) <= 4 && !sameColour(b, k) && !in(R, EDGE)) ||
             (in(k, CORNERS_2X2) && d(K, b) <= 4 && (in(r, EDGE) || d(K, r) <= 3))))
            return true;
        if (meets(f.knightJumps(k) & steps(K), CENTRE16) && near2(r, b) && in(r, BA) &&
            meets(steps(k) & ~steps(K), RA) && meets(lines(b) & steps(k), steps(K)))
            return true;
        if (!(steps(k) & INNER & ~(steps(K) | BA | bit(r))) && meets(lines(k) & EDGE, RA)) return true;
        if (in(k, zone2(K) & ~CORNERS_2X2) && in(K, RING2 & ~CENTER_CROSS) && (knight(K, k) || diagonal(K, k)) &&
            (meets(lines(R), steps(k)) || in(r, BA) ||
             (in(r, zone2(k) & CORNERS) && in(k, diagonalBeyond(b, R)))))
            return true;
        if (in(k, CENTER_CROSS) && in(K, RING2 & ~LONG_DIAGONALS & ~CENTER_CROSS) && line(r, k) &&
            in(r, zone2(k) & EDGE) && line(b, r) && next(b, K) && in(b, CENTER_CROSS & INNER) &&
            meets(zone2(k) & steps(K), RA))
            return true;
    }

    // Rules 17 to 20: the kings at distance 2.
    if (dKk == 2) {
        if (in(k, CORNERS_2X2) &&
            ((in(k, lineBeyond(R, b)) && meets(steps(k) | steps(K), RAW)) ||
             (sameColour(b, k) && !meets(steps(k) & INNER, RAW))))
            return true;
        if (in(K, CENTRE16_CORNERS) && knight(k, K)) return true;
        if (in(K, CENTRE16_CORNERS) && diagonal(k, K) && !in(k, LONG_DIAGONALS)) {
            if (meets(steps(k) & ~CENTER_CROSS & EDGE & BA, RA)) return true;
            if (meets(steps(k) & lines(k) & CENTER_CROSS & RING2 & BA, RA) &&
                !meets(lines(k) & INNER & RAW, ~BA))
                return true;
            if (in(k, f.beyond(b, K)) && meets(steps(k) & steps(K), RA) && !in(R, CENTER_CROSS) && line(r, k) &&
                in(r, CORNER_SIDE))
                return true;
            if (meets(steps(k) & ~CENTER_CROSS, RA) && in(r, zone2(K) & CENTER_CROSS & ~CENTRE16) && next(b, r) &&
                !in(b, CENTRE16))
                return true;
        }
        if (in(K, CROSS8)) {
            if (knight(k, K)) return true;
            if (in(k, zone2(K) & CORNER_SIDE) &&
                ((in(r, RING2 & ~CENTER_CROSS) && meets(steps(k), lines(r)) && d(K, r) == 4 &&
                  (meets(steps(k) & EDGE, BA) || in(b, EDGE & ~CORNERS_2X2))) ||
                 (in(r, CENTER_CROSS | CORNERS) && in(b, EDGE & ~CENTER_CROSS) && d(K, b) == 5)))
                return true;
            if (in(k, EDGE_OFF_CROSS & zone2(K)) &&
                ((meets(steps(k), RA) &&
                  (meets(diagonals(b) & steps(k), RING2) || (next(b, K) && line(b, K) && in(b, RING2)))) ||
                 (((in(R, EDGE) && d(K, R) == 4) || in(R, CORNERS)) && d(k, R) >= 4 && in(b, CROSS12) &&
                  knight(r, K) && in(r, (LONG_DIAGONALS | EDGE) & ~CENTER_CROSS & ~CENTRE16))))
                return true;
        }
    }

    // Rules 21 to 25: the kings at distance 3.
    if (dKk == 3) {
        if (in(k, CORNERS_2X2) && sameColour(b, k) &&
            (meets(lines(R), steps(k)) || meets(lines(r), steps(k)) || (d(k, b) <= 3 && !in(r, CENTRE16))))
            return true;
        if (in(k, EDGE_OFF_CROSS) &&
            ((in(R, EDGE) && d(K, b) <= 4 && (in(r, EDGE) || meets(steps(k), RA))) ||
             in(r, zone2(k) & CORNERS) ||
             (near2(r, b) && in(r, BA) && next(R, K) && in(R, EDGE & ~CENTER_CROSS) && next(b, K))))
            return true;
        if (in(K, CROSS_RING2) && in(k, CENTER_CROSS) &&
            ((!sameColour(k, K) && next(r, k) && in(r, EDGE & ~CORNERS_2X2) && next(b, K) && line(b, K) &&
              in(b, CENTRE16)) ||
             (sameColour(k, K) && in(R, CORNER_SIDE) && next(b, K) && in(b, CENTER_CROSS) && line(r, k) &&
              in(r, EDGE))))
            return true;
        if (in(K, CROSS8)) {
            if (in(k, CORNER_SIDE) && meets(steps(k) & CORNERS_2X2, RA) && meets(diagonals(b) & steps(k), EDGE) &&
                !in(r, CENTRE16))
                return true;
            if (in(k, EDGE_OFF_CROSS) &&
                ((meets(steps(k), RA) && meets(diagonals(b), steps(k))) ||
                 (next(b, K) && line(b, K) && in(r, zone2(k) & EDGE))))
                return true;
            if (in(k, EDGE_OFF_CROSS) &&
                ((meets(f.knightJumps(K) & diagonals(b) & diagonals(k), CENTRE16) &&
                  in(r, CENTER_CROSS | CORNER_INNER)) ||
                 (next(r, k) && in(r, CENTER_CROSS & EDGE) && diagonal(R, k) && in(R, CROSS12) &&
                  in(k, diagonalBeyond(b, R)))))
                return true;
            if (in(k, CENTER_CROSS) && sameColour(k, K) &&
                ((in(R, CORNERS_2X2) && !line(R, k) && meets(lines(R), steps(k)) && in(b, zone2(K) & INNER) &&
                  (!in(r, CENTRE16) || knight(r, K))) ||
                 (in(R, EDGE) && meets(steps(K) & LONG_DIAGONALS, CENTRE16) && !in(r, CENTER_CROSS))))
                return true;
        }
        if (in(K, CENTRE4)) {
            if ((next(b, K) && !in(r, CENTER_CROSS | CENTRE16) && !in(R, CENTRE16)) ||
                (!line(k, K) && in(b, INNER) && d(b, r) <= 2))
                return true;
            if (line(k, K)) {
                if (next(b, K) && meets(lines(R), zone2(k))) return true;
                if (line(r, k) && sameColour(r, k) && !in(r, CENTER_CROSS) && in(r, EDGE) && sameColour(R, k) &&
                    in(R, CORNER_INNER) && sameColour(b, k) && in(b, INNER & ~CENTRE4))
                    return true;
            }
            if ((in(k, CENTER_CROSS) && sameColour(k, K) && in(R, CORNER_SIDE) && meets(steps(k), RA) &&
                 !in(r, CENTRE16)) ||
                (in(k, EDGE_OFF_CROSS) && !in(R, CENTRE16) && d(K, b) <= 3 && d(K, r) <= 3) ||
                (!in(k, CORNERS_2X2 | CENTER_CROSS) && !sameColour(k, K) && in(R, zone2(K) & RING2) &&
                 in(b, CENTRE4) && line(r, K) && sameColour(r, K) && in(r, EDGE)))
                return true;
        }
    }

    // Rules 26 to 28: the kings at distance 4. A further pattern of the
    // centre king with k on c1, f1, a3 ... (between the two of rule 28) is
    // not used: we have no sound form of its test on the bishop's square.
    if (dKk == 4) {
        if (in(K, CROSS_RING2) && in(k, CORNERS_2X2) && next(r, k) && in(r, EDGE & ~CORNERS) && knight(R, k) &&
            in(R, CROSS_RING2) && next(b, K) && in(b, CROSS12))
            return true;
        if (in(K, CROSS_RING2) && in(k, EDGE_OFF_CROSS) && in(r, zone2(k) & CORNERS) && knight(b, K) &&
            in(b, CENTRE4) && in(R, BA) && in(R, RING2) && d(k, R) == 3)
            return true;
        if (in(K, CENTRE4)) {
            if (!in(k, CENTER_CROSS | CORNERS) && next(r, k) && in(r, CORNERS) &&
                in(b, RING2 & ~LONG_DIAGONALS & ~CENTER_CROSS) && !in(R, CENTER_CROSS | CENTRE16))
                return true;
            if (in(k, EDGE_OFF_CROSS) && !sameColour(R, K) && !in(R, CENTER_CROSS | CENTRE16) &&
                !sameColour(b, K) && in(b, CROSS12) && !sameColour(r, K) && !in(r, CENTER_CROSS) && in(r, EDGE))
                return true;
        }
    }
    return false;
}

// Rules 31 to 39: S to move, wherever k stands. True means "no draw".
bool RookBishopRook::strongToMoveAnywhere() const {
    if (in(K, CENTRE4)) {
        if (!in(k, CENTRE16) && (dKk <= 2 || (dKk == 3 && in(k, EDGE)))) return true;
        if (meets(lines(k), steps(K)) && d(K, b) <= 2) return true;
        if (knight(r, K) && in(r, CENTRE16) && in(b, CENTRE16) && !next(b, K) && !in(b, LONG_DIAGONALS) &&
            line(r, b) && near2(r, b) && !in(R, CROSS12) && in(k, EDGE_OFF_CROSS | CORNER_INNER))
            return true;
    }
    // Rules 32 to 35: the bishop hits the rook, skewers through the
    // diagonals, or uncovers an attack of the rook or on the rook.
    if (in(r, BA)) return true;
    if (meets(BA & diagonals(r) & diagonals(k), ~(bit(K) | bit(b) | bit(R)))) return true;
    if (meets(diagonalBeyond(b, R), bit(k) | bit(r))) return true;
    const u64 behindBishop = lineBeyond(R, b);
    if (meets(behindBishop, bit(k) | bit(r)) &&
        (sameColour(k, b) || sameColour(r, b) || (in(k, behindBishop) && in(r, behindBishop))))
        return true;
    // Rules 36 to 38: discovered attacks through the king, and rook skewers.
    if (in(k, lineBeyond(R, K)) &&
        ((!(steps(k) & ~(zone2(K) | RAW | BA)) && meets(steps(k) & RAW, BA)) || in(r, diagonalBeyond(b, K))))
        return true;
    const u64 X = diagonalBeyond(b, K);
    if (in(k, X) && (in(r, diagonalBeyond(b, k)) || meets(steps(r), steps(K)) ||
                     (in(r, RA) && !(steps(k) & steps(r) & ~(zone2(K) | X | RA)))))
        return true;
    const u64 skewer = lineBeyond(r, k) & RA;
    if (meets(skewer, steps(K) | BA) || (skewer && d(r, k) == 2 && sameColour(b, r))) return true;
    // Rule 39: the rook has no free square to go to.
    return !(RAW & ~(bit(k) | ATT | zone2(K)));
}

// Rules 40 to 47: S to move, k off the edge. True means "no draw".
bool RookBishopRook::strongToMoveInside() const {
    if (!in(k, CENTRE16) && knight(k, K) && meets(steps(k) & lines(R), INNER) && next(r, k) && line(r, k) &&
        d(r, K) >= 3 && meets(steps(k) & diagonals(k) & zone2(K) & INNER, BA))
        return true;
    if ((in(r, RA) && meets(diagonals(k), BA) && !(steps(r) & steps(k) & ~(steps(K) | RA | bit(r)))) ||
        (next(k, r) && line(k, r) && !in(k, CENTRE16) && meets(diagonals(k), BA) && in(r, INNER) &&
         !(steps(k) & ~(lines(r) | lines(R) | bit(r) | zone2(K)))))
        return true;
    if (meets(steps(k), RAW) && meets(diagonals(r), BA) && near2(k, K) &&
        !(steps(k) & diagonals(k) & ~(diagonals(r) | RAW | ATT)))
        return true;
    if (near2(k, K) && meets(steps(k), lines(R)) && meets(steps(k) & lines(r), ~zone2(K)) && d(k, r) >= 5)
        return true;
    if (in(k, CENTER_CROSS) && meets(steps(k) & lines(r), ~zone2(K)) && d(R, r) == 7 &&
        meets(steps(k) & diagonals(k) & ~lines(r) & ~steps(K), BA))
        return true;

    // Rule 45: k on b2, g2, b7 or g7.
    if (in(k, CORNER_INNER)) {
        if (!(steps(k) & INNER & ~(bit(r) | ATT))) return true;
        if (near2(k, K) &&
            (meets(steps(k), RAW) || (in(k, f.beyond(r, b)) && d(k, b) >= 4 && meets(steps(b), RA))))
            return true;
        if (near2(k, K) &&
            ((next(b, K) && in(b, CENTER_CROSS) && !sameColour(b, K) && meets(lines(r), steps(K)) &&
              d(k, r) >= 5 && d(k, R) >= 4) ||
             (in(b, zone2(K) & CENTER_CROSS) && sameColour(b, K) && knight(r, K) && in(r, CENTER_CROSS) &&
              meets(lines(R), zone2(k))) ||
             in(K, CROSS8)))
            return true;
        if (next(r, k) && in(r, CORNER_SIDE) && dKk == 3 && near2(b, r) && in(b, RAW) && in(b, EDGE)) return true;
        if (dKk == 3) {
            if ((in(k, f.beyond(R, b)) && next(b, k) && next(r, R) && in(r, EDGE)) ||
                (in(k, lineBeyond(R, K)) && meets(lineBeyond(K, k), BA)))
                return true;
            const bool rookNearBoth = meets(steps(k), lines(R)) && meets(lines(R), steps(K));
            if (!rookNearBoth && !in(r, CENTRE16)) return true;
            if (rookNearBoth && (in(r, CORNERS_2X2) || meets(f.knightJumps(k) & steps(r), CENTRE16) ||
                                 in(r, RING2 & ~CENTER_CROSS & ~CORNERS_2X2)))
                return true;
        }
    }

    // Rule 46: the kings at distance 3 or less.
    if (dKk <= 3) {
        if (in(K, RING2 & ~LONG_DIAGONALS) && in(b, LONG_DIAGONALS) && !sameColour(b, k) &&
            in(k, f.beyond(R, K)) && meets(steps(k) & RAW, INNER))
            return true;
        if (in(K, CROSS8) &&
            ((in(k, CORNER_INNER) && d(R, k) >= 4 && knight(b, K) && in(b, CROSS8) && in(b, RAW) &&
              in(r, CROSS8 & ~LONG_DIAGONALS)) ||
             (in(k, RING2 & ~CENTER_CROSS & ~CORNERS_2X2) && in(R, CORNERS_2X2) && in(b, zone2(R) & RING2) &&
              in(r, CORNERS_2X2 & ~LONG_DIAGONALS))))
            return true;
        if (in(K, CENTRE4) && sameColour(k, K) && in(k, RING2 & ~CORNERS_2X2 & ~CENTER_CROSS) && next(r, k) &&
            in(r, CORNER_SIDE) && !sameColour(b, K) && in(b, RING2 & ~CORNERS_2X2 & ~CENTER_CROSS) && line(R, k) &&
            in(R, CORNERS_2X2 & ~CORNERS))
            return true;
        if (in(K, CENTRE4) && !sameColour(k, K) && in(k, CORNER_INNER) && next(R, K) && line(R, K) &&
            in(b, f.beyond(R, K) & CENTRE16) && next(r, b) && in(r, CROSS12))
            return true;
    }

    // Rule 47: the kings at distance 2.
    if (dKk == 2) {
        if (in(K, RING2) && knight(k, K) && in(k, CROSS12) && next(r, k) && line(r, k) && in(r, CENTER_CROSS) &&
            meets(steps(k) & ~steps(K), RA) && meets(diagonals(k), BA))
            return true;
        if (next(b, K) && in(b, CENTRE16) && line(r, k) && !meets(steps(K), RAW) && meets(steps(k), RA) &&
            in(K, INNER))
            return true;
        if (line(b, K) && in(b, CENTER_CROSS) && near2(r, k) && line(r, k) &&
            meets(steps(k) & lines(k) & ~steps(K) & BA, RA))
            return true;
        if (in(K, RING2 & ~LONG_DIAGONALS) && next(b, K) && in(b, CROSS12) && next(r, k) && in(r, EDGE) &&
            meets(steps(k), RA) && meets(steps(k) & diagonals(k) & ~steps(K) & BA, RA))
            return true;
        if (in(K, CROSS_RING2) && knight(k, K) && in(k, RING2)) return true;
        if (in(K, CROSS_RING2) && in(k, zone2(K) & CROSS_RING2) &&
            ((next(b, K) && in(b, RING2 & ~CENTER_CROSS) && next(r, b) && in(r, CORNER_INNER)) ||
             (in(k, f.beyond(b, K)) && meets(steps(k), RA) && meets(steps(k), RAW))))
            return true;
        if (in(K, CENTRE16_CORNERS) && in(k, zone2(K) & CROSS_RING2) &&
            meets(steps(k) & RING2 & ~CENTER_CROSS & BA, RA) && !in(r, CENTRE16) && d(K, r) >= 4)
            return true;
        if (in(K, CROSS8) && knight(k, K) && in(k, RING2 & ~CENTER_CROSS & ~LONG_DIAGONALS) &&
            ((sameColour(b, K) && in(b, LONG_DIAGONALS)) ||
             (in(R, EDGE) && knight(b, K) && in(b, CROSS8) && in(b, RAW) && in(r, CROSS8 & ~LONG_DIAGONALS))))
            return true;
        if (in(K, CROSS8) && knight(k, K) && in(k, CROSS_RING2 & ~LONG_DIAGONALS)) {
            const u64 Y = diagonals(b) & steps(K) & CENTRE4 & sameColorAs(k);
            if (in(b, LONG_DIAGONALS)) return true;
            if (in(r, EDGE)) return true;
            if (in(R, EDGE) && d(K, R) <= 4 && Y) return true;
            if (Y && in(R, RING2) && meets(lines(R), steps(K))) return true;
        }
        if (in(K, CROSS8) && diagonal(k, K) && in(k, CROSS_RING2) && !in(r, CENTRE16) && d(K, R) >= 3 &&
            d(K, b) <= 3)
            return true;
        if (in(K, CENTRE4) && in(k, LONG_DIAGONALS & CENTRE16) && !sameColour(k, K) && near2(R, K) && line(R, K) &&
            in(R, CROSS_RING2) && next(b, R) && in(b, CENTER_CROSS & EDGE) && in(r, CORNER_INNER))
            return true;
        if (in(K, CENTRE4) && knight(k, K) && in(k, CROSS12) && line(R, K) && in(R, CENTRE16) && diagonal(r, K) &&
            in(r, CORNER_SIDE))
            return true;
    }
    return false;
}

// Rules 49 to 53: S to move, k on the edge. True means "no draw".
bool RookBishopRook::strongToMoveOnEdge() const {
    if (!(steps(k) & INNER & ~(steps(K) | BA | bit(r)))) return true;
    if (!(steps(k) & ~(lines(R) | BA | bit(r) | zone2(K)))) return true;
    if (meets(steps(k), RAW) && meets(steps(k), BA) && meets(~CENTRE16 & RAW, RA)) return true;
    if ((in(r, zone2(k) & CORNERS_2X2 & EDGE) && next(b, r) && in(b, CORNERS_2X2)) ||
        (near2(k, r) && in(k, CENTER_CROSS) && in(r, EDGE) && next(b, r) && in(b, RAW) && in(b, INNER) &&
         meets(f.beyond(r, k) & ~zone2(k), RA)))
        return true;

    // Rule 52: k in a corner.
    if (in(k, CORNERS)) {
        if (meets(steps(K) & zone2(k), ~RAW)) return true;
        if (sameColour(k, b) && next(r, k) && in(r, EDGE) && meets(lines(R), steps(k))) return true;
        if (meets(steps(k) & EDGE, BA) && d(b, k) == 3 && meets(lines(R), steps(k)) && line(r, b) && near2(r, b))
            return true;
        if (meets(steps(k), RA) && in(r, CENTER_CROSS) && d(r, k) >= 3 && near2(b, K) && !sameColour(b, k))
            return true;
        if (in(K, LONG_DIAGONALS & CENTRE16) && dKk >= 4 && meets(steps(k) & RING2, RA) &&
            in(R, zone2(K) & ~CENTER_CROSS & ~CORNERS_2X2) && next(b, R) && in(b, CROSS8) &&
            in(r, CENTRE16_CORNERS))
            return true;
        if (in(K, CROSS8) && meets(steps(k), RA) && in(b, CROSS8) && !in(r, CENTER_CROSS | CORNERS_2X2)) return true;
    }

    // Rule 53.
    const u64 mateLine = steps(r) & diagonals(b) & diagonals(r) & EDGE;
    if (line(r, k) && in(r, EDGE) && meets(steps(k), lines(R)) && meets(steps(r), lines(R))) return true;
    if (near2(r, k) && line(r, k) && in(r, EDGE) && in(k, CENTER_CROSS) && next(b, r) && line(b, r) &&
        in(b, INNER) && meets(lines(R), steps(K)))
        return true;
    if (meets(steps(k), RAW) && meets(lines(k) & EDGE & RA, ~zone2(k) | steps(K)) && d(k, r) == 3 &&
        sameColour(r, b) && mateLine)
        return true;
    if (in(k, CENTER_CROSS) && meets(steps(k), RAW) && meets(steps(K) & INNER, RA) && meets(steps(K) & EDGE, RAW) &&
        mateLine)
        return true;
    if (in(k, CORNERS_2X2) && dKk <= 4) return true;
    return false;
}

// Rules 54 to 58: S to move, k on the edge within distance 3 of K.
bool RookBishopRook::strongOnEdgeNearKing() const {
    if ((meets(steps(k), RA) && d(k, r) >= 4) || (near2(R, k) && d(K, r) >= 4)) return true;
    if (meets(zone2(k) & steps(K), INNER) && in(K, CENTER_CROSS) &&
        ((next(b, K) && line(b, K) && in(b, CENTER_CROSS) && meets(zone2(k) & steps(K), RA) && d(k, r) >= 5) ||
         (line(K, R) && near2(R, K) && in(b, zone2(k) & zone2(K)) && meets(steps(k), RAW)) ||
         (in(b, zone2(R) & CENTER_CROSS) && meets(lines(R), steps(k)) && meets(steps(R) & steps(b), RAW)) ||
         (meets(steps(K) & lines(K) & zone2(k), INNER) && in(k, EDGE_OFF_CROSS))))
        return true;
    if (in(K, CROSS_RING2) &&
        ((!in(R, CENTRE16 | CORNERS) && meets(lines(R) & steps(K), ~CENTRE16) && in(r, EDGE) && d(K, R) <= 3) ||
         (in(R, zone2(K) & CORNERS_2X2 & EDGE) && d(k, r) == 3 && in(b, INNER)) ||
         (in(r, CORNERS) && next(b, R) && in(b, CENTRE16) && in(b, RA))))
        return true;
    if (in(K, CROSS8)) return true;
    return in(K, CENTRE16_CORNERS) && in(k, EDGE_OFF_CROSS) && dKk == 3 && sameColour(b, k) && in(b, CENTRE4) &&
           in(b, RAW) && !sameColour(r, k) && in(r, CENTER_CROSS & EDGE) && d(k, r) == 3 &&
           in(R, zone2(K) & ~CENTER_CROSS) && meets(steps(k) & ~CORNERS_2X2, RA);
}

// Rules 60 to 66: S to move, k on the edge at distance 4 from K.
bool RookBishopRook::strongOnEdgeAtDistance4() const {
    if (meets(zone2(k) & zone2(K), INNER) && in(K, CENTER_CROSS) &&
        ((meets(steps(k) & lines(R), INNER) && d(k, b) <= 3 && !sameColour(b, k) &&
          (d(k, r) >= 5 || in(r, lineBeyond(R, b)))) ||
         (next(r, k) && in(r, EDGE) && meets(steps(k), RA) && in(b, RAW) && in(b, INNER))))
        return true;
    if (in(K, CROSS_RING2) && in(k, EDGE_OFF_CROSS) &&
        (in(b, zone2(K) & INNER) || meets(steps(k) & lines(R) & lines(k), INNER)))
        return true;
    if (in(K, CROSS_RING2) && sameColour(k, K) && in(k, CENTER_CROSS) && knight(b, k) &&
        in(b, LONG_DIAGONALS & CENTRE16) && knight(r, K) && in(r, EDGE & ~CORNERS_2X2))
        return true;
    if (in(K, CROSS8) && in(k, EDGE_OFF_CROSS)) {
        if (d(k, b) <= 3 && in(b, INNER)) return true;
        if (d(k, b) >= 4 && !in(R, CENTRE16)) return true;
    }
    if (in(K, CROSS8) && in(k, CENTER_CROSS) && !sameColour(k, K) &&
        (in(b, zone2(K) & CENTRE16) || (sameColour(r, k) && in(r, CORNERS_2X2 & ~CORNERS) && sameColour(R, K) &&
                                        !in(R, CENTRE16) && !in(b, CENTRE16))))
        return true;
    if (in(K, CROSS8) && sameColour(k, K) && in(k, CENTER_CROSS) && knight(b, K) && in(b, CROSS12) &&
        near2(r, K) && d(K, R) >= 3 && !in(R, CENTRE16 | CORNERS))
        return true;
    // Rule 66 reads "not on the colour of K or in a corner" as neither.
    return in(K, CENTRE4) && in(k, EDGE_OFF_CROSS) && sameColour(k, K) && !in(r, CENTRE16) &&
           (knight(r, k) || in(r, EDGE)) && !sameColour(r, K) && !in(r, CORNERS) && in(b, CENTRE16);
}

}  // namespace

bool isDrawKRBKR(const Evaluator& e) {
    const RookBishopRook t(e);
    // Rules 1 to 3: a check, a rejected rook ending, or king, rook and
    // bishop on one diagonal with the rook between.
    if (t.f.inCheck) return false;
    if (!isDrawKRKR(e)) return false;
    if (t.diagonal(t.b, t.k) && in(t.b, t.f.beyond(t.k, t.r))) return false;

    if (!t.strongToMove) {
        // Rule 4: the bishop pins or skewers the rook against k or R.
        if (in(t.r, t.BA) && meets(t.diagonalBeyond(t.b, t.R), bit(t.k) | bit(t.r))) return false;
        if (in(t.k, EDGE) ? t.weakToMoveOnEdge() : t.weakToMoveInside()) return false;
        // Rule 29: the stronger king in a corner on the rook's line.
        if (in(t.K, CORNERS) && in(t.K, t.RA) && in(t.R, CORNERS) && t.next(t.b, t.R) && in(t.b, EDGE) &&
            meets(t.steps(t.k), t.f.knightJumps(t.K)))
            return false;
        return true;
    }

    if (t.strongToMoveAnywhere()) return false;
    if (!in(t.k, EDGE)) return !t.strongToMoveInside();
    if (t.strongToMoveOnEdge()) return false;
    if (t.dKk <= 3 && t.strongOnEdgeNearKing()) return false;
    if (t.dKk != 4) return true;
    return !t.strongOnEdgeAtDistance4();
}
