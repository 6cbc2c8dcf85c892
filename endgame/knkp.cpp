// Knight against pawn.
//
// The knight side draws when its knight catches or stops the pawn, when the
// pawn side's king is too far to help, or when the ending without the knight
// is already drawn; a set of square patterns marks where the pawn side's king
// and pawn still win against a badly placed knight.
#include <cstdlib>

#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// Whether a square is one of two: the pattern squares come in pairs mirrored
// between the a and h files.
constexpr bool onEither(int s, int a, int b) { return s == a || s == b; }

// The pawn side plays White, so the pawn moves toward rank 8; pk and P are
// its king and pawn, nk and N the knight side's king and knight. Side 0 is
// the pawn side to move.
struct KnightAgainstPawn {
    explicit KnightAgainstPawn(const Evaluator& e) : f(e, e.board->pieceBB[W_PAWN] ? WHITE : BLACK) {
        pk = f.man(WHITE, KING);
        nk = f.man(BLACK, KING);
        P = f.man(WHITE, PAWN);
        N = f.man(BLACK, KNIGHT);
        promo = 56 + fileOf(P) - 1;
    }
    const Frame f;
    int pk, nk, P, N, promo;

    int d(int a, int b) const { return f.distance(a, b); }
    // The knight reaches in one move a square a knight's move from the
    // promotion square that the pawn side's king does not guard.
    bool knightReachesPromo() const { return meets(f.knightJumps(N) & f.knightJumps(promo), ~f.kingSteps(pk)); }
    bool knightAttacked() const { return f.nextTo(N, pk) || in(N, f.pawnAttacks(WHITE, P)); }
};

// Rule 3 is skipped where the pawn side's king or the knight's position
// makes the ending without the knight a poor guide.
bool tableTestApplies(const KnightAgainstPawn& p) {
    const Frame& f = p.f;
    const int pk = p.pk, nk = p.nk, P = p.P, N = p.N;
    if (in(N, f.pawnAttacks(WHITE, P))) return false;
    if (p.d(pk, nk) <= 2) return false;
    if (rankOf(N) >= 7 && std::abs(fileOf(N) - fileOf(P)) == 1) return false;
    if (f.side == 1 && in(pk, EDGE & CORNERS_2X2) && in(P, outside(EDGE, CORNERS_2X2)) && p.d(P, pk) <= 3 &&
        p.d(pk, nk) == 3 && p.d(P, nk) == 3)
        return false;
    if (f.side == 0 && rankOf(pk) == 8 && p.d(pk, nk) == 3 && !(in(nk, CORNERS) && !f.knightJumpFrom(P, nk)))
        return false;
    return true;
}

// Rule 4 with the pawn side to move.
bool pawnSideToMove(const KnightAgainstPawn& p) {
    const Frame& f = p.f;
    const int pk = p.pk, nk = p.nk, P = p.P, N = p.N;
    const bool bOrGPawn = onEither(P, B4, G4);
    // a. A knight in the centre holds a pawn that has not passed its fourth rank.
    if (rankOf(P) <= 4 && !in(P, EDGE) && in(N, CENTRE16) && rankOf(N) != 3) {
        const bool exception =
            (onEither(pk, C5, F5) && bOrGPawn && onEither(N, C5, F5)) ||
            (onEither(pk, C6, F6) && bOrGPawn && onEither(N, C6, F6)) ||
            (onEither(pk, D6, E6) && bOrGPawn && onEither(N, C4, F4) && onEither(nk, D3, E3)) ||
            (onEither(pk, D7, E7) && bOrGPawn && onEither(N, C5, F5) && onEither(nk, B3, G3)) ||
            p.knightAttacked();
        if (!exception) return true;
    }
    // b.
    if (rankOf(P) > 5 || p.knightAttacked()) return false;
    // c.
    if (rankOf(pk) > 2) {
        if (fileOf(P) == 1 || fileOf(P) == 8) return false;
        if (rankOf(pk) >= 7 && in(N, CORNERS_2X2)) return false;
        if (rankOf(P) == 5 && p.d(P, pk) <= 2) return false;
    }
    // d.
    if (rankOf(pk) > 4 && rankOf(N) == 8 && !onEither(N, D8, E8)) return false;
    // e.
    if (onEither(pk, C8, F8) && onEither(P, B5, G5) && onEither(N, D4, E4) && f.knightJumpFrom(N, P)) return false;
    // f.
    if (in(nk, CORNERS) && onEither(P, B5, G5) && onEither(N, B4, G4)) return false;
    // g.
    return p.knightReachesPromo();
}

// Rule 5 with the knight side to move.
bool knightSideToMove(const KnightAgainstPawn& p) {
    const Frame& f = p.f;
    const int pk = p.pk, nk = p.nk, P = p.P, N = p.N;
    // a. A knight in the centre holds a pawn that has not passed its fifth rank.
    if (rankOf(P) <= 5 && !in(P, EDGE) && in(N, CENTRE16)) {
        const u64 ranks56 = RANK_BB[5] | RANK_BB[6];
        const bool exception =
            (onEither(P, B5, G5) && (fileOf(N) == 3 || fileOf(N) == 6) && p.d(pk, P) <= 2 &&
             in(pk, CENTRE16 & ranks56)) ||
            ((onEither(P, B5, G5) || onEither(P, C5, F5)) && f.nextTo(pk, P) && rankOf(pk) == 5 &&
             rankOf(N) == 3 && f.onDiagonalOf(N, pk) && rankOf(nk) == 4 && f.knightJumpFrom(nk, N)) ||
            (onEither(P, B5, G5) && onEither(nk, B3, G3) && rankOf(pk) == 7 && f.onDiagonalOf(pk, P) &&
             rankOf(N) == 5 && f.onDiagonalOf(N, pk));
        if (!exception) return true;
    }
    // b. A fork of king and pawn.
    if (!in(nk, f.pawnAttacks(WHITE, P))) {
        const bool cornered = onEither(pk, A8, H8) && onEither(P, A6, H6) && p.d(P, pk) <= 2 &&
                              meets(f.knightJumps(N), f.knightJumps(pk)) && p.d(pk, nk) <= 3;
        if (!cornered && meets(f.knightJumps(N) & f.knightJumps(P) & f.knightJumps(pk), ~bit(nk))) return true;
    }
    // c.
    if (rankOf(P) > 6) return false;
    // d.
    if (rankOf(pk) == 6 && onEither(P, B5, G5) && onEither(N, B8, G8) && !in(nk, CENTRE16)) return false;
    // e.
    if (rankOf(pk) > 2) {
        if (fileOf(P) == 1 || fileOf(P) == 8) return false;
        if (rankOf(pk) >= 7 && in(N, CORNERS_2X2)) return false;
    }
    // f.
    if (p.d(pk, P) <= 2 && (rankOf(P) == 5 || rankOf(P) == 6)) return false;
    // g.
    return p.knightReachesPromo();
}

}  // namespace

bool isDrawKNKP(const Evaluator& e) {
    const KnightAgainstPawn p(e);
    const Frame& f = p.f;
    const int pk = p.pk, nk = p.nk, P = p.P, N = p.N;

    // Rule 1. The knight to move attacks the pawn.
    if (f.side == 1 && f.knightJumpFrom(N, P)) {
        if (!in(pk, CORNERS_2X2)) return true;
        if (!(in(P, EDGE) && p.d(P, pk) <= 2)) return true;
        if (p.d(pk, nk) > 3) return true;
    }
    // Rule 2. The pawn side to move is forked.
    if (f.side == 0 && f.knightJumpFrom(N, pk) && f.knightJumpFrom(N, P)) {
        if (!in(pk, CORNERS)) return true;
        if (!(in(nk, EDGE) && p.d(nk, pk) <= 2)) return true;
        if (!(in(P, EDGE) && p.d(P, pk) <= 2)) return true;
    }
    // Rule 3. The ending without the knight.
    if (tableTestApplies(p) && f.probe(W_PAWN, P, pk, nk, f.side) == 0) return true;

    return f.side == 0 ? pawnSideToMove(p) : knightSideToMove(p);
}
