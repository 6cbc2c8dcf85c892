// Bishop and knight against knight: a quiet position is a draw unless a
// rule finds a danger for the weak side (the weak king caught near a corner
// or an edge, the weak knight trapped, pinned, forked or cut off from its
// king, the strong king near enough to win the knight). After a few common
// rules the rules split by the side to move; this file holds the common
// rules and the list with the weak side to move.
#include "endgame/kbnkn.h"
#include "endgame/recognizers.h"

// Rules are tried in a fixed order: a common set first and, if none decides, one of two lists
// picked by the side to move, so later rules rest on earlier ones having failed. Rule 2 leaves the
// strong king at least 5 away from a weak king or knight in a corner, and rule 5 limits how close
// kings can stand; the lists count on both without testing them again. Rule 3 is the one place
// here that returns 1, and failing it proves nothing. Moving a rule therefore changes what the
// rules after it mean.
int KbnknRules::commonRules() const {
    // Rule 1.
    if (!isQuietForDrawVerdict(eval)) return 0;

    // Rule 2. A weak king or knight in a corner near the strong king.
    if ((in(k, CORNERS) && distance(K, k) < 5) || (in(n, CORNERS) && dKn < 5)) return 0;

    // Rule 3. Mobility shortcut: king and knight off the corners and off the
    // bishop's lines, with enough free squares.
    if (!in(k, CORNERS_2X2) && !in(n, CORNERS_2X2) && !in(k, diagonals(B)) && !in(n, diagonals(B)) &&
        !meets(diagonals(n) & diagonals(k), BA) &&
        outside(kingSteps(K), diagonals(K) | kingSteps(k) | bit(B) | bit(N))) {
        if (strongToMove) {
            // The strong side moves first here, so squares it could soon cover are struck out too:
            // those near its king and those on the bishop's lines, besides those attacked now.
            const u64 jumps = outside(knightJumps(n), diagonals(B) | bit(k) | CORNERS_2X2 | zone2(K) | SA |
                                                          bit(N) | bit(B));
            const u64 steps = outside(kingSteps(k), bit(n) | zone2(K) | SA);
            // Both counts must reach 4. A knight with five good jumps beside a king with three
            // good steps gets no shortcut and goes on to the later rules.
            if (count(jumps) > 3 && count(steps) > 3) return 1;
        } else if (!in(n, CENTRE16_CORNERS & rookLines(B) & rookLines(K) & zone3(N) & zone2(B) & kingSteps(K))) {
            // With the weak side to move, zone2(K) stays available, but the weak king's diagonals
            // of the bishop's colour are struck out: a knight landing there shares a line with its
            // king that the bishop can use.
            const u64 jumps =
                outside(knightJumps(n), kingDiagonalsOfBishopColour() | diagonals(B) | bit(k) | CORNERS_2X2 | SA);
            const bool centreKing = in(K, CENTRE4);
            if (count(jumps) >= 4 &&
                (!centreKing || (dkn < 6 && !in(n, kingSteps(K) & LONG_DIAGONALS & CENTRE16))) &&
                count(outside(kingSteps(k), bit(n) | SA)) > 3)
                return 1;
        }
    }

    // Rule 4. The weak king in a corner block, its knight far away.
    if (in(K, CENTER_CROSS) && in(k, CORNERS_2X2) && distance(k, K) < 5 && dkn >= 5) return 0;

    // Rule 5. The strong king close to a weak king off the centre.
    if (!in(k, CENTRE16) && !in(K, CORNERS_2X2) && in(K, zone2(k))) {
        // Kings facing each other two squares apart, such as k on e8 and K on e6, rule out the
        // draw at once. With K on d6, a knight's jump away, or on c6, along the diagonal, the weak
        // knight's place decides as well.
        if (in(K, rookLines(k))) return 0;
        if (in(K, knightJumps(k)) && (dkn >= 4 || nextTo(n, K))) return 0;
        if (in(K, diagonals(k)) && dkn >= 4 && in(n, EDGE & zone2(K))) return 0;
    }
    return -1;
}

bool KbnknRules::isDraw() const {
    const int common = commonRules();
    // The test is for 0 or more because 0 is a final verdict too: it returns false without running
    // a list, and only -1 goes on.
    if (common >= 0) return common == 1;
    // Rules 6 and 7: a position that no rule of its list refutes is a draw.
    return strongToMove ? !strongSideRefutes() : !weakSideRefutes();
}

// W11 to W20: the weak knight on the edge.
bool KbnknRules::weakSideKnightOnEdge() const {
    // W1 to W10 have failed when this runs, which narrows the distances: dkn of 6 or more now
    // comes with delta of 0 or more, and with dkn of 4 or more the strong king is not next to the
    // knight.
    const u64 jumps = knightJumps(n);
    // W11.
    if (in(n, CORNERS) && dkn == 7 && meets(kingSteps(k) & SA, RING2)) return true;
    // Under those limits this can only be dKn = 2 with dkn = 5, a delta of -3.
    if (dkn >= 5 && dKn < 3 && in(N, INNER)) return true;
    if (dkn >= 4 && dKn < 3 && meets(jumps, rookLines(B) & ring3(B) & zone3(K))) return true;
    if (in(n, CORNER_EDGE) && dkn >= 5 && dKn < 4 && in(N, INNER)) return true;
    if (in(k, EDGE) && !in(n, rookLines(k)) && dKn < 4 && delta < 0 && in(N, INNER)) return true;
    // Rule 2 has settled corner knights with dKn below 5, so in this block the strong king is at
    // least 5 away, and delta < 1 puts the weak king at least as far off.
    if (in(n, CORNERS)) {
        // A corner knight has two jumps, and a central knight can hold both: with n on a1 and N on
        // d4, b3 and c2 are covered.
        if (in(N, CENTRE4 & zone3(n))) return true;
        if (delta <= 0 && meets(jumps, BA) && meets(rookLines(N), jumps)) return true;
        // Two different corners of one colour are the ends of a long diagonal, so dkn is 7 here,
        // and the bishop can travel on that diagonal.
        if (in(k, CORNERS & sameColorAs(n)) && colorOf(B) == colorOf(n)) return true;
        if (delta < 1 && in(n, BA) && meets(knightJumps(N), jumps)) return true;
        if (dkn == 7 && !outside(jumps, diagonals(k) | SA)) return true;
    }
    // W12 to W20.
    if (in(k, CORNERS_2X2)) {
        // A bishop three squares along the knight's rank or file stands on the colour the knight
        // jumps to. With n on a4 and B on d4 it bears on all four jumps: b2, b6, c3 and c5.
        if (in(B, rookLines(n) & ring3(n) & INNER) && outside(knightJumps(N) & ring3(n), sameColorAs(n))) return true;
        if (meets(rookLines(n) & ring3(n), BA) && in(N, outside(ring3(n), sameColorAs(n)))) return true;
    }
    if (in(n, zone2(K)) && dkn >= 4 && in(B, rookLines(k) & zone2(k)) && in(N, zone2(B) & diagonals(k) & zone2(k)))
        return true;
    if (delta < 2 && dKn < 6 && in(B, diagonals(n) & zone2(n)) && in(N, ofColorOf(B, zone3(B)))) return true;
    if (nextTo(n, K) && in(B, outside(rookLines(n) & zone2(n) & CENTRE16, CENTER_CROSS)) &&
        in(N, CENTER_CROSS & RING2))
        return true;
    // The strong knight masks its bishop's line to the weak king, so its next jump opens a check
    // while the bishop already attacks n.
    if (in(n, BA) && in(k, beyond(B, N) & diagonals(B)) && in(N, zone3(n))) return true;
    if (dKn < 5 && in(B, orthogonalNeighbours(n) & RING2) && meets(knightJumps(B), knightJumps(N))) return true;
    // Knights on squares of one colour also jump to squares of one colour, so N can take jumps
    // from n: from a4 and c4 both reach b2 and b6.
    if (in(N, ofColorOf(n, rookLines(n) & CENTER_CROSS & INNER)) && delta < 0 &&
        (in(B, ofColorOf(n, zone2(N))) || dkn >= 5))
        return true;
    if (!in(n, CENTER_CROSS) && in(B, ring3(n) & rookLines(n) & INNER) && !in(k, CENTRE16) &&
        meets(kingSteps(k), knightJumps(N)))
        return true;
    return delta < 2 && in(n, BA) && meets(kingSteps(k), BA) && !outside(jumps & INNER, SA);
}

// W21 to W31: the weak knight outside the centre block.
bool KbnknRules::weakSideKnightOffCentre() const {
    const u64 jumps = knightJumps(n);
    const bool jumpsMeet = meets(knightJumps(N), jumps);
    // Different corner blocks are at least 5 apart, and a strong king next to n with dkn of 4 or
    // more was refuted earlier, so the king half of this test means that both weak pieces share
    // one block.
    if (in(k, CORNERS_2X2) && in(n, CORNERS_2X2) && (nextTo(K, n) || nextTo(B, n))) return true;
    if (dkn >= 3 && nextTo(n, K) && jumpsMeet) return true;
    if (in(n, CORNERS_2X2) && in(k, kingSteps(n) & CORNERS_2X2) && distance(K, k) < 4 && in(n, BA)) return true;
    if (delta < 1 && in(N, CENTRE4 & diagonals(n) & zone3(n))) {
        // Negative deltas are gone at this distance, so delta is 0: both kings are equally far
        // from the knight, and the strong knight tips the balance.
        if (dkn >= 6) return true;
        if (meets(kingSteps(k), BA) && meets(kingSteps(k), knightJumps(N))) return true;
    }
    if (in(B, orthogonalNeighbours(n) & INNER) && dKn < 5 && in(k, zone2(K)) && distance(N, n) < 5) return true;
    if (dKn < 4 && delta < 0 && in(N, CENTRE16) && in(B, outside(diagonals(n) & zone2(n), kingSteps(n)))) return true;
    if (in(n, CORNERS_2X2) && delta < 2 && dkn >= 6 && in(n, beyond(N, B) & diagonals(N)) && in(N, zone3(n)))
        return true;
    if (in(n, CORNERS_2X2 | EDGE) && in(B, ring3(n) & rookLines(n) & CENTER_CROSS) &&
        in(N, outside(rookLines(B) & zone2(B), rookLines(n))) && delta < 3 && dkn >= 5)
        return true;
    if (in(n, CORNERS_2X2) && delta < 0 && in(N, ofColorOf(n, rookLines(n) & CENTER_CROSS)) &&
        in(B, ofColorOf(n, zone2(N) & CENTER_CROSS)))
        return true;
    if (delta < 1) {
        if (in(n, BA) && in(N, diagonals(n) & ring3(n))) return true;
        // A bishop beside the knight takes its far jumps: with n on a4 and B on b4 these are c3
        // and c5, which leaves b2 and b6 for the king or the knight to cover.
        if (in(B, orthogonalNeighbours(n) & INNER) && !outside(jumps & INNER, SA)) return true;
        if (delta < 0 && in(B, ring3(n) & rookLines(n))) return true;
    }
    return in(n, CORNERS_2X2) && delta < 2 && in(B, outside(diagonals(n) & zone2(n), kingSteps(n))) && jumpsMeet;
}

// W39 to W41: the strong king inside the board, off the corner blocks.
bool KbnknRules::weakSideKingInside() const {
    const u64 jumps = knightJumps(n);
    const bool jumpsMeet = meets(knightJumps(N), jumps);
    // W39.
    if (!in(n, CENTRE16) && in(B, kingSteps(n) & INNER) && dKn < 4 && delta < 0) return true;
    if (delta < -1 && !in(n, CENTRE16) && in(N, ofColorOf(n, rookLines(n) & CENTER_CROSS & INNER))) return true;
    if (in(n, CORNER_EDGE) && delta < 1 && !outside(jumps & INNER, SA)) return true;
    if (!in(n, CENTER_CROSS | CENTRE16) && dkn >= 5 && delta < -1 && in(N, INNER) && colorOf(B) == colorOf(n))
        return true;
    // A dkn of 6 or more with negative delta is already refuted, as is a strong king next to n at
    // this distance, so dkn is 5 and dKn is 2 or 3.
    if (in(n, outside(CORNERS_2X2 | EDGE, CENTER_CROSS)) && dkn >= 5 && delta < -1) return true;
    if (!in(n, CENTER_CROSS | CENTRE16) && meets(kingSteps(n), BA) && distance(n, N) >= 5 && dkn >= 4 && delta < 0)
        return true;
    // Here the strong king masks the bishop's line, so stepping off it gives check while n is
    // under attack.
    if (in(n, SA) && in(k, beyond(B, K) & diagonals(B))) return true;
    if (in(n, CORNER_EDGE) && delta < 1 && in(B, diagonalNeighbours(n)) && jumpsMeet) return true;
    if (in(n, CORNERS) && dkn >= 6 && in(k, ofColorOf(B, LONG_DIAGONALS))) return true;
    if (in(n, EDGE) && dkn >= 6 && in(N, diagonals(n) & ring3(n))) return true;
    if (in(n, EDGE & kingSteps(K)) && in(k, zone2(K))) return true;
    if (in(k, CORNERS_2X2) && distance(k, N) < 6 && !outside(kingSteps(k) & INNER, zone2(K) | SA)) return true;
    if (in(n, SA) && count(outside(jumps & INNER, SA)) < 2) return true;
    // A knight with no jump into the centre block passes this test too, since it asks only that no
    // such jump is left uncovered.
    if (!in(n, CENTRE16) && in(n, zone2(K)) && dkn >= 5 && !outside(jumps & CENTRE16, SA)) return true;
    if (in(n, rookLines(B) & ring3(B) & zone2(K)) && dkn >= 4) return true;
    if (dKn < 3 && delta < -1 && meets(knightJumps(N) & jumps, CENTRE16)) return true;
    if (in(k, CORNERS_2X2) && delta < 0 && dkn >= 4 && in(n, BA) && nextTo(N, n)) return true;
    if (in(n, EDGE) && in(k, EDGE) && dkn >= 5 && in(k, zone3(K))) return true;
    // The rules below need the strong king in the centre block. This is the last list called, so
    // false here makes the position a draw.
    if (!in(K, CENTRE16)) return false;

    // W40.
    if (in(n, rookLines(B) & ring3(B) & zone3(K)) && jumpsMeet && dkn >= 5) return true;
    if (in(n, CORNER_EDGE) && delta < 1 && dkn >= 5 && jumpsMeet && in(B, ofColorOf(n, zone3(n)))) return true;
    if (in(k, CORNERS_2X2) && delta < 0 && in(n, rookLines(K) & zone3(K) & CENTER_CROSS & CENTRE16 & BA) &&
        in(N, outside(EDGE, CORNERS_2X2 | CENTER_CROSS)))
        return true;
    if (delta <= 0 && in(n, outside(EDGE, CENTER_CROSS)) && meets(jumps, SA)) return true;
    // W2 to W8 have taken this case for delta of 0 or less, so it adds delta = 1, for example dKn
    // = 5 and dkn = 4.
    if (in(n, CORNERS) && delta < 2 && !outside(jumps, SA)) return true;
    if (in(n, CORNERS) && delta < 1 && meets(diagonals(n) & diagonals(k), BA)) return true;
    // The two long diagonals have different colours, so equal colours put both knights on the same
    // one.
    if (nextTo(n, K) && delta < -2 && in(N, LONG_DIAGONALS) && in(n, LONG_DIAGONALS) && colorOf(N) == colorOf(n))
        return true;
    if (!in(n, CENTRE16) && delta < 1 && jumpsMeet && in(k, beyond(B, N) & diagonals(B))) return true;
    if (in(n, EDGE) && delta < -1 && distance(k, K) == 2 && in(N, CENTRE16_CORNERS) && meets(kingSteps(n), BA))
        return true;
    if (!in(n, CENTRE16) && delta < 1 && in(B, outside(rookLines(n) & zone3(n), CENTRE16)) && !in(N, CENTRE16))
        return true;

    // W41.
    if (nextTo(n, K) && delta < -1) return true;
    // With dkn of 6 or more already excluded, this is dkn = 4 with dKn up to 2, or dkn = 5 with
    // dKn up to 3. The next rule then meets dkn of 4 or more with a negative delta only at -1.
    if (dkn >= 4 && delta < -1) return true;
    if (!in(n, CENTRE16) && delta <= -1 && dkn >= 4 && meets(jumps, BA) && jumpsMeet) return true;
    if (delta < 0 && in(k, EDGE) && jumpsMeet) return true;
    if (dkn >= 4 && in(k, EDGE) && in(n, EDGE) && in(N, CENTRE16)) return true;
    if (in(k, EDGE) && in(n, zone2(K) & RING2 & kingSteps(k)) && jumpsMeet && in(N, CENTRE16)) return true;
    return in(k, CENTRE16_CORNERS) && in(n, CORNER_INNER) && in(N, CENTRE16_CORNERS) &&
           meets(diagonals(n) & diagonals(k), BA);
}

// W1 to W41, the weak side to move, in order.
bool KbnknRules::weakSideRefutes() const {
    const u64 jumps = knightJumps(n);
    // W1. The knight pinned against its king.
    if (in(k, beyond(B, n) & diagonals(B))) return true;
    // W2 to W8.
    if (!outside(kingSteps(K), diagonals(K) | bit(B) | bit(N) | kingSteps(k)) &&
        outside(jumps & knightJumps(K), SA))
        return true;
    // This bounds what follows: from here on dkn = 6 comes with dKn of 6 or 7, and dkn = 7 with
    // dKn = 7.
    if (dkn >= 6 && delta < 0) return true;
    if (!in(n, CENTRE16) && dkn >= 4 && nextTo(n, K)) return true;
    if (!outside(jumps, zone2(K) | SA) && (delta <= 0 || in(k, CORNERS))) return true;
    if (delta < 1) {
        if (!outside(jumps, zone2(K) | kingDiagonalsOfBishopColour() | diagonals(B) | knightJumps(N)) &&
            meets(diagonals(k), BA))
            return true;
        // Jumps to the edge no longer count as escapes once the strong king is nearer; at delta =
        // 0 the test of all jumps above still decides.
        if (delta < 0 && !outside(jumps & INNER, SA)) return true;
    }
    if (in(K, INNER) && in(k, EDGE) && nextTo(n, K) && !nextTo(n, k)) return true;
    if (!outside(jumps & INNER, diagonals(k) | zone3(K) | SA) && dkn >= 5 && in(k, EDGE) && colorOf(k) == colorOf(B))
        return true;
    // W9. The strong king close to a weak king off the centre.
    if (!in(k, CENTRE16) && !in(K, CORNERS_2X2) && in(K, zone2(k))) {
        // Rule 5 has removed dkn of 4 or more and a strong king next to n, so in this branch dkn
        // is at most 3 and dKn at least 2.
        if (in(K, knightJumps(k))) {
            if (!outside(kingSteps(k) & INNER, bit(n) | SA) || in(n, SA)) return true;
            // The bishop can reach a square behind the knight as seen from its king, and so line
            // up against both.
            if (meets(beyond(k, n), BA)) return true;
            if (in(n, EDGE & zone3(k))) return true;
            if (in(n, rookLines(K) & zone2(K))) return true;
        }
        if (in(K, diagonals(k))) {
            if (in(n, SA) || !outside(jumps & INNER, SA | CORNERS_2X2)) return true;
            if (in(n, zone2(K)) && meets(kingSteps(n), BA)) return true;
        }
    }
    // W10.
    if (in(k, EDGE) && meets(kingSteps(K), rookLines(k) & zone2(k) & INNER) && in(n, SA)) return true;
    // W11 to W31.
    if (in(n, EDGE) && weakSideKnightOnEdge()) return true;
    // An edge knight that its own list did not refute is tried here as well, since the edge lies
    // outside the centre block.
    if (!in(n, CENTRE16) && weakSideKnightOffCentre()) return true;
    // W32 to W38.
    if (dkn == 7 && !outside(jumps & INNER, knightJumps(N)) && colorOf(n) == colorOf(B)) return true;
    if (in(n, SA) && !outside(jumps, bit(k) | SA)) return true;
    if (!outside(kingSteps(k) & INNER, bit(n) | SA)) return true;
    if (delta < 1 && !outside(jumps & INNER, SA) && dkn >= 5) return true;
    if (dKn < 3 && dkn >= 4 && count(outside(jumps, SA)) < 2) return true;
    if (nextTo(n, K)) {
        if (in(k, beyond(B, N) & diagonals(B))) return true;
        if (!outside(jumps & INNER, kingDiagonalsOfBishopColour() | bit(k) | SA)) return true;
    }
    // Rule 2 leaves the strong king at least 5 from this corner, so the tests look at what the
    // knight can still do and at the strong knight's reach around the king.
    if (in(k, CORNERS)) {
        if (!outside(jumps, CORNERS_2X2 | SA)) return true;
        if (meets(kingSteps(k), knightJumps(N))) return true;
    }
    // W39 to W41.
    return in(K, outside(INNER, CORNERS_2X2)) && weakSideKingInside();
}

// Black is taken as the strong side whenever White has no bishop, without a check that Black has
// one, so the material must be right before the call.
bool isDrawKBNKN(const Evaluator& e) {
    return KbnknRules(e, e.board->pieceBB[W_BISHOP] ? WHITE : BLACK).isDraw();
}
