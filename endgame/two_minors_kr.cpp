// The draw recogniser of two minor pieces against a rook: KNNKR, KBNKR and
// KBBKR.
//
// Only quiet positions are judged. The rules look for a rook that can be
// won (forks, pins, skewers), for a king of either side short of squares,
// and for mating nets near the edges and corners; when none applies the
// position is a draw. A few rules answer true early: two knights that fork
// king and rook only reach a drawn KNNK, and in several branches a stronger
// king away from the squares the remaining rules look at ends the list.
//
// The side with the minors is the stronger side S (king K, minors m1 and
// m2), the other side W has king k and rook r. In KBNKR m1 is the bishop and
// m2 the knight; with two like minors m1 stands on the lower square. The
// rules compare square colours only with each other and read the real
// squares, so they run on the real board.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

struct TwoMinors : RuleWords {
    explicit TwoMinors(const Evaluator& e)
        : RuleWords(e),
          strong(e.board->majorCount[WHITE] == 2 ? WHITE : BLACK),
          knights(f.men(strong, KNIGHT)),
          bishops(f.men(strong, BISHOP)),
          twoKnights(knights && !bishops),
          twoBishops(bishops && !knights),
          K(f.king(strong)),
          m1(f.man(strong, bishops ? BISHOP : KNIGHT)),
          m2(f.lastMan(strong, knights ? KNIGHT : BISHOP)),
          k(f.king(1 - strong)),
          r(f.man(1 - strong, ROOK)),
          strongToMove(f.side == strong),
          MM(bit(m1) | bit(m2)),
          BA(attacksOfBishops()),
          NM(jumpsOfKnights()),
          MA(BA | NM),
          RAW(f.rookAttacks(r)),
          dKk(f.distance(K, k)) {}

    const int strong;
    const u64 knights, bishops;
    const bool twoKnights, twoBishops;
    const int K, m1, m2, k, r;
    const bool strongToMove;
    // The minors' squares; the squares the bishops attack and the knights
    // reach; both together; the squares r attacks.
    const u64 MM, BA, NM, MA, RAW;
    const int dKk;

    u64 attacksOfBishops() const {
        u64 a = 0;
        for (u64 men = bishops; men;) a |= f.bishopAttacks(popLsb(men));
        return a;
    }
    u64 jumpsOfKnights() const {
        u64 a = 0;
        for (u64 men = knights; men;) a |= f.knightJumps(popLsb(men));
        return a;
    }

    // The minors standing in a set.
    bool minorIn(u64 set) const { return meets(MM, set); }
    bool bothIn(u64 set) const { return !(MM & ~set); }
    // A square on a line of a minor and on a line of K, other than the
    // squares next to K, that the rook attacks (the rook cuts the king off
    // behind a minor).
    bool rookCutsBehindMinor() const {
        return meets((lines(m1) | lines(m2)) & lines(K) & ~steps(K), RAW);
    }

    enum Verdict { GO_ON, DRAW, NO_DRAW };

    Verdict knightsEitherSide() const;
    bool strongToMoveAll() const;
    bool strongToMoveWithBishop() const;
    bool strongToMoveBishops() const;
    bool strongToMoveBishopKnight() const;
    bool strongToMoveKnights() const;
    bool weakToMoveAll() const;
    bool weakToMoveKnights() const;
    bool weakToMoveWithBishop() const;
    bool weakToMoveBishops() const;
    bool weakToMoveBishopKnight() const;
};

// Rules 2 to 4, KNNKR with either side to move.
TwoMinors::Verdict TwoMinors::knightsEitherSide() const {
    // Rule 2: a knight fork of king and rook only wins the rook into KNNK.
    if (strongToMove && meets(f.knightJumps(r) & f.knightJumps(k) & NM, ~bit(K)) && !line(K, r) &&
        count(steps(k) & ~steps(K) & ~bit(r) & ~MA) >= 2)
        return DRAW;
    if (minorIn(EDGE | CORNERS_2X2) && d(K, m1) + d(K, m2) >= 9) return NO_DRAW;
    return !(steps(K) & ~(steps(k) | MM | RAW)) ? NO_DRAW : GO_ON;
}

// Rules 5 to 7, S to move in all three endings. True means "no draw".
bool TwoMinors::strongToMoveAll() const {
    if (!(steps(K) & INNER & ~steps(k)) && (in(K, CORNERS) || meets(RAW, MM))) return true;
    // Rule 6: K and r on one line with only minors between them.
    if (meets(RAW, MM) && in(r, f.board.rookAttacksFrom(K, f.occupied & ~MM))) return true;
    return count(steps(k) & ~MA & ~steps(K) & ~bit(r)) <= 3;
}

// Rules 8 to 11, S to move in KBNKR and KBBKR. True means "no draw".
bool TwoMinors::strongToMoveWithBishop() const {
    if (meets(diagonals(k) & diagonals(r), BA)) return true;
    if (!(RAW & ~(bit(k) | diagonals(k) | zone2(K) | MA))) return true;
    if (in(K, BA) && near2(r, K) && meets(bishops & f.beyond(k, K), diagonals(k))) return true;
    return count(steps(k) & ~diagonals(r) & ~steps(K)) <= 1;
}

// Rules 12 to 21, S to move in KBBKR. True means "no draw".
bool TwoMinors::strongToMoveBishops() const {
    if (in(k, CORNERS) && count(steps(k) & ~BA & ~zone2(K)) <= 1) return true;
    if (in(k, EDGE) && !in(r, CENTRE4) && in(K, EDGE) && meets(steps(k) & diagonals(r), ~MA & ~steps(K)))
        return true;
    if (in(k, CENTER_CROSS & EDGE) && near2(K, k) && diagonal(K, k) && count(zone2(k) & diagonals(r)) >= 2)
        return true;
    if (in(K, CORNER_SIDE) && !in(k, CENTRE4) && dKk <= 3 && knight(r, K) && in(r, EDGE)) return true;
    if (!in(K, EDGE_OFF_CROSS)) return false;
    if (next(k, r) && line(k, r) && near2(r, K) && diagonal(r, K) && in(r, EDGE)) return true;
    if (!(near2(k, K) && diagonal(k, K) && in(k, EDGE))) return false;
    if (!(knight(r, K) && in(r, CENTRE16))) return false;
    return meets(MM & lines(K) & LONG_DIAGONALS, CENTRE16);
}

// Rules 22 to 31, S to move in KBNKR (rule 32 then answers true). True
// means "no draw".
bool TwoMinors::strongToMoveBishopKnight() const {
    // X: the bishop's diagonal beyond the knight.
    const u64 X = f.beyond(m1, m2) & diagonals(m1);
    if (in(k, X) && meets(f.knightJumps(r) & f.knightJumps(m2), ~steps(k) | steps(K))) return true;
    if (meets(f.knightJumps(r) & f.knightJumps(k), f.knightJumps(m2))) return true;

    // Rule 24: the knight's checks uncover the bishop's attack on r.
    const u64 C = f.knightJumps(k) & f.knightJumps(m2);
    if (in(r, X) && C) {
        if (meets(C, steps(K))) return true;
        const u64 nearChecks = C & zone2(K);
        const int s = nearChecks ? lsb(nearChecks) : NO_SQUARE;
        if (!(steps(s) & steps(k) & ~steps(K) & ~diagonals(m1))) {
            if (in(r, EDGE)) return true;
            if (knight(r, K) && !in(r, CENTER_CROSS | CENTRE16)) return true;
            if (in(m1, CORNERS)) return true;
        }
    }

    // Rules 25 to 30: mating nets.
    if (in(K, CORNERS) && dKk <= 4) {
        if (bothIn(CORNERS_2X2)) return true;
        if (in(k, CENTRE16 & ~LONG_DIAGONALS) && sameColour(m1, K) && in(m1, EDGE) && d(K, m1) <= 6 &&
            !in(m2, CENTRE16) && d(K, m2) >= 6)
            return true;
    }
    if (in(m1, CORNERS) && next(m1, m2) && !next(m1, K) && in(m2, LONG_DIAGONALS) && in(r, EDGE) && in(k, CENTRE4))
        return true;
    if (count(steps(K) & steps(k)) == 3 && in(K, EDGE) && in(m2, EDGE)) {
        if (d(K, m2) >= 6) return true;
        if (in(m1, CORNERS) && in(m2, CORNERS)) return true;
        if (in(m2, CORNERS) && next(m1, K) && in(m1, EDGE)) return true;
    }
    if (in(K, EDGE & ~CORNERS_2X2)) {
        if (in(k, EDGE_OFF_CROSS & zone2(K)) && knight(r, K) && in(r, INNER) && diagonal(m1, k) && in(m1, EDGE) &&
            diagonal(m2, k) && in(m2, CENTRE16))
            return true;
        if (in(k, CORNER_SIDE) && dKk == 3 && next(m2, K) && in(m2, CENTER_CROSS & INNER) && line(m1, K) &&
            in(m1, CENTRE16) && line(r, k) && in(r, CORNER_SIDE))
            return true;
    }
    if (in(K, RING2 & ~CENTER_CROSS & ~CORNERS_2X2) && knight(r, K) && in(r, CENTRE16) && in(k, CENTER_CROSS & EDGE) &&
        meets(f.knightJumps(k), f.knightJumps(m2)) && in(m1, CENTER_CROSS & EDGE))
        return true;
    if (in(K, CENTER_CROSS & INNER & ~CENTRE4) && in(k, CORNER_SIDE) && dKk == 3 && next(m2, K) && line(m2, k) &&
        in(r, CORNER_SIDE) && line(m1, K) && in(m1, CENTRE16))
        return true;
    return in(K, EDGE) && dKk <= 3 && (meets(MM, steps(k)) || meets(MM, RAW));
}

// Rules 31 and 33 to 35, S to move in KNNKR. True means "no draw".
bool TwoMinors::strongToMoveKnights() const {
    if (in(K, EDGE) && dKk <= 3 && (meets(MM, steps(k)) || meets(MM, RAW))) return true;
    if (in(K, EDGE | CORNERS_2X2)) {
        if (line(r, m1) && line(r, m2)) return true;
        if (bothIn(CORNERS) && dKk <= 4) return true;
        if (in(k, zone2(K) & LONG_DIAGONALS) && minorIn(steps(K) & CORNERS)) return true;
        if (line(K, m1) && line(K, m2) && in(k, zone2(K) & LONG_DIAGONALS) &&
            in(r, RING2 & ~LONG_DIAGONALS & ~CENTER_CROSS))
            return true;
        if (in(K, CENTER_CROSS) && in(k, zone2(K) & sameColorAs(K) & CENTER_CROSS) &&
            !minorIn(sameColorAs(K) | LONG_DIAGONALS | EDGE | CENTRE16))
            return true;
    }
    return in(K, CENTRE4) && in(k, LONG_DIAGONALS & INNER) && minorIn(CORNERS) && bothIn(CORNERS_2X2) &&
           in(r, RING2 & ~CENTER_CROSS);
}

// Rules 36 and 37, W to move in all three endings. True means "no draw".
bool TwoMinors::weakToMoveAll() const {
    if (count(steps(K) & ~zone2(k) & ~MM) <= 1) return true;
    if (count(steps(k) & INNER & ~MA & ~steps(K) & ~bit(r)) <= 1) {
        if (next(r, K) || in(r, MA)) return true;
        const u64 kingLines = f.rookAttacks(K) & ~bit(k) & ~MA & ~steps(K);
        if (!meets(kingLines, RAW)) return true;
    }
    return false;
}

// Rules 38 to 48, W to move in KNNKR. True means "no draw".
bool TwoMinors::weakToMoveKnights() const {
    if (in(K, EDGE)) {
        const u64 near = steps(k) | ~steps(K);
        if (in(m1, CORNERS_2X2 & EDGE)) {
            if (in(m2, CORNERS_2X2 & EDGE)) return true;
            if (meets(lines(m2) & lines(K), RAW)) return true;
        }
        if (in(m2, CORNERS_2X2 & EDGE) && meets(lines(m1) & lines(K), RAW)) return true;
        if (in(k, CENTRE4) && (d(K, m1) >= 6 || d(K, m2) >= 6)) return true;
        if (meets(lines(m1) & lines(m2) & near, RAW)) return true;
        if (meets((lines(m1) | lines(m2)) & lines(K) & near, RAW)) return true;
        if (in(k, CENTER_CROSS & ~CENTRE4) && dKk == 4 && !in(r, CENTRE16)) return true;
        if (!minorIn(CENTRE16) && dKk == 3) return true;
        if (!in(K, CENTER_CROSS | CORNERS_2X2) && in(r, CENTER_CROSS & EDGE) &&
            meets(steps(k) & zone2(K), LONG_DIAGONALS) && !minorIn(LONG_DIAGONALS | EDGE | CENTRE4))
            return true;
    }
    if (in(K, RING2)) {
        if (bothIn(RING2) && minorIn(lines(K))) return true;
        if (dKk <= 3 && in(k, INNER & ~CENTRE4)) return true;
        if (!in(K, CORNERS_2X2)) {
            const u64 offColour = ~sameColorAs(K);
            if (minorIn(offColour & lines(K) & ~zone2(K) & INNER & ~CORNERS_2X2) && minorIn(EDGE)) return true;
            if (minorIn(~zone2(K) & LONG_DIAGONALS & CENTRE_RING) && minorIn(RING2 & ~CENTER_CROSS)) return true;
            if (minorIn(sameColorAs(K) & EDGE & ~CENTER_CROSS & ~CORNERS_2X2) &&
                minorIn(sameColorAs(K) & lines(K) & CENTRE16))
                return true;
        }
        if (in(K, CENTER_CROSS)) {
            if (in(k, CENTRE4) && minorIn(CORNERS_2X2)) return true;
            if (in(k, RING2 & ~CENTER_CROSS & ~CORNERS_2X2) && bothIn(CORNERS_2X2)) return true;
            if (line(k, K) && line(r, K) && in(k, CENTER_CROSS) && in(r, CENTER_CROSS) && !in(k, EDGE) &&
                minorIn(EDGE))
                return true;
        }
    }
    if (in(K, CENTRE_RING)) {
        if (bothIn(LONG_DIAGONALS) && minorIn(CORNERS)) return true;
        if (rookCutsBehindMinor() && minorIn(EDGE)) return true;
        if (in(k, zone2(K) & CENTRE16)) return true;
        if (!in(K, LONG_DIAGONALS) && in(k, zone2(K) & RING2 & ~LONG_DIAGONALS) && bothIn(sameColorAs(K) & RING2))
            return true;
    }
    // Rules 41 to 48: the stronger king in the centre.
    if (!in(K, CENTRE4)) return false;
    if (rookCutsBehindMinor() && minorIn(EDGE)) return true;
    if (bothIn(CORNERS_2X2 & EDGE)) return true;
    if (!in(k, LONG_DIAGONALS & CENTRE16)) return false;
    if (!minorIn(CORNERS)) return false;
    if (!minorIn(CENTER_CROSS & EDGE)) return false;
    return in(r, CENTER_CROSS);
}

// Rules 49 to 51, W to move in KBNKR and KBBKR. True means "no draw".
bool TwoMinors::weakToMoveWithBishop() const {
    if (in(r, BA) && meets(f.board.bishopAttacksFrom(k, f.occupied & ~bit(r)), bishops)) return true;
    if (!(RAW & ~(bit(k) | diagonals(k) | MA | steps(K)))) return true;
    return in(K, EDGE) && in(k, EDGE) && in(r, EDGE) && line(r, K) && next(m1, K) && next(m2, K) && in(m1, INNER) &&
           in(m2, INNER);
}

// Rules 52 to 55, W to move in KBBKR. True means "no draw".
bool TwoMinors::weakToMoveBishops() const {
    if (!meets(bishops & CROSS8, ~sameColorAs(K))) return false;
    if (!in(K, EDGE_OFF_CROSS)) return false;
    return in(k, CORNERS) && near2(k, K);
}

// Rules 56 to 68, W to move in KBNKR. True means "no draw".
bool TwoMinors::weakToMoveBishopKnight() const {
    if (in(K, CORNERS)) {
        if (in(m2, CORNERS)) return true;
        if (!in(m2, CENTER_CROSS | CENTRE16) && dKk <= 4) return true;
        if (in(k, CROSS12) && dKk <= 4 && !sameColour(m2, K) && in(m2, CENTER_CROSS & EDGE) && d(K, m2) == 7 &&
            sameColour(m1, K) && in(m1, EDGE))
            return true;
    }
    const u64 bishopLines = lines(m1) & lines(K) & RAW;
    if (d(K, m2) >= 4 && meets(bishopLines, ~steps(K))) return true;
    if (in(m1, CORNERS) && next(m1, m2) && !next(m1, K) && in(m2, LONG_DIAGONALS) && in(k, CENTRE4)) return true;
    // Rule 59: the edge line of K where the bishop stands on the line inside.
    if (in(K, EDGE)) {
        u64 L = 0;
        if (rankOf(K) == 8 && rankOf(m1) == 7) L = RANK_BB[8];
        else if (rankOf(K) == 1 && rankOf(m1) == 2) L = RANK_BB[1];
        else if (fileOf(K) == 1 && fileOf(m1) == 2) L = FILE_BB[1];
        else if (fileOf(K) == 8 && fileOf(m1) == 7) L = FILE_BB[8];
        if (meets(L & (steps(k) | ~steps(K)), RAW)) return true;
    }
    if (count(steps(K) & steps(k)) == 3 && in(m2, EDGE)) {
        if (in(m1, CORNERS) && meets(f.knightJumps(m1), RAW)) return true;
        if (in(m2, CORNERS) && in(m1, EDGE_OFF_CROSS)) return true;
        if (in(m1, CORNER_SIDE) && diagonal(m2, k)) return true;
    }
    if (in(K, f.beyond(r, k) & lines(r)) && near2(m1, k) && !next(m1, K)) return true;
    if (in(K, INNER) && meets(bishopLines & (steps(k) | ~steps(K)), ~f.knightJumps(m2)) && !in(m2, CENTRE16) &&
        dKk <= 2)
        return true;
    if (in(K, EDGE & ~CORNERS)) {
        if (dKk <= 3 && (d(K, m2) >= 6 || in(m2, CORNERS_2X2))) return true;
        if (meets(bishopLines & ~f.knightJumps(m2), ~steps(K)) && knight(k, K) && in(m2, CENTRE4)) return true;
    }
    // Rules 64 to 68: the corner net.
    if (!in(K, LONG_DIAGONALS & CORNERS_2X2)) return false;
    if (!in(m1, CORNERS)) return false;
    if (!in(m2, CORNERS)) return false;
    return near2(k, K) && sameColour(k, K);
}

}  // namespace

bool isDrawTwoMinorsKR(const Evaluator& e) {
    if (!isQuietForDrawVerdict(e)) return false;
    const TwoMinors t(e);

    if (t.twoKnights) {
        const TwoMinors::Verdict v = t.knightsEitherSide();
        if (v != TwoMinors::GO_ON) return v == TwoMinors::DRAW;
    }
    if (t.strongToMove) {
        if (t.strongToMoveAll()) return false;
        if (t.twoKnights) return !t.strongToMoveKnights();
        if (t.strongToMoveWithBishop()) return false;
        return t.twoBishops ? !t.strongToMoveBishops() : !t.strongToMoveBishopKnight();
    }
    if (t.weakToMoveAll()) return false;
    if (t.twoKnights) return !t.weakToMoveKnights();
    if (t.weakToMoveWithBishop()) return false;
    return t.twoBishops ? !t.weakToMoveBishops() : !t.weakToMoveBishopKnight();
}
