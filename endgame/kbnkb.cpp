// Bishop and knight against bishop: drawn unless the weak king is caught
// near a corner, a piece is lost to a fork or skewer, or the weak side is
// stalemated into a loss. Only quiet positions are judged. With the strong
// side to move a position that passes every warning is a draw; with the weak
// side to move only the listed safe patterns are.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// Real colours: K, B, N the strong king, bishop and knight; k and b the weak
// king and bishop. BA and bA are the squares the two bishops attack, SA
// what the strong pieces attack. F: the knight is one move from attacking
// the weak bishop; G: one move from giving check.
struct KbnkbRules : Frame {
    KbnkbRules(const Evaluator& e, int strong)
        : Frame(e),
          K(king(strong)),
          B(man(strong, BISHOP)),
          N(man(strong, KNIGHT)),
          k(king(1 - strong)),
          b(man(1 - strong, BISHOP)),
          BA(bishopAttacks(B)),
          bA(bishopAttacks(b)),
          SA(knightJumps(N) | BA),
          F(meets(knightJumps(b), knightJumps(N))),
          G(meets(knightJumps(k), knightJumps(N))),
          same(colorOf(B) == colorOf(b)),
          E2(in(k, EDGE & zone2(K))),
          strongToMove(side == strong) {}
    const int K, B, N, k, b;
    const u64 BA, bA, SA;
    const bool F, G, same, E2, strongToMove;

    bool isDraw() const;
    bool strongSideWarnings() const;
    bool sameColouredWarnings() const;
    bool oppositeColouredWarnings() const;
    bool weakSideToMove() const;
    // A corner of the colour of square s.
    u64 cornersOfColor(int s) const { return CORNERS & sameColorAs(s); }
    // The squares the weak bishop may go to that are neither attacked nor
    // behind its king, nor next to the strong king.
    u64 freeBishopSquares() const { return outside(bA, beyond(k, b) | kingSteps(K) | SA | bit(k)); }
};

// Rules 4 to 11, the strong side to move: true when a warning fires.
bool KbnkbRules::strongSideWarnings() const {
    // Rules 4 to 8. Forks, skewers and a weak bishop short of squares.
    if (meets(knightJumps(b) & knightJumps(N), knightJumps(k))) return true;
    if (in(B, beyond(k, N) & diagonals(k))) {
        if (F) return true;
        if (in(b, zone2(K)) && colorOf(b) == colorOf(N) && colorOf(N) == colorOf(k) &&
            count(outside(bA, zone2(K) | bit(k) | SA)) < 5)
            return true;
    }
    if (in(b, beyond(B, N) & diagonals(B)) && !nextTo(b, k) && G) return true;
    if (in(k, beyond(B, K) & diagonals(B)) && in(b, zone2(K))) return true;
    if (count(outside(bA, bit(k) | SA | zone2(K) | CORNERS)) < 2 &&
        (outside(kingSteps(b) & kingSteps(K), bA) || F))
        return true;

    // Rule 9. The weak king on the edge near the strong king.
    if (in(k, EDGE) && in(K, zone2(k))) {
        if (colorOf(k) == colorOf(B) && F) return true;
        if (colorOf(k) == colorOf(N) && colorOf(b) != colorOf(N) && G) return true;
        if (colorOf(B) == colorOf(k) &&
            outside((knightJumps(N) | bit(N)) & rookLines(k) & sameColorAs(k) & zone2(k) & kingSteps(K),
                    kingSteps(k)))
            return true;
        if (in(N, kingSteps(K) & zone2(k) & INNER) && meets(diagonals(k), BA)) return true;
    }

    // Rules 10 and 11.
    return same ? sameColouredWarnings() : oppositeColouredWarnings();
}

bool KbnkbRules::sameColouredWarnings() const {
    const u64 stepsk = kingSteps(k);
    if (meets(beyond(b, k), BA)) return true;
    if (in(k, EDGE)) {
        const u64 lineNear = rookLines(k) & zone2(k) & INNER;
        if (in(k, CORNERS_2X2) && in(K, outside(zone2(k), diagonals(k)))) return true;
        if (distance(K, k) < 4 && in(N, lineNear) && F) return true;
        if (meets(kingSteps(K), lineNear) && meets((bit(B) | BA) & rookLines(k) & stepsk, INNER)) return true;
        if (in(B, stepsk & knightJumps(N) & INNER) && in(b, rookLines(k) & INNER)) return true;
        if (in(B, beyond(k, N)) && in(b, zone2(K) & RING2)) return true;
    }
    if (in(b, outside(zone2(K), CENTRE16)) && colorOf(N) == colorOf(b) && (G || F)) return true;
    // The weak king on or next to a corner of the bishops' colour.
    const u64 corner = cornersOfColor(B);
    if (meets(corner, bit(k) | stepsk)) {
        if (in(k, CORNERS) && in(N, zone2(k) & LONG_DIAGONALS) && F) return true;
        if (in(B, zone2(k))) return true;
        if (distance(k, K) < 4 && meets(stepsk, SA)) return true;
    }
    return false;
}

bool KbnkbRules::oppositeColouredWarnings() const {
    const u64 stepsK = kingSteps(K), stepsk = kingSteps(k);
    if (in(k, CORNERS_2X2 | EDGE)) {
        if (in(k, cornersOfColor(B)) && (distance(N, k) < 5 || in(B, LONG_DIAGONALS))) return true;
        if (meets(zone2(k), cornersOfColor(B)) && !outside(stepsk, SA | zone2(K) | CORNERS_2X2 | bit(b)))
            return true;
        if (in(b, EDGE) && distance(b, k) == 4 && F && in(k, zone2(K) & CORNERS_2X2)) return true;
        if (in(K, knightJumps(k) & CENTRE16) && in(b, orthogonalNeighbours(k)) && in(N, diagonalNeighbours(K)))
            return true;
    }
    if (in(k, EDGE) && in(K, zone2(k))) {
        const u64 H = outside(stepsk, stepsK | bit(b));
        if (colorOf(k) == colorOf(B) && in(k, beyond(B, N) & diagonals(B)) && colorOf(N) != colorOf(b)) return true;
        if (meets(rookLines(k) & sameColorAs(B) & stepsK & stepsk, INNER) && G) return true;
        if (!outside(H, BA) && G) return true;
        if (count(outside(H, SA | CORNERS)) < 2) return true;
    }
    if (in(b, CORNERS) && in(k, beyond(B, N) & diagonals(B)) && distance(b, k) < 5) return true;
    if (in(b, EDGE & zone2(K)) && in(k, diagonals(b) & zone2(b)) && G) return true;
    if (in(k, EDGE) && in(b, EDGE)) {
        if (in(k, beyond(B, N)) || in(k, beyond(B, K))) return true;
        if (meets(kingSteps(b) & stepsK & rookLines(b), INNER) && meets(diagonals(k), BA)) return true;
        if (in(B, stepsk & INNER & knightJumps(N)) && in(K, rookLines(k) & CENTER_CROSS & INNER)) return true;
    }
    return false;
}

// Rules 13 to 19, the weak side to move.
bool KbnkbRules::weakSideToMove() const {
    const u64 stepsK = kingSteps(K), stepsk = kingSteps(k);
    const u64 freeSquares = freeBishopSquares();

    // Rules 13 to 17: warnings.
    if (in(k, beyond(B, N) & diagonals(B)) && nextTo(b, K)) return false;
    if (in(K, cornersOfColor(b)) && meets(bit(B) | bit(N), stepsK & EDGE) && in(k, zone2(K))) return false;
    if (count(freeSquares) < 2) return false;
    if (in(K, CORNERS)) {
        if (in(b, stepsK & CORNERS_2X2) && onDiagonalOf(k, b) && distance(k, b) < 5) return false;
    } else if (in(K, EDGE)) {
        if (!in(b, CENTRE16) && meets(zone2(b) & zone2(k), bA) && nextTo(K, b)) return false;
    }
    if (in(k, CORNER_EDGE) && in(N, rookLines(k) & zone2(k) & stepsK)) return false;

    if (same) {
        // Rule 18.
        if (!freeSquares && in(k, CENTRE16)) return false;
        if (in(b, CORNER_EDGE) && meets(beyond(b, k) & diagonals(b), BA)) return false;
        if (in(k, cornersOfColor(B)) && in(B, beyond(k, N) & diagonals(k)) && F) return false;
        if (nextTo(b, K) || in(b, SA)) {
            if (!outside(bA, diagonals(k) | stepsK | SA | bit(k))) return false;
            if (count(freeSquares) < 5 && G) return false;
            if (in(k, CORNER_EDGE) && in(N, CENTER_CROSS) && in(B, CENTER_CROSS) &&
                in(K, rookLines(k) & CENTER_CROSS & INNER))
                return false;
        }
        if (count(outside(stepsk, stepsK | SA)) >= 2) {
            if (!in(b, rookLines(N) & zone2(N) & stepsK & EDGE)) return true;
            return !G;
        }
        return false;
    }

    // Rule 19.
    if (in(k, cornersOfColor(B))) {
        if (!outside(stepsk, SA)) return false;
        if (in(B, zone2(k)) || in(N, zone2(k))) return false;
    }
    if (!E2) return true;
    if (in(K, rookLines(k) & INNER) && G) return false;
    if (in(N, stepsK & zone2(k) & INNER) && meets(diagonals(k), BA)) return false;
    const u64 H = outside(stepsk, bit(b) | stepsK | SA);
    if (outside(H, CORNERS)) return meets(H, INNER) || !nextTo(b, K);
    return false;
}

bool KbnkbRules::isDraw() const {
    // Rules 1 to 3.
    if (!isQuietForDrawVerdict(eval)) return false;
    if (in(k, CORNERS) && distance(k, K) < 4) return false;
    if (E2 && same) return false;

    // Rule 12 closes the strong side's list: no warning is a draw.
    if (strongToMove) return !strongSideWarnings();
    return weakSideToMove();
}

}  // namespace

bool isDrawKBNKB(const Evaluator& e) {
    return KbnkbRules(e, e.board->pieceBB[W_KNIGHT] ? WHITE : BLACK).isDraw();
}
