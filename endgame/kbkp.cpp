// Bishop against pawn: drawn when the pawn alone would not win, or when the
// bishop holds, or can reach at once, a square of the pawn's path. A few
// corner patterns in which the bishop side is mated or loses the bishop are
// excluded first.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// The pawn side plays White: K its king, P the pawn; k and B the bishop
// side's king and bishop.
struct KbkpRules : Frame {
    KbkpRules(const Evaluator& e, int pawnSide)
        : Frame(e, pawnSide),
          K(king(WHITE)),
          P(man(WHITE, PAWN)),
          k(king(BLACK)),
          B(man(BLACK, BISHOP)),
          BA(bishopAttacks(B)) {}
    const int K, P, k, B;
    const u64 BA;

    bool isDraw() const;
    bool patternsWithPawnSideToMove() const;
    bool patternsWithBishopSideToMove() const;
    bool stopTest() const;

    // The king-and-pawn table with the bishop taken off.
    int probePawn(int pawnSquare, int toMove) const { return probe(W_PAWN, pawnSquare, K, k, toMove); }
    // A bishop move from t to a path square s that the bishop side's own
    // king does not block.
    bool reachable(int t, int s) const { return in(t, diagonals(s)) && !in(t, beyond(s, k)) && t != k; }
};

bool KbkpRules::isDraw() const {
    const bool pawnSideToMove = side == WHITE;

    // Step 1. The bishop takes the pawn.
    if (!pawnSideToMove && in(P, BA)) return true;

    // Step 2. The pawn takes the bishop and wins.
    if (pawnSideToMove && in(B, pawnAttacks(WHITE, P)) && probePawn(B, BLACK) != 0) return false;

    // Step 3. The pawn side's king in a corner with its pawn beside it on
    // the edge and the other king near.
    if (in(K, CORNERS) && in(P, kingSteps(K) & EDGE) && in(k, zone2(K))) {
        if (pawnSideToMove && inCheck) return false;
        if (!pawnSideToMove && in(B, sameColorAs(K))) return false;
    }

    // Step 4. The bishop side's king in the corner behind its own bishop.
    if (pawnSideToMove && in(k, squareSet({A8, H8})) && in(B, squareSet({A7, H7}) & kingSteps(k)) &&
        in(P, squareSet({B6, G6}) & zone2(k)))
        return false;

    // Step 5. The bishop beside its king in the corner, the pawn near.
    if (in(k, CORNERS) && rankOf(B) == 8 && nextTo(B, k) && in(P, zone2(k) & RING2)) return false;

    // Step 6. The pawn alone does not win.
    if (probePawn(P, side) == 0) {
        if (!pawnSideToMove) {
            // The bishop side's king has a free step: not next to the other
            // king, not attacked by the pawn, not its own bishop's square.
            const u64 free = outside(kingSteps(k), kingSteps(K) | pawnAttacks(WHITE, P) | bit(B));
            if (free) return true;
        } else if (!(in(k, squareSet({A8, H8})) && in(P, squareSet({B6, G6}) & zone2(k)) && in(B, EDGE) &&
                     in(K, zone2(P)))) {
            return true;
        }
    }

    // Step 7.
    if (pawnSideToMove ? patternsWithPawnSideToMove() : patternsWithBishopSideToMove()) return false;

    // Step 8.
    return stopTest();
}

// Step 7 with the bishop side to move: true for a lost pattern.
bool KbkpRules::patternsWithBishopSideToMove() const {
    if (rankOf(P) >= 6 && rankOf(K) >= 7 && nextTo(K, P) && in(k, pawnAttacks(WHITE, P))) return true;
    if (in(P, squareSet({A6, H6})) && knightJumpFrom(P, B) && in(K, pawnAttacks(WHITE, P))) return true;
    return in(K, squareSet({A8, H8})) && in(P, kingSteps(K) & CORNER_INNER) &&
           in(B, squareSet({A7, H7}) & kingSteps(K));
}

// Step 7 with the pawn side to move: true for a lost pattern.
bool KbkpRules::patternsWithPawnSideToMove() const {
    if (nextTo(B, K) && !nextTo(B, k)) return true;
    return rankOf(P) >= 5 && rankOf(K) >= 7 && in(k, knightJumps(P) & passedSpan(WHITE, P)) && nextTo(P + 8, K);
}

// Step 8. The bishop holds a square of the pawn's path on its own colour,
// or reaches one in a move that the pawn side's king cannot answer.
bool KbkpRules::stopTest() const {
    u64 D = ray(DIR_N, P) & sameColorAs(B);
    if (side == BLACK) {
        if (meets(BA, D)) return true;
        for (u64 path = D; path;) {
            const int s = popLsb(path);
            for (u64 targets = BA; targets;) {
                const int t = popLsb(targets);
                if (reachable(t, s) && (!nextTo(t, K) || nextTo(t, k)) && !in(t, zone2(K) & CORNER_EDGE))
                    return true;
            }
        }
        return false;
    }
    D &= ~bit(P + 8);
    if (meets(BA, D)) return true;
    if (!D) return false;
    for (u64 path = D; path;) {
        const int s = popLsb(path);
        for (u64 targets = BA; targets;) {
            const int t = popLsb(targets);
            if (reachable(t, s) && (!in(t, zone2(K)) || nextTo(t, k))) return true;
        }
    }
    return false;
}

}  // namespace

bool isDrawKBKP(const Evaluator& e) {
    return KbkpRules(e, e.board->pieceBB[W_PAWN] ? WHITE : BLACK).isDraw();
}
