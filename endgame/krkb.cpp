// The draw recogniser of rook against bishop.
//
// The ending is drawn in general, so the test is a long ordered list of
// warnings: captures, forks, pins and skewers first, then the kings in
// opposition near an edge, then fixed mating-net patterns chosen by where
// the stronger king stands. The first warning that applies answers false;
// a bishop that can take the rook answers true at once, and a position that
// meets no warning is a draw.
//
// The side with the rook is the stronger side S (king K, rook R), the other
// side W has king k and bishop b. The rules name only squares, distances
// and the side to move, so they run on the real board.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// The squares of the stronger king that choose a group of pattern rules.
// The groups overlap in the centre, where G5, G6 and G7 all apply.
constexpr u64 GROUP_G1 = EDGE_OFF_CROSS;  // c1, f1, a3, h3, a6, h6, c8, f8
constexpr u64 GROUP_G2 = EDGE & CENTER_CROSS;
constexpr u64 GROUP_G3 = RING_WITHOUT_CORNERS & INNER & ~CENTER_CROSS;
constexpr u64 GROUP_G4 = RING_WITHOUT_CORNERS & INNER & CENTER_CROSS;
constexpr u64 GROUP_G5 = LONG_DIAGONALS & CENTRE16;
constexpr u64 GROUP_G6 = CROSS12;
constexpr u64 GROUP_G7 = CENTRE4;

struct RookBishop : RuleWords {
    explicit RookBishop(const Evaluator& e)
        : RuleWords(e),
          strong(e.board->pieceCount[W_ROOK] == 1 ? WHITE : BLACK),
          K(f.king(strong)),
          R(f.man(strong, ROOK)),
          k(f.king(1 - strong)),
          b(f.man(1 - strong, BISHOP)),
          strongToMove(f.side == strong),
          rookAttacks(f.rookAttacks(R)),
          bishopAttacks(f.bishopAttacks(b)) {}

    const int strong;
    const int K, R, k, b;
    const bool strongToMove;
    const u64 rookAttacks, bishopAttacks;


    bool tactics() const;
    bool kings() const;
    bool groupG1() const;
    bool groupG2() const;
    bool groupG3() const;
    bool groupG4() const;
    bool groupG5() const;
    bool groupG6() const;
    bool groupG7() const;
};

// Rules 2 to 9 (rule 1 comes before them): a bishop that can be taken, a
// rook check through the bishop, a rook fork, and the bishop pinned or
// skewered. True means a warning.
bool RookBishop::tactics() const {
    if (strongToMove) {
        if (next(b, K) && !next(b, k)) return true;
        if (in(b, rookAttacks) && !next(b, k)) return true;
        if (in(b, rookAttacks) && next(b, K)) return true;
        if (meets(f.beyond(b, k) & f.rookLines(k), rookAttacks) && (d(k, b) >= 2 || next(b, K))) return true;
    }
    const u64 forks = f.rookLines(k) & f.rookLines(b) & rookAttacks;
    if (meets(forks, f.kingSteps(K) | ~f.kingSteps(k))) return true;
    if (!strongToMove) {
        const bool loose = d(k, b) >= 3 || d(K, b) == 1;
        if (in(R, f.beyond(k, b)) && loose) return true;
        if (f.inCheck && (in(b, rookAttacks) || next(b, K)) && loose) return true;
        if (f.inCheck && in(R, f.beyond(b, k)) && loose) return true;
    }
    return false;
}

// Rules 10 to 14: the kings close together, the weaker king on the edge.
bool RookBishop::kings() const {
    const int common = count(f.kingSteps(K) & f.kingSteps(k));
    if (common == 3) return true;
    if (in(k, EDGE) && common == 2) return true;
    if ((strongToMove || f.inCheck) && in(k, EDGE) && in(b, lineInsideEdge(k))) return true;
    if (strongToMove && in(k, f.beyond(R, K)) && d(K, b) <= 2) return true;
    if (in(K, CORNERS_2X2) && d(K, k) <= 3 && d(K, b) <= 2) return true;
    return false;
}

// Rules 15 to 17: K on c1, f1, a3, h3, a6, h6, c8 or f8.
bool RookBishop::groupG1() const {
    if (d(K, k) > 3) return false;
    if (in(b, EDGE & CENTER_CROSS) && d(k, b) >= 6) return true;
    if (in(b, GROUP_G1) && d(k, b) == 5) return true;
    return d(K, b) <= 2;
}

// Rules 18 to 28: K on d1, e1, a4, a5, h4, h5, d8 or e8.
bool RookBishop::groupG2() const {
    const int dKk = d(K, k);
    if (strongToMove) {
        if (in(k, CORNERS_2X2) && dKk <= 3) return true;
        if (in(k, CORNERS) && dKk == 4) return true;
        if (!in(b, CENTRE16) && dKk <= 3 && d(K, b) <= 3) return true;
        if (in(k, CORNER_SIDE) && dKk == 4 && d(K, b) <= 4 && !in(R, CENTRE4)) return true;
        return false;
    }
    if (in(k, CORNERS) && dKk == 3) return true;
    if (in(b, CORNERS) && next(b, k) && d(K, b) == 3) return true;
    if (in(k, CORNERS_2X2 & ~CORNERS) && dKk == 3 && !next(R, K) && !next(R, k) && !in(R, CORNERS | CENTRE4) &&
        !in(b, CENTRE4) && d(K, b) <= 4)
        return true;
    if (knight(k, K) && in(k, CENTRE16) && in(b, EDGE) && line(b, K)) return true;
    if (in(k, CORNERS) && dKk == 4 && in(R, RING2 & ~CENTER_CROSS) && d(K, R) == 3 && d(K, b) >= 5) return true;
    if (diagonal(k, K) && in(k, CENTRE16) && in(b, CORNERS) && in(R, EDGE) && d(b, R) <= 2 && d(K, R) <= 2)
        return true;
    if (in(k, EDGE & CENTER_CROSS) && dKk == 3 && in(R, CORNERS) && next(b, R) && in(b, EDGE & CORNERS_2X2))
        return true;
    return false;
}

// Rules 29 to 35: K on c2, f2, b3, g3, b6, g6, c7 or f7.
bool RookBishop::groupG3() const {
    const int dKk = d(K, k);
    if (strongToMove) {
        if (in(k, CENTER_CROSS) && dKk == 2) return true;
        if (in(k, CROSS12) && dKk == 3 && in(b, GROUP_G1) && d(K, b) == 2) return true;
        if (in(k, CENTER_CROSS & RING2) && dKk == 3 && in(R, CORNERS) && d(K, R) == 2 &&
            in(b, EDGE & CENTER_CROSS) && d(K, b) == 2)
            return true;
        return false;
    }
    if (in(k, RING2) && dKk == 2 && in(b, EDGE) && knight(b, K) && in(b, rookAttacks) && in(R, EDGE)) return true;
    if (knight(k, K) && in(k, CENTRE16) && next(b, K) && line(b, K) && in(b, RING_WITHOUT_CORNERS & EDGE) &&
        !in(R, CENTRE4))
        return true;
    if (dKk <= 2 && !line(k, K) && in(k, CENTER_CROSS) && line(b, K) && d(K, b) <= 2 && in(b, CORNERS_2X2) &&
        !in(R, CENTRE16))
        return true;
    if (line(k, K) && in(k, CENTRE16) && dKk == 3 && knight(b, K) && in(b, GROUP_G1) && line(R, b) &&
        in(R, EDGE & CENTER_CROSS))
        return true;
    return false;
}

// Rules 36 to 43: K on d2, e2, b4, b5, g4, g5, d7 or e7.
bool RookBishop::groupG4() const {
    const int dKk = d(K, k);
    if (strongToMove) {
        if (in(k, CORNERS) && dKk <= 4) return true;
        if (dKk <= 3) return true;
        if (dKk == 4 && in(k, CORNER_SIDE) && d(K, R) <= 3 && d(K, b) <= 4) return true;
        return false;
    }
    if (in(k, CORNERS) && dKk == 3 && !(in(b, CORNERS) && in(R, CORNERS))) return true;
    if (in(k, CORNER_SIDE) && dKk == 3 && d(K, b) == 3 && in(b, CORNERS | GROUP_G3)) return true;
    if (in(k, CORNERS) && dKk == 4 && !in(R, CENTRE4) && !in(b, CENTRE16)) return true;
    if (in(k, EDGE_NO_CORNERS) && !diagonal(k, K) && dKk == 3 && (!in(b, CENTRE16) || !in(R, CENTRE16)) &&
        d(K, R) <= 4 && (d(k, R) >= 5 || in(R, CORNERS)) && d(K, b) <= 4)
        return true;
    if (knight(k, K) && in(k, CENTRE16) && !in(R, CENTRE4) && !in(b, CENTRE16) && d(K, b) <= 4 && d(k, b) <= 3)
        return true;
    return false;
}

// Rules 44 to 50: K on c3, f3, c6, f6, d4, e4, d5 or e5.
bool RookBishop::groupG5() const {
    const int dKk = d(K, k);
    if (in(k, CORNERS) && dKk == 2) return true;
    if (strongToMove) {
        if (dKk == 2 && d(K, b) <= 2) return true;
        if (dKk == 3 && in(k, CENTRE16) && in(b, EDGE) && knight(b, K) && in(R, EDGE)) return true;
        if (diagonal(k, K) && in(k, EDGE & CENTER_CROSS) && next(R, K) && next(R, k) && in(b, CORNER_SIDE))
            return true;
        return false;
    }
    if (in(R, CORNERS) && dKk == 2 && knight(k, K) && in(k, RING2) && in(b, EDGE) && knight(b, K)) return true;
    if (in(k, CORNERS) && d(K, R) == 3 && d(k, R) == 3 && in(b, RING2 & ~CENTER_CROSS)) return true;
    if (knight(k, K) && in(k, INNER) && !in(R, CENTRE16) && !in(b, LONG_DIAGONALS | CENTER_CROSS | CENTRE16))
        return true;
    return false;
}

// Rules 51 to 75: K on the centre cross within c3-f6.
bool RookBishop::groupG6() const {
    const int dKk = d(K, k);
    const bool N = knight(k, K);
    if (N && in(k, CORNERS_2X2) && in(b, CORNERS_2X2)) return true;
    if (strongToMove) {
        if (N && in(k, CORNERS_2X2)) return true;
        if (in(k, CORNERS_2X2) && dKk == 3) return true;
        if (in(k, EDGE) && dKk <= 2) return true;
        if (in(k, CORNERS) && dKk == 4) return true;
        if (in(k, GROUP_G3) && dKk == 2 && next(b, K) && next(b, k) && in(b, CENTRE16)) return true;
        if (in(k, GROUP_G1) && dKk == 3 && !in(b, CENTRE4)) return true;
        if (in(k, GROUP_G2) && dKk == 3) return true;
        if (in(k, CENTER_CROSS & ~RING_WITHOUT_CORNERS) && next(b, K) && line(b, K) && in(b, CENTRE4)) return true;
        if (in(k, CORNER_SIDE) && !diagonal(k, K) && dKk == 4 && (line(R, K) || in(R, EDGE & CENTER_CROSS)))
            return true;
        if (in(k, EDGE) && line(k, K) && dKk == 4 && in(b, EDGE) && d(K, b) <= 2 && !line(b, K) && d(K, R) <= 3)
            return true;
        if (N && in(k, CENTER_CROSS & RING2) && !in(R, CENTRE16) && next(b, k) && !in(b, CENTER_CROSS) &&
            in(b, EDGE | CENTRE16))
            return true;
        if (N && in(k, CROSS12) && !in(R, CENTRE16) && next(b, K) && next(b, k) && !in(b, CENTRE4)) return true;
        if (dKk == 2 && !next(k, K) && !N && in(k, CENTER_CROSS & RING2) && in(R, CORNERS) &&
            in(b, EDGE & CENTER_CROSS) && d(K, b) == 3)
            return true;
        if (N && in(k, CROSS12) && !in(R, CENTRE16) && in(b, EDGE & CORNERS_2X2) && d(K, b) == 3) return true;
        if (line(k, K) && in(k, CROSS12) && dKk == 3 && in(R, EDGE & CORNERS_2X2) && diagonal(b, k) &&
            knight(b, K))
            return true;
        return false;
    }
    if (in(k, CORNERS) && dKk == 3) return true;
    if (in(k, CORNERS_2X2 & ~CORNERS) && dKk <= 3 && !in(R, CENTRE4) && (in(b, EDGE) || d(K, b) <= 3)) return true;
    if (in(k, CORNERS) && dKk == 4 && knight(R, k) && !in(b, CENTRE16)) return true;
    if (in(R, CORNERS) && in(b, EDGE) && dKk == 2 && in(b, f.beyond(R, k))) return true;
    if (N && in(k, CENTRE4) && next(b, K) && in(b, LONG_DIAGONALS & ~CENTRE4) && in(R, CORNERS_2X2 & ~CORNERS))
        return true;
    if (N && in(k, RING2 & ~LONG_DIAGONALS & ~CENTER_CROSS) && next(R, K) && line(R, K) && in(R, RING2) &&
        in(b, EDGE) && line(b, K))
        return true;
    if (N && in(k, CENTRE16) && in(R, CORNERS) && d(K, R) == 3 && line(b, K) && in(b, RING2)) return true;
    if (in(k, GROUP_G1) && dKk == 3 && in(k, f.beyond(K, R)) && in(b, EDGE) && knight(b, K)) return true;
    if (in(k, EDGE & CENTER_CROSS) && dKk == 3 && in(R, EDGE & CENTER_CROSS) && d(K, R) == 4 && next(b, K) &&
        in(b, CENTER_CROSS & CENTRE16 & ~CENTRE4))
        return true;
    return false;
}

// Rules 76 to 79: K on d4, e4, d5 or e5.
bool RookBishop::groupG7() const {
    const int dKk = d(K, k);
    if (strongToMove) {
        if (in(k, LONG_DIAGONALS & RING2) && dKk == 2 && in(b, EDGE) && diagonal(b, K)) return true;
        if (in(R, CORNERS) && d(K, R) == 3 && in(b, EDGE) && line(b, K) && knight(k, K) && in(k, RING2))
            return true;
        return false;
    }
    if (in(k, CORNERS) && !diagonal(k, K) && in(R, GROUP_G1) && knight(b, R) && in(b, RING2)) return true;
    if (knight(k, K) && in(k, CROSS12) && in(R, EDGE & CORNERS_2X2) && diagonal(b, k) && next(b, K) &&
        !in(b, CENTRE4))
        return true;
    return false;
}

}  // namespace

bool isDrawKRKB(const Evaluator& e) {
    const RookBishop p(e);
    // Rule 1: the bishop takes the rook.
    if (!p.strongToMove && in(p.R, p.bishopAttacks)) return true;
    if (p.tactics() || p.kings()) return false;
    if (in(p.K, GROUP_G1) && p.groupG1()) return false;
    if (in(p.K, GROUP_G2) && p.groupG2()) return false;
    if (in(p.K, GROUP_G3) && p.groupG3()) return false;
    if (in(p.K, GROUP_G4) && p.groupG4()) return false;
    if (in(p.K, GROUP_G5) && p.groupG5()) return false;
    if (in(p.K, GROUP_G6) && p.groupG6()) return false;
    if (in(p.K, GROUP_G7) && p.groupG7()) return false;
    return true;
}
