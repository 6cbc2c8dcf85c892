// Two bishops against bishop: drawn when the weak bishop is safe and the
// weak king is not caught in a corner net. The rules warn against the loss
// of the weak bishop (attack, skewer, no free square) and against mating
// patterns near the edge.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// Real colours: K, B1 and B2 the strong king and bishops (the lower square
// first), k and b the weak king and bishop. BA and bA are the squares the
// strong and the weak bishops attack, SB the strong bishops' squares, and D
// says that the weak bishop stands next to its king.
struct KbbkbRules : Frame {
    KbbkbRules(const Evaluator& e, int strong)
        : Frame(e),
          K(king(strong)),
          B1(man(strong, BISHOP)),
          B2(lastMan(strong, BISHOP)),
          k(king(1 - strong)),
          b(man(1 - strong, BISHOP)),
          BA(bishopAttacks(B1) | bishopAttacks(B2)),
          bA(bishopAttacks(b)),
          SB(bit(B1) | bit(B2)),
          D(nextTo(b, k)),
          strongToMove(side == strong) {}
    const int K, B1, B2, k, b;
    const u64 BA, bA, SB;
    const bool D, strongToMove;

    bool isDraw() const;
    bool strongSideWarnings() const;
    bool weakSideWarnings() const;
    // A strong bishop stands in the set.
    bool bishopIn(u64 set) const { return meets(SB, set); }
    bool weakBishopAttacked() const { return nextTo(b, K) || in(b, BA); }
};

// Rule 6, the strong side to move: true when a warning fires.
bool KbbkbRules::strongSideWarnings() const {
    const u64 stepsK = kingSteps(K), stepsk = kingSteps(k);
    if (D) {
        if (nextTo(b, K) && in(b, BA)) return true;
        if (weakBishopAttacked() && colorOf(k) != colorOf(b) &&
            !outside(stepsk & kingSteps(b), sameColorAs(k) | stepsK | bit(b) | BA))
            return true;
        if (in(b, EDGE & zone2(K))) return true;
        if (count((kingSteps(b) | bit(b)) & (stepsK | bit(K)) & (stepsk | bit(k))) >= 2) return true;
    } else {
        if (weakBishopAttacked()) return true;
        if (in(K, CENTER_CROSS & INNER) && in(k, outside(EDGE, CORNERS_2X2)) && distance(K, k) < 4 &&
            distance(k, b) < 4)
            return true;
        if (in(k, EDGE & CENTER_CROSS) && in(K, outside(diagonals(k) & zone2(k), CENTRE16)) && !bishopIn(INNER) &&
            distance(B1, B2) == 7 && bishopIn(stepsK) && onLineOf(B2, B1) && in(b, outside(EDGE, CORNERS_2X2)) &&
            distance(k, b) == 2)
            return true;
    }
    if (in(k, EDGE) && count(outside(stepsk, stepsK | bit(b) | BA)) < 3) return true;
    if (inCheck && !outside(stepsK, stepsk | bA | SB)) return true;
    if (in(k, CORNERS_2X2) && outside(zone2(k) & stepsK, bA)) return true;
    if (meets(kingSteps(b), stepsK) && bishopIn(beyond(k, K) & diagonals(k))) return true;
    return in(k, outside(EDGE, CORNERS_2X2)) && meets(zone2(k) & rookLines(k), stepsK) && in(K, CENTER_CROSS) &&
           bishopIn(rookLines(k) & stepsk & INNER);
}

// Rule 8, the weak side to move: true when a warning fires.
bool KbbkbRules::weakSideWarnings() const {
    const u64 stepsK = kingSteps(K), stepsk = kingSteps(k);
    if (inCheck) {
        if (!D && bishopIn(beyond(b, k) & diagonals(k))) return true;
        if (weakBishopAttacked()) return true;
        if (in(k, EDGE) && count(outside(stepsk, stepsK | bit(b) | BA)) < 2) return true;
        if (in(K, CENTER_CROSS & EDGE) && meets(zone2(K), CORNER_INNER) &&
            outside(stepsk & EDGE, stepsK | CORNERS_2X2))
            return true;
    }
    if (in(K, EDGE) && bishopIn(stepsK) && in(K, zone2(k)) && colorOf(b) == colorOf(K)) return true;
    if (in(K, CORNERS) && count(outside(stepsK, stepsk | SB)) < 2 && colorOf(b) == colorOf(K)) return true;
    if (in(b, CORNER_EDGE & stepsK) && count(outside(bA, bit(k) | stepsK | BA)) < 2) return true;
    if (nextTo(b, K) &&
        !outside(bA, bishopAttacks(k) | (beyond(k, b) & diagonals(b)) | bit(k) | stepsK | BA))
        return true;
    if (in(k, outside(EDGE, CORNERS_2X2)) && in(b, CORNERS_2X2 | EDGE) && knightJumpFrom(K, k) &&
        bishopIn(zone2(k)))
        return true;
    if (in(K, CENTER_CROSS & RING2) && in(k, CORNER_INNER & zone2(K)) &&
        in(b, outside(stepsk & EDGE, CENTER_CROSS | CORNERS_2X2)))
        return true;
    return in(k, outside(EDGE, CORNERS_2X2)) && count(stepsK & stepsk) == 3 &&
           bishopIn(rookLines(k) & stepsk & INNER);
}

bool KbbkbRules::isDraw() const {
    // Rule 1. The weak side takes an unguarded bishop of a bishop pair, or
    // attacks one with its own bishop.
    if (!strongToMove && colorOf(B1) != colorOf(B2) && !in(K, CORNERS)) {
        if (outside(kingSteps(k) & SB, kingSteps(K))) return true;
        if (!inCheck && meets(bA, SB)) return true;
    }

    // Rules 2 to 5. Mating nets near the edge.
    if (in(k, CORNERS) && in(K, zone2(k))) return false;
    if (in(k, outside(EDGE, CORNERS_2X2)) && in(K, diagonals(k) & zone2(k)) &&
        in(b, outside(kingSteps(k) & EDGE, CORNERS_2X2)))
        return false;
    if (in(K, CENTRE16_CORNERS) && in(k, EDGE & zone2(K)) && !in(b, CENTRE16) && outside(SB, CENTRE16))
        return false;
    if (in(K, CENTER_CROSS & CENTRE16) && in(k, outside(EDGE & zone2(K), CORNERS_2X2)) && !in(b, CENTRE16) &&
        outside(SB, CENTRE16))
        return false;

    // Rule 6.
    if (strongToMove && strongSideWarnings()) return false;

    // Rule 7. The weak bishop attacked with the weak king on the edge.
    if (in(k, EDGE) && weakBishopAttacked()) return false;

    // Rule 8.
    if (!strongToMove && weakSideWarnings()) return false;

    // Rules 9 and 10. A skewer of king and bishop, a weak bishop with no
    // free square.
    if (bishopIn(beyond(b, k) & diagonals(k))) return false;
    if (!outside(bA, bit(k) | BA | kingSteps(K))) return false;

    // Rules 11 to 13.
    if (in(k, CORNERS) && in(b, LONG_DIAGONALS)) return true;
    if (in(k, CORNER_EDGE) && distance(k, K) == 2) return false;
    if (in(k, EDGE) || !meets(diagonals(k) & BA, beyond(b, k))) return true;

    // Rules 14 and 15.
    if (strongToMove) {
        if (!D || nextTo(b, K)) return false;
        return outside(kingSteps(k) & kingSteps(b), bit(b) | BA | kingSteps(K)) != 0;
    }
    return !in(b, CORNER_EDGE) || distance(K, b) > 2;
}

}  // namespace

bool isDrawKBBKB(const Evaluator& e) {
    return KbbkbRules(e, e.board->pieceCount[W_BISHOP] == 2 ? WHITE : BLACK).isDraw();
}
