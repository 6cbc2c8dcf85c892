// The draw recogniser of rook and pawn against rook.
//
// Three stages. A first list looks at the threats of the side with the pawn
// (the attacker) and at two fixed drawing set-ups that hold even when the
// rook ending alone would not; each rule answers or lets the test go on.
// Then the rook-ending test runs on the real position, and its "no" is
// final. Last, a second list looks for the drawing patterns in which the
// defending king stands in front of the pawn or on its promotion square; a
// position without such a pattern is not a draw.
//
// The attacker plays White in the frame, so the pawn always runs up the
// board. K, R and p are the attacker's king, rook and pawn, k and r the
// defender's king and rook.
#include <cstdlib>

#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

struct RookPawn : RuleWords {
    explicit RookPawn(const Evaluator& e)
        : RuleWords(e, e.board->pieceBB[W_PAWN] ? WHITE : BLACK),
          K(f.king(WHITE)),
          R(f.man(WHITE, ROOK)),
          p(f.man(WHITE, PAWN)),
          k(f.king(BLACK)),
          r(f.man(BLACK, ROOK)),
          attackerToMove(f.side == WHITE),
          pawnAttacks(f.pawnAttacks(WHITE, p)),
          attacked(pawnAttacks | f.rookLines(R) | f.kingSteps(K)),
          q8(56 + p % 8),
          q7(48 + p % 8) {}

    const int K, R, p, k, r;
    const bool attackerToMove;
    // PAWNATT, and ATT: the pawn's attacks, the empty-board rook lines of R
    // and the squares next to K.
    const u64 pawnAttacks, attacked;
    // The promotion square and the square below it.
    const int q8, q7;

    // The squares above x on its file, and above x on its own and both
    // neighbouring files.
    u64 ahead(int x) const { return f.ray(DIR_N, x); }
    u64 front(int x) const { return f.passedSpan(WHITE, x); }
    static bool neighbourFiles(int x, int y) { return fileOf(x) - fileOf(y) == 1 || fileOf(y) - fileOf(x) == 1; }

    // The answer of a rule list: a verdict, or none to go on.
    enum Verdict { GO_ON, DRAW, NO_DRAW };
    Verdict firstListDefenderToMove() const;
    Verdict firstListAttackerToMove() const;
    bool drawingSetupInTheCorner() const;
    bool secondListDefenderToMove() const;
    bool secondListAttackerToMove() const;
};

// Rules 1 to 3.
RookPawn::Verdict RookPawn::firstListDefenderToMove() const {
    // Rule 1: the defending king on the promotion square of a pawn on the
    // seventh rank, the attacking king far away, and no rook trick.
    if (!f.inCheck && rankOf(p) == 7 && k == q8 && rankOf(K) <= 5 && !(in(K, CORNERS) && d(k, K) <= 3) &&
        !meets(f.beyond(R, K) & f.rookLines(r) & f.rookLines(R), ~f.kingSteps(K)) && !next(R, k) && !line(R, r) &&
        (!in(K, EDGE & CENTER_CROSS) || !in(r, EDGE | RANK_BB[7]) || !in(R, EDGE) ||
         !meets(f.kingSteps(K), f.rookLines(R))))
        return DRAW;
    if (in(k, attacked)) return NO_DRAW;
    if (next(R, k) || line(R, r) || next(p, k) || line(p, r)) return NO_DRAW;
    return GO_ON;
}

// Rules 4 to 25: the attacker's threats, each a "no".
RookPawn::Verdict RookPawn::firstListAttackerToMove() const {
    const int rK = rankOf(K), rk = rankOf(k), rr = rankOf(r), rp = rankOf(p), rR = rankOf(R);
    const int fp = fileOf(p), fk = fileOf(k);
    const u64 nearK = bit(K) | f.kingSteps(K);

    if (in(k, attacked) || in(r, attacked)) return NO_DRAW;
    if (line(K, r) && !(f.kingSteps(K) & ~(f.kingSteps(k) | bit(R) | bit(p) | f.rookLines(r)))) return NO_DRAW;
    if (rk == rr && neighbourFiles(p, r) && neighbourFiles(p, k) && rp < rk &&
        meets(f.pawnAttacks(BLACK, r) & f.pawnAttacks(BLACK, k), attacked))
        return NO_DRAW;
    if ((in(k, EDGE) || (line(K, k) && d(k, K) <= 2) || (next(K, p) && rankOf(K) == rp && knight(K, k))) &&
        meets(f.kingSteps(r), f.rookLines(k)))
        return NO_DRAW;
    if (p == k - 8 && next(p, K) && rr == rk + 1) return NO_DRAW;
    if (d(K, r) <= 2 && next(p, r) && line(p, r) && in(p, INNER)) return NO_DRAW;
    if (in(r, EDGE) && next(k, r) && line(k, r) && meets(f.kingSteps(K) & f.rookLines(R), f.rookLines(r)))
        return NO_DRAW;
    if (in(r, EDGE) && next(p, r) && line(p, r) && in(p, INNER) && d(K, p) <= 2 && fk != fp) return NO_DRAW;
    if (rK == 1 && next(R, K) && rR == 1 && rp == 2 && line(p, R) && rr == 2) return NO_DRAW;
    if (in(K, EDGE) && in(R, EDGE) && d(K, R) <= 2 && in(k, CENTRE16) && d(K, k) <= 2 && d(R, k) <= 3 &&
        d(p, k) <= 3 && rR == rp && meets(f.kingSteps(K), f.rookLines(r)))
        return NO_DRAW;
    // Rules 14 and 15: a king that reaches a square the pawn guards or a
    // knight's move from the pawn, where the defending king cannot follow.
    if (knight(k, p) && in(k, front(p)) && meets((pawnAttacks | f.knightJumps(p)) & nearK, ~f.kingSteps(k)) &&
        (rr <= rK + 3 || rK >= 3))
        return NO_DRAW;
    if (d(p, k) == 3 && neighbourFiles(k, p) && meets(f.knightJumps(p) & nearK, ~f.kingSteps(k)) && rr <= 2 * rK)
        return NO_DRAW;
    // Rules 16 to 22: the attacking king far up the board, by its rank.
    const bool kingInFront = in(k, ahead(p)) && d(p, k) <= 2 && d(k, K) <= 2 && !in(K, ahead(k));
    if (rK >= 4 && rp == 2) {
        if (k == p + 8 && d(k, K) <= 2 && !in(K, ahead(k))) return NO_DRAW;
        if (rk == 6 && rr == 7 && d(K, r) >= 3 && d(R, r) >= 4) return NO_DRAW;
    }
    if (rK == 5 && rp <= 3 && rk == 4 && kingInFront) return NO_DRAW;
    if (rK >= 6 && rp <= 4) {
        if (kingInFront) return NO_DRAW;
        if (rp <= 3 && (rR <= 6 || rr == 8) && d(K, k) <= 3) return NO_DRAW;
    }
    if (rK == 5) {
        if (rp == 2 && rk == 6 && rr >= 4) return NO_DRAW;
        if (!in(K, EDGE) && rp <= 5 && knight(k, K) && in(k, front(K)) && (rr == 4 || rr == 5 || rr == 8))
            return NO_DRAW;
    }
    if (rK == 6 && ((rp == 2 && rR >= 6) || (rk == 8 && rp <= 4))) return NO_DRAW;
    if (rK == 7 && ((rp <= 4 && rk >= 6) || (rp <= 3 && rR >= 6))) return NO_DRAW;
    if (rK == 8) {
        if (rp == 4 && (rk >= 7 || (rk == 6 && fp != fk && (rR == 5 || rR == 8)))) return NO_DRAW;
        if (rp == 5 && rR == 6 && rk == 8 && rr == 5 && fp != fk) return NO_DRAW;
        if (!in(K, CORNERS) && rp <= 5 && knight(k, K) && (k == D6 || k == E6) && rr == 5) return NO_DRAW;
        if ((K == B8 || K == G8) && d(K, k) <= 2 && (rp == 4 || rp == 5) && rr >= 4 && rr <= 6 && d(k, p) <= 2)
            return NO_DRAW;
    }
    if ((fp == 2 || fp == 7) && in(r, EDGE) && neighbourFiles(r, p) && rr <= 5 && rk >= 7 && d(K, p) <= 2)
        return NO_DRAW;
    if (rr == rk + 1 && d(K, k) <= 2 && fk == fp) return NO_DRAW;
    if (rK == 5 && rk == 8 && rr != 6) return NO_DRAW;
    return GO_ON;
}

// Rule 26: a rook pawn with the attacking king stuck in the corner in front
// of it, the defending king able to keep it there.
bool RookPawn::drawingSetupInTheCorner() const {
    return !attackerToMove && in(p, EDGE) && in(K, CORNERS) && line(K, p) && rankOf(p) >= 4 && d(K, k) >= 3 &&
           rankOf(r) != 8 && !meets(f.kingSteps(K) & f.rookLines(R), INNER) &&
           meets(RANK_BB[7] & f.kingSteps(k) & f.knightJumps(K), ~bit(r) & ~f.rookLines(R));
}

// Rules 28 to 43: the defender to move.
bool RookPawn::secondListDefenderToMove() const {
    const int rK = rankOf(K), rp = rankOf(p), rr = rankOf(r);
    const int fp = fileOf(p), fk = fileOf(k);

    if (in(K, EDGE) && (!meets(f.kingSteps(K) & ~f.zone2(k) & ~bit(p) & ~bit(R), INNER) ||
                        (in(R, EDGE) && line(R, p) && line(R, K) && d(R, p) <= 2)))
        return false;
    if (in(K, RING2) && next(R, K) && diagonal(R, K) && next(p, K) && diagonal(p, K) && in(k, CENTRE16) &&
        d(K, k) <= 2 && meets(f.rookLines(r) & f.rookLines(K), ~f.kingSteps(K)))
        return false;
    if (meets(f.beyond(R, K) & f.rookLines(r) & f.rookLines(R), ~f.kingSteps(K)) &&
        !(f.kingSteps(K) & f.kingSteps(R) & ~bit(p) & ~(f.rookLines(K) & f.rookLines(R))))
        return false;
    if (d(R, r) == 7 && d(K, R) == 4 && d(K, r) >= 3 &&
        !(f.kingSteps(K) & ~(f.fileMask(R) | f.fileMask(K) | f.kingSteps(k) | bit(p))))
        return false;
    if (p == B5 || p == G5) {
        if (meets(f.kingSteps(p) & f.kingSteps(K) & f.rookLines(p), CENTRE16) && in(r, CORNERS) && d(p, r) <= 3 &&
            fk != fp && rankOf(R) == 7)
            return false;
        if (next(K, p) && line(K, p) && in(K, CENTRE16) && in(r, EDGE) && fk != fp &&
            meets(f.kingSteps(p) & f.rookLines(p) & f.rookLines(r), EDGE))
            return false;
    }
    if (rp == 6 && K == p - 8 && rankOf(R) == 6 && in(r, pawnAttacks) && fk != fp) return false;

    // Rules 34 to 42: the defending king in front of the pawn.
    if (rp <= 6 && rK <= 5 && d(k, q8) <= 1 && meets(RANK_BB[6] & f.rookLines(r), ~attacked)) return true;
    if (rp <= 4 && rK <= 4 && d(k, q7) <= 1 && meets(RANK_BB[5] & f.rookLines(r), ~attacked)) return true;
    if (rp <= 5 && rK <= 4 && in(k, front(p)) && !in(r, pawnAttacks) &&
        meets((bit(k) | f.kingSteps(k)) & f.fileMask(p), ~attacked))
        return true;
    if (rK <= 2 && rp <= 4 && d(k, p) < d(K, p) && fp != fileOf(R) &&
        !meets(pawnAttacks & f.beyond(k, r), f.rookLines(R)) && !in(r, pawnAttacks) &&
        !(in(K, CORNERS) && diagonal(K, R) && d(R, K) <= 3 && d(p, K) <= 3))
        return true;
    if (rK <= 4 && rp <= 4 && d(k, p) < d(K, p) - 1) {
        const bool edgeKingAtRank4 = in(k, EDGE & ~CORNERS_2X2) && rp == 4;
        const bool rookGuardsEdgePawn = next(p, R) && line(p, R) && in(p, sameColorAs(k)) &&
                                        in(p, EDGE & CENTER_CROSS) && next(k, r) && in(k, CENTER_CROSS & RING2);
        const bool kingPinnedByRooks = diagonal(K, r) && line(K, R) && in(K, sameColorAs(p)) &&
                                       in(K, CENTER_CROSS & RING2) && (p == B3 || p == G3) && knight(p, R);
        const bool kingsOnFirstRank = line(k, K) && in(k, CORNERS_2X2) && rankOf(k) == 1 && next(r, k) &&
                                      in(r, CORNERS_2X2) && rankOf(r) == 2;
        if (!edgeKingAtRank4 && !rookGuardsEdgePawn && !kingPinnedByRooks && !kingsOnFirstRank) return true;
    }
    if (rp == 6 && rK <= 5 && d(k, q8) <= 1) return true;
    if (rp == 5 && rK <= 4 && d(k, q7) <= 1) return true;
    if (rp == 6 && rK == 6 && rr <= 2 && d(k, q8) <= 1) return true;
    if (rp == 5 && rK == 5 && rr == 1 && d(k, q7) <= 1) return true;
    return false;
}

// Rules 44 to 53: the attacker to move.
bool RookPawn::secondListAttackerToMove() const {
    const int rK = rankOf(K), rp = rankOf(p), rr = rankOf(r);

    if (meets((pawnAttacks | f.kingSteps(K)) & f.rookLines(k) & f.rookLines(r), f.rookLines(R))) return false;
    if (meets(f.beyond(r, k) & f.rookLines(r) & f.rookLines(R), ~f.kingSteps(k))) return false;
    if (in(k, EDGE) && in(K, EDGE) && line(K, k) &&
        meets(f.kingSteps(K) & f.rookLines(K) & f.rookLines(k), f.rookLines(R)))
        return false;
    if (in(k, EDGE) && meets(f.kingSteps(k) & f.rookLines(r), RING2) &&
        meets(f.kingSteps(K) & f.rookLines(r), f.rookLines(R)))
        return false;
    // Rule 48: the defending rook on the pawn's file with the attacking king
    // up the board within two files of the pawn.
    if (fileOf(r) == fileOf(p) && std::abs(fileOf(K) - fileOf(p)) <= 2 && rK >= 4) return false;
    if (rp == 5 && knight(k, p) && (k == D7 || k == E7) && next(K, p + 8)) return false;

    if ((rp <= 5 && rK <= 5 && d(k, q8) <= 1 && rr == 6) || (rp <= 4 && rK <= 4 && d(k, q7) <= 1 && rr == 5) ||
        (rp == 6 && rK <= 5 && f.inCheck && rr <= 2 && d(k, q8) <= 1))
        return true;
    if (rp == 5 && rK <= 4 && f.inCheck && rr == 1 && d(k, q7) <= 1) return true;
    return rp <= 5 && in(k, front(p));
}

}  // namespace

bool isDrawKRPKR(const Evaluator& e) {
    const RookPawn t(e);
    const RookPawn::Verdict first = t.attackerToMove ? t.firstListAttackerToMove() : t.firstListDefenderToMove();
    if (first != RookPawn::GO_ON) return first == RookPawn::DRAW;
    if (t.drawingSetupInTheCorner()) return true;
    if (!isDrawKRKR(e)) return false;
    return t.attackerToMove ? t.secondListAttackerToMove() : t.secondListDefenderToMove();
}
