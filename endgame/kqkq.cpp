// A queen on each side: drawn unless a tactic decides at once (a queen
// capture, a skewer or pin along a line, a fork, or a mating net near the
// edge). The rules are warnings on empty-board lines; any warning answers no
// claim, and a position that passes them, or an early pattern of safety, is
// a draw.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// No frame: M and QM are the king and queen of the side to move, O and QO
// those of the other side.
struct KqkqRules : Frame {
    explicit KqkqRules(const Evaluator& e)
        : Frame(e),
          M(king(side)),
          QM(man(side, QUEEN)),
          O(king(1 - side)),
          QO(man(1 - side, QUEEN)),
          A(outside(queenLines(O) & queenLines(QM), queenLines(QO) | kingSteps(O)) != 0),
          C(outside(queenLines(M) & queenLines(QO), queenLines(QM) | kingSteps(M)) != 0) {}
    const int M, QM, O, QO;
    // A: the side to move has a queen check that the other queen does not
    // cover on an empty board; C: the same for the other side.
    const bool A, C;

    bool isDraw() const;
    bool safeAtOnce() const;
    // Every square of `set` lies in `cover`.
    static bool within(u64 set, u64 cover) { return !outside(set, cover); }
};

// Rule 3: with the other king free to step off its lines, a position
// without edge danger is safe at once; the exceptions go on with rule 4.
bool KqkqRules::safeAtOnce() const {
    if (!outside(kingSteps(O), rookLines(O) | rookLines(QO))) return false;
    if (inCheck && within(kingSteps(M), rookLines(QM) | rookLines(M))) return false;
    if (in(O, CORNER_EDGE) && distance(M, O) < 4) return false;
    if (in(O, EDGE & zone2(QO) & rookLines(QO)) && distance(M, O) < 4) return false;
    if (meets(beyond(QO, O) & EDGE, zone2(M))) return false;
    if (inCheck && meets(beyond(QM, M) & EDGE, zone2(O))) return false;
    if (in(QM, CORNERS) && in(M, EDGE & rookLines(QM) & zone3(O) & zone3(QM) & queenLines(QO))) return false;
    return !in(QM, beyond(QO, M)) && !meets(queenLines(QM), beyond(QO, O)) && distance(M, O) >= 3;
}

bool KqkqRules::isDraw() const {
    const u64 stepsM = kingSteps(M), stepsO = kingSteps(O);
    const u64 innerStepsO = stepsO & INNER;

    // Rules 1 and 2. A queen is lost at once.
    if (!nextTo(QO, O) && in(QO, queenLines(QM))) return false;
    if (nextTo(QO, M)) return false;

    if (safeAtOnce()) return true;

    // Rules 4 to 27: the warnings.
    if (!outside(innerStepsO, stepsM)) return false;
    if (in(O, EDGE) && within(innerStepsO, knightJumps(M) | stepsM) &&
        outside(zone2(O) & rookLines(O) & queenLines(QM) & EDGE, stepsO))
        return false;
    if (inCheck && !outside(stepsM & INNER, stepsO)) return false;
    if (inCheck && in(QM, CORNERS & stepsM) && in(O, zone3(M))) return false;
    if (in(M, EDGE) && meets(stepsM & queenLines(QO), stepsO)) return false;
    if (!A && !outside(stepsM & INNER, stepsO) &&
        outside(EDGE & rookLines(M) & queenLines(QO), queenLines(QM) | stepsM))
        return false;
    if (inCheck && in(QM, CORNERS) && in(O, zone3(M)) && in(QO, zone2(M))) return false;
    if (inCheck && in(QM, CORNERS) && in(O, rookLines(M) & zone2(M)) && in(M, rookLines(QO))) return false;
    if (in(O, EDGE) && meets(stepsM & queenLines(QM), stepsO)) return false;
    if (in(QM, beyond(QO, O)) || meets(queenLines(QM), beyond(QO, O))) return false;
    if (in(QM, beyond(QO, M))) return false;
    if (inCheck && in(M, zone2(O)) &&
        (in(M, EDGE) || in(M, knightJumps(O) & outside(CENTER_CROSS, CENTRE16))) &&
        meets(stepsM, queenLines(QM)))
        return false;
    if (inCheck && !in(QM, zone3(M)) && within(stepsM, queenLines(QM) | queenLines(QO) | stepsO)) return false;
    if (in(O, EDGE & zone2(M)) && meets(queenLines(QO), stepsO)) return false;
    if (!inCheck && A && in(O, outside(EDGE, zone3(QO))) && meets(rookLines(QO), innerStepsO)) return false;
    if (in(O, EDGE & beyond(QM, M) & rookLines(QM))) return false;
    if (in(O, EDGE & zone3(M)) && within(innerStepsO, zone2(M) | queenLines(QM)) &&
        meets(zone2(O), queenLines(QM)))
        return false;
    if (in(QO, CORNERS & outside(rookLines(O), zone3(O))) &&
        meets(zone2(O) & rookLines(O) & queenLines(QM), CENTRE16))
        return false;
    if (A && in(QO, CORNERS & zone3(M) & zone3(O)) && in(O, knightJumps(M) & CENTER_CROSS & RING2)) return false;
    if (!C && meets(zone2(O) & rookLines(O), stepsM) && within(stepsO, zone2(M) | queenLines(QM))) return false;
    if (in(O, zone2(M) & rookLines(M)) && A && within(stepsO, rookLines(O) | rookLines(QO) | stepsM)) return false;
    if (in(O, outside(zone2(M) & rookLines(M) & rookLines(QO) & CENTER_CROSS & RING2, zone3(QO))) &&
        meets(diagonals(O) & zone3(M) & zone3(O), queenLines(QM)))
        return false;
    if (A && in(M, outside(knightJumps(O) & CENTER_CROSS, zone3(QO))) &&
        meets(outside(stepsO, stepsM), rookLines(QO)))
        return false;
    if (!inCheck && in(O, knightJumps(M) & RING2) && in(QO, knightJumps(O) & CORNERS)) return false;

    // Rules 28 and 29. Away from the second ring, or on its corner squares,
    // the side to move is safe; on the rest of it one knight pattern remains.
    if (!in(M, RING2) || in(M, CORNER_INNER)) return true;
    return !(in(O, knightJumps(QM) & zone2(M) & RING2) && in(QO, knightJumps(QM) & rookLines(O)));
}

}  // namespace

bool isDrawKQKQ(const Evaluator& e) { return KqkqRules(e).isDraw(); }
