// The draw recogniser of a rook on each side.
//
// The rook ending is drawn unless something happens at once, so the test is
// a list of quick warnings: a rook that can be taken, a discovered check or a
// skewer on a rank or file, a king driven to the edge with its own rook far
// away, and the kings close together near an edge. A position that raises
// none of them is a draw.
//
// The rules speak of the side to move (the mover: king K, rook R) and the
// other side (king k, rook r), never of colours, so the position is read on
// the real board. Rook and rook-and-minor endings call this test first, with
// their extra man counting only as a blocker of the rook lines.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

bool isDrawKRKR(const Evaluator& e) {
    const Frame f(e);
    const int us = f.side, them = 1 - us;
    const int K = f.king(us), R = f.man(us, ROOK);
    const int k = f.king(them), r = f.man(them, ROOK);
    const u64 ourRookAttacks = f.rookAttacks(R);
    const int dKk = f.distance(K, k);

    // A rook on the line just inside its king's edge, the king on the edge
    // but not in a corner.
    const auto besideEdge = [&](int king, int rook) {
        return in(king, EDGE_NO_CORNERS) && in(rook, lineInsideEdge(king));
    };

    // Rules 1, 2 and 5: a rook that can be taken.
    if (!f.nextTo(r, k) && in(r, ourRookAttacks)) return false;
    if (f.nextTo(r, K)) return false;

    // Rules 3 and 4: a king move uncovers a check, or our king and rook are
    // skewered. Men between the squares are not looked at.
    if (in(R, f.beyond(k, K)) && f.onLineOf(R, K) && f.distance(K, r) <= 2) return false;
    if (f.distance(K, R) >= 3 && in(r, f.beyond(R, K)) && f.onLineOf(r, K)) return false;

    if (f.nextTo(R, k)) return false;

    // Rules 6 and 7: a king on the edge whose rook stands far away on the
    // line just inside, which a check along the edge would exploit.
    if (f.inCheck && f.distance(K, R) >= 4 && besideEdge(K, R)) return false;
    if (f.distance(k, r) >= 4 && besideEdge(k, r)) return false;

    // Rule 8: a rook check from the far side of the other king would skewer
    // king and rook.
    if (f.distance(k, r) >= 3) {
        const u64 checks = f.rookAttacks(k) & f.beyond(r, k) & f.rookLines(k);
        if (meets(checks, ~f.kingSteps(k) | f.kingSteps(K))) return false;
    }

    // Rules 9 to 12: the kings close together near an edge.
    if (count(f.kingSteps(K) & f.kingSteps(k)) == 3) return false;
    if (in(k, EDGE) && (dKk <= 2 || (dKk == 3 && f.distance(K, r) <= 3))) return false;
    if (in(K, EDGE) && dKk <= 2 && f.inCheck) return false;
    if (in(K, CORNERS) && dKk <= 2) return false;

    return true;
}
