// Two knights cannot force mate, and they gain little against a lone
// knight or bishop: these endings are drawn except where a mate or a
// decisive fork is close.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// Real colours: the side with the two knights is the strong side (K, and
// N1 and N2 on the lower and the higher square), k the weak king and m the
// weak side's knight or bishop when it has one. NA holds the squares the
// two knights attack.
struct KnnRules : Frame {
    KnnRules(const Evaluator& e, int strong)
        : Frame(e),
          strong(strong),
          K(king(strong)),
          k(king(1 - strong)),
          N1(man(strong, KNIGHT)),
          N2(lastMan(strong, KNIGHT)),
          NA(knightJumps(N1) | knightJumps(N2)),
          strongToMove(side == strong) {}
    const int strong, K, k, N1, N2;
    const u64 NA;
    const bool strongToMove;

    bool isDrawAlone() const;
    bool isDrawAgainstMinor() const;
    // A strong knight on the edge next to the strong king.
    bool knightBesideKingOnEdge() const { return meets(men(strong, KNIGHT), kingSteps(K) & EDGE); }
};

bool KnnRules::isDrawAlone() const {
    // Step 1. A weak king on the edge near the strong king, with a knight
    // one move from a checking square.
    if (in(k, EDGE & zone2(K)) && meets(knightJumps(k), NA)) return false;
    // Steps 2 and 3. Out of check a draw; in check, while the king has a flight.
    return !inCheck || outside(kingSteps(k), kingSteps(K) | NA) != 0;
}

bool KnnRules::isDrawAgainstMinor() const {
    const bool knight = men(1 - strong, KNIGHT) != 0;
    const int m = knight ? man(1 - strong, KNIGHT) : man(1 - strong, BISHOP);

    // Rule 1. Both kings off the edge.
    if (in(K, INNER) && in(k, outside(INNER, CORNER_INNER))) return true;

    // Rule 2. Mating nets and a lost weak piece.
    if (in(K, CORNERS) && knightBesideKingOnEdge() && in(k, zone2(K))) {
        if (inCheck) return false;
        if (knight ? meets(knightJumps(m), knightJumps(K)) : meets(diagonals(m), diagonals(K))) return false;
    }
    if (knight) {
        if (in(k, EDGE) && in(m, diagonalNeighbours(k)) && distance(K, k) < 4 && distance(k, N1) < 5 &&
            distance(k, N2) < 5)
            return false;
        if (in(k, outside(CORNERS_2X2 | EDGE, CENTER_CROSS)) && in(m, CORNERS) && !nextTo(m, k) &&
            distance(K, k) < 4 && distance(k, N1) < 6 && distance(k, N2) < 6)
            return false;
    } else if (in(k, CORNERS) && in(m, kingSteps(k) & LONG_DIAGONALS) && distance(k, N1) < 5 &&
               distance(k, N2) < 5) {
        return false;
    }

    const u64 stepsK = kingSteps(K), stepsk = kingSteps(k);
    if (strongToMove) {
        // Rule 3. The strong side to move: the weak king's flights.
        if (in(k, EDGE) && count(outside(stepsk, stepsK | bit(m) | NA)) < 2) return false;
        if (in(k, CORNERS)) {
            if (!outside(outside(stepsk, stepsK), NA)) return false;
            if (distance(K, k) < 5 && meets(zone2(k), NA)) return false;
        }
        if (in(k, CORNER_SIDE) && meets(zone2(k) & INNER, bit(K) | stepsK)) {
            if (meets(zone2(k), NA)) return false;
            if (in(m, CORNERS)) return false;
        }
        if (!knight || !inCheck) return true;
        // The strong king in check from the knight needs a free step.
        return outside(stepsK, stepsk | knightJumps(m) | men(strong, KNIGHT)) != 0;
    }

    // Rule 4. The weak side to move.
    if (inCheck && !outside(stepsk, stepsK | bit(m) | NA)) return false;
    if (knight && in(K, EDGE & zone2(k)) && !outside(men(strong, KNIGHT), stepsK & rookLines(K)) &&
        meets(knightJumps(m), knightJumps(K)))
        return false;
    if (!knight && in(k, CORNER_EDGE) && in(m, stepsk & INNER) && distance(K, k) < 3) return false;
    if (in(k, CORNERS) && meets(stepsk, stepsK)) return false;
    if (in(k, CORNER_EDGE) && inCheck && distance(K, k) < 5 && !in(m, CENTRE16) &&
        meets(men(strong, KNIGHT), CENTRE16))
        return false;
    if (!in(k, CORNER_SIDE)) return true;
    if (!meets(rookLines(k) & zone2(k) & INNER, bit(K) | stepsK)) return true;
    return !meets(stepsk, NA);
}

int knightOwner(const Evaluator& e) { return e.board->pieceCount[W_KNIGHT] == 2 ? WHITE : BLACK; }

}  // namespace

bool isDrawKNNK(const Evaluator& e) { return KnnRules(e, knightOwner(e)).isDrawAlone(); }

bool isDrawKNNKMinor(const Evaluator& e) { return KnnRules(e, knightOwner(e)).isDrawAgainstMinor(); }
