// Bishop and knight against knight with the strong side to move: each rule
// finds a pattern in which the strong side can use its move (a fork or
// skewer by the bishop, a knight with too few safe squares, a weak king
// short of flight squares near an edge or corner, or a strong king nearer to
// the weak knight than the weak king).
#include "endgame/kbnkn.h"

// S12: the weak knight on the edge.
bool KbnknRules::strongSideKnightOnEdge() const {
    // line3 holds the squares three away along the knight's rank and file, from which a bishop
    // bears on its jumps. J3 keeps the jumps that neither the strong king nor the strong knight
    // covers; the bishop is left out on purpose, as it may still move.
    const u64 jumps = knightJumps(n), line3 = ring3(n) & rookLines(n);
    const u64 J3 = outside(jumps, knightJumps(N) | kingSteps(K));
    // Some line3 square lies on a diagonal of the weak king, and the bishop can move to a checking
    // square that this king does not touch.
    if ((diagonals(k) & line3) && outside(diagonals(k) & BA, kingSteps(k))) return true;
    if (!in(n, CENTER_CROSS) && in(K, outside(zone2(n), CORNERS_2X2)) && dkn >= 5) return true;
    if (in(n, zone2(K)) && delta < 0) return true;
    // Here the strong knight is on the weak knight's rank or file but beyond zone3, with the
    // bishop near it on one of its own lines. This refutes the draw only while the strong king is
    // no farther from n than the weak king.
    const bool pattern4 = in(N, outside(rookLines(n) & CENTER_CROSS & INNER, zone3(n))) &&
                          in(B, outside(rookLines(N) & zone2(N) & CENTER_CROSS, kingSteps(N)));
    if (pattern4 && delta <= 0) return true;
    if (!(pattern4 && delta > 0)) {
        const u64 nearN = outside(zone2(n), zone3(K));
        if (delta < 1 && in(K, zone3(n)) && meets(knightJumps(N), nearN) && meets(BA, nearN)) return true;
    }
    if (in(n, CORNERS)) {
        // Rule 2 leaves dKn at 5 or more for a corner knight, yet a weak king 4 away is already
        // too far to help. After this line dkn is at most 3, so delta is at least 2.
        if (dkn >= 4) return true;
        if (distance(K, k) < 4 && colorOf(B) == colorOf(n) && meets(knightJumps(N), jumps)) return true;
    }
    // S1 has removed negative deltas at this distance, so this is dkn = 6 with dKn of 6 or 7, or
    // both at 7.
    if (dkn >= 6 && delta < 2 && in(k, zone3(K)) && !meets(kingSteps(n), rookLines(k))) return true;
    if (in(n, CORNER_EDGE) && delta < 3 && meets(Bx, zone3(k) & line3) &&
        meets(kingSteps(k) | knightJumps(k), knightJumps(N)))
        return true;
    // A knight off the bishop's colour jumps onto it, so the bishop can fight for the two or fewer
    // jumps that king and knight leave open.
    if (!in(n, sameColorAs(B)) && delta < 1 && count(J3) < 3) return true;
    // On different colours, N is one jump away from squares of n's colour. With n on a1, a jump to
    // d4 puts N on the diagonal and covers b3 and c2.
    if (!in(n, sameColorAs(N)) && delta < 1 && meets(Nx, diagonals(n) & ring3(n))) return true;
    if (delta < 0) {
        if (in(N, ofColorOf(n, (CENTER_CROSS & RING2) | CENTRE16))) return true;
        if (meets(jumps, BA)) return true;
    }
    // Squares that both N and the weak king reach by a knight's jump are those from which N gives
    // check; one close to n brings N nearer with tempo.
    if (in(n, CORNER_EDGE) && meets(knightJumps(k) & knightJumps(N), zone2(n)) && delta < 1) return true;
    if (in(N, ofColorOf(n, rookLines(n) & CENTER_CROSS & INNER))) {
        if (delta < 1 && meets(diagonals(B), zone2(n))) return true;
        if (delta < 2 && meets(zone2(n), BA) && meets(kingSteps(k), knightJumps(N)) && meets(kingSteps(k), BA))
            return true;
    }
    return meets(diagonals(B), jumps) && outside(ofColorOf(n, Nx & ring3(n)), diagonals(n) | rookLines(n)) &&
           delta < 1;
}

// S13: the weak knight outside the centre block.
bool KbnknRules::strongSideKnightOffCentre() const {
    const u64 line3 = ring3(n) & rookLines(n);
    const u64 orthogonal = orthogonalNeighbours(n);
    if (!in(n, CENTER_CROSS) && in(K, outside(zone2(n), CORNERS_2X2)) && in(k, zone2(K)) && dkn >= 4) return true;
    if (delta < 1 && in(k, zone3(K)) && in(N, CENTRE4) && in(B, LONG_DIAGONALS)) return true;
    // Bx includes the bishop's own square, so a bishop already standing on line3 counts as well as
    // one that can move there.
    if (delta < 2 && in(N, outside(ring3(n), rookLines(n) | sameColorAs(n))) && meets(Bx, line3)) return true;
    if (delta < 3 && outside(Bx & line3 & zone2(k), kingSteps(k)) && nextTo(N, k)) return true;
    if (in(n, CORNERS_2X2 | EDGE) && dkn >= 5 && outside(Nx & zone3(n), sameColorAs(n)) && meets(Bx, line3))
        return true;
    if (delta < 2 && in(N, ring3(n) & diagonals(n)) && colorOf(B) == colorOf(n)) return true;
    if (in(n, CORNERS_2X2) && delta < 0) return true;
    // A bishop arriving beside the knight on the weak king's diagonal can give check while it
    // takes squares from the knight.
    if (meets(Bx & diagonals(k), orthogonal & INNER) && delta < 0) return true;
    if (in(n, CORNERS_2X2) && delta < 1 && outside(ofColorOf(n, Nx & ring3(n)), diagonals(n) | rookLines(n)))
        return true;
    if (in(n, CORNER_INNER) && dKn < 5 && meets(knightJumps(N), knightJumps(n)) && meets(Bx, orthogonal & INNER))
        return true;
    // The strong knight can land directly behind the bishop as seen from n, in line with both.
    if (delta < 1 && meets(knightJumps(N) & rookLines(n), beyond(n, B) & kingSteps(B))) return true;
    return in(n, CORNER_INNER) && in(N, outside(rookLines(n) & zone2(n), kingSteps(n))) &&
           in(k, kingSteps(n) & EDGE) && in(k, zone3(K));
}

// S31: the strong king inside the board, off the corner blocks.
bool KbnknRules::strongSideKingInside() const {
    const u64 jumps = knightJumps(n);
    const bool jumpsMeet = meets(knightJumps(N), jumps);
    // S31.1 and S31.2.
    if (delta < -1) {
        // S1 took dkn of 6 or more with negative delta, so dkn is exactly 5 here and dKn at most
        // 3.
        if (dkn >= 5 && (!in(n, CENTRE16) || in(k, CORNERS_2X2))) return true;
        if (!in(n, CENTRE16) && in(n, zone2(K))) return true;
    }
    if (delta < 0) {
        if (in(k, EDGE & zone2(K)) && dkn >= 5 && meets(orthogonalNeighbours(k), BA & RING2) && distance(k, N) < 5)
            return true;
        if (in(n, EDGE & ofColorOf(B, zone3(K)))) return true;
        if (in(n, ofColorOf(N, rookLines(N) & CENTER_CROSS & INNER)) && in(k, CORNER_EDGE) && dKn < 3 &&
            outside(Bx & zone3(n) & rookLines(n), sameColorAs(n)))
            return true;
    }
    // S31.3 to S31.7.
    if (!in(k, CENTRE16) && in(N, outside(rookLines(k) & zone2(k), kingSteps(k))) && in(K, knightJumps(k)) &&
        meets(diagonals(k), BA))
        return true;
    if (in(n, EDGE) && meets(knightJumps(k) & knightJumps(N), outside(rookLines(n) & zone2(n), kingSteps(n))) &&
        colorOf(B) != colorOf(k) && in(k, rookLines(K) & zone2(K)))
        return true;
    if (delta < 2 && in(n, CORNER_EDGE) && in(N, outside(kingSteps(n) & EDGE, CORNERS)) &&
        meets(Bx, ring3(n) & rookLines(n)))
        return true;
    // The bishop can check a king on its own colour, and a knight on the other colour must jump to
    // squares the bishop can cover.
    if (delta < 0 && in(n, zone2(K)) && colorOf(B) == colorOf(k) && colorOf(B) != colorOf(n)) return true;
    if (delta < 2 && dkn >= 5 && meets(kingSteps(k), BA) && meets(kingSteps(k), knightJumps(N)) && jumpsMeet)
        return true;
    // The remaining patterns need the strong king in the centre block; false here ends the last
    // list and gives a draw.
    if (!in(K, CENTRE16)) return false;

    // S31.8: the strong king in the centre block.
    if (delta < -1) {
        if (dkn >= 5 && colorOf(B) == colorOf(n) &&
            meets(ofColorOf(n, knightJumps(N)), outside(rookLines(n), zone3(n))))
            return true;
        if (in(n, zone2(K)) && nextTo(B, n) && outside(ofColorOf(n, Nx & ring3(n)), diagonals(n))) return true;
        if (distance(N, n) < 5 && in(k, EDGE) && meets(jumps, knightJumps(N) | BA) && in(k, zone3(K)) &&
            in(n, zone2(K)))
            return true;
    }
    if (delta < 1 && dkn >= 5 && in(n, CORNER_EDGE) && outside(BA & CENTER_CROSS & EDGE, sameColorAs(n))) return true;
    if (delta < 0) {
        if (!in(n, CENTRE16) && in(k, EDGE)) return true;
        if (in(n, CROSS8) && !outside(jumps & CENTRE16, zone2(K) | SA)) return true;
    }
    if (in(n, EDGE) && delta < 1 && distance(k, K) >= 4 && jumpsMeet && colorOf(B) == colorOf(n)) return true;
    // No distance is tested: an edge knight whose jumps are all attacked or lead into a corner
    // block is refuted even with its king beside it.
    if (in(n, EDGE) && !outside(jumps, CORNERS_2X2 | SA)) return true;
    if (in(k, EDGE) && in(n, rookLines(K) & CENTRE16)) return true;
    if (delta < 2 && in(n, outside(EDGE, CENTER_CROSS)) && dkn >= 4 && meets(kingSteps(K), rookLines(k))) return true;
    if (delta < 1 && dkn >= 4 && meets(knightJumps(k) & knightJumps(N), zone2(n) & rookLines(n) & BA)) return true;
    if (delta < -1 && dKn < 4 && in(n, LONG_DIAGONALS & CENTRE16)) return true;
    if (delta < 2 && dKn < 5 && in(k, CENTER_CROSS) && in(N, zone2(n))) return true;
    if (in(K, zone2(k) & CENTER_CROSS & CENTRE16) && in(n, CORNERS_2X2 | EDGE)) return true;
    return in(K, CENTRE4) && distance(K, k) == 3 && !in(k, CENTER_CROSS | CENTRE16) && in(n, EDGE) && in(N, INNER);
}

// S1 to S31, in order.
bool KbnknRules::strongSideRefutes() const {
    const u64 jumps = knightJumps(n);
    const u64 orthogonal = orthogonalNeighbours(n);
    // J1 and J2 both drop jumps that are attacked, near the strong king or blocked by the weak
    // king. J1 also drops the bishop's present lines, while J2 drops squares where the bishop
    // could line up knight and king.
    const u64 J1 = outside(jumps, zone2(K) | SA | bit(k) | diagonals(B));
    const u64 J2 = outside(jumps, zone2(K) | SA | bit(k) | kingDiagonalsOfBishopColour());
    const u64 J3 = outside(jumps, knightJumps(N) | kingSteps(K));

    // S1 to S11.
    if (dkn >= 6 && delta < 0) return true;
    // The bishop can reach a square where the diagonals of king and knight cross: with k on g8 and
    // n on c8, a bishop landing on e6 attacks both.
    if (meets(diagonals(k) & diagonals(n), BA)) return true;
    // The strong king can step opposite a king on the edge, for example from e5 to e6 against a
    // king on e8. The adjacent squares are taken out, since kings may not touch.
    if (in(k, EDGE) && meets(kingSteps(K), outside(rookLines(k) & zone2(k), kingSteps(k)))) return true;
    if (count(outside(jumps & INNER, SA)) < 3 && delta < 2 && meets(Bx, orthogonal)) return true;
    // From line3 the bishop dominates even away from the edge: with n on b5 and B on e5 it bears
    // on c3, c7, d4 and d6, four of the six jumps.
    if (!in(n, CENTRE4) && delta < 1 && meets(Bx, rookLines(n) & ring3(n))) return true;
    if (!outside(J1, CORNERS) && delta < 2) return true;
    // An empty J2 is enough whatever the distances; the next line also accepts jumps that all end
    // on the edge, but only with the strong king nearer.
    if (!J2) return true;
    if (!(J2 & INNER) && delta < 0) return true;
    if (count(J3 & INNER) < 3 && !outside(J3 & INNER, sameColorAs(B)) && delta < 0) return true;
    if (!outside(J1 & INNER, kingDiagonalsOfBishopColour()) && meets(zone2(n), diagonals(k)) && delta < 2) return true;
    if (in(k, CORNER_EDGE) && distance(K, k) < 5) return true;

    // S12 and S13.
    if (in(n, EDGE) && strongSideKnightOnEdge()) return true;
    if (!in(n, CENTRE16) && strongSideKnightOffCentre()) return true;

    // S14 to S22.
    const u64 stepsk = kingSteps(k);
    // Rule 2 refuted this corner king with the strong king within 4, and this line does the same
    // for greater distances.
    if (in(k, CORNERS)) return true;
    if (!outside(stepsk, bit(n) | zone2(K) | SA)) return true;
    if (in(k, outside(RING2, CENTER_CROSS)) && meets(stepsk & BA, RING2) &&
        meets(knightJumps(k), knightJumps(N)) && in(k, zone3(K)))
        return true;
    if (!outside(orthogonalNeighbours(k), BA | bit(n) | kingSteps(K)) && meets(knightJumps(k), knightJumps(N)))
        return true;
    if (meets(diagonals(k), BA) && !outside(stepsk, diagonals(k) | bit(n) | knightJumps(N) | zone2(K))) return true;
    const u64 L1 = beyond(B, N) & diagonals(B);
    // N stands between its bishop and the weak king, so its jump discovers check. That wins time
    // if it also takes a jump square from n, or if the strong king is near n.
    if (in(k, L1) && (meets(knightJumps(N), jumps) || in(n, zone2(K)))) return true;
    // Now n is the piece behind N: a jump that checks the king uncovers the bishop's attack on the
    // knight.
    if (in(n, L1) && meets(knightJumps(k), knightJumps(N))) return true;
    // The same battery with the strong king in front: its step off the diagonal gives check while
    // it is close to n.
    if (in(k, beyond(B, K) & diagonals(B)) && in(n, zone2(K))) return true;
    if (delta < 0 && !outside(jumps, (rookLines(B) & ring3(B)) | knightJumps(N) | zone2(K))) return true;
    if (in(N, diagonals(n) & ring3(n)) && in(n, zone2(K)) && delta < -1) return true;

    // S23. The weak king far from its knight.
    if (dkn >= 5) {
        // Only dkn = 5 with dKn of 4 or less gets in here, since S1 refuted the longer distances.
        if (delta < 0) {
            if (in(n, EDGE)) return true;
            if (!in(n, CENTRE16) && (meets(knightJumps(N), jumps) || in(n, zone2(K)))) return true;
            if (in(n, CENTRE16 & zone2(K)) && in(k, CORNER_EDGE & rookLines(K)) &&
                meets(Bx, orthogonal & kingSteps(K)))
                return true;
        }
        // This stands outside the delta < 0 block, so it also applies when the weak king is nearer
        // by up to 2, such as dKn = 7 and dkn = 5.
        if (delta < 3 && !outside(stepsk & INNER, zone2(K) | SA)) return true;
    }

    // S24 to S30.
    if ((in(n, zone2(K)) || !in(n, CENTRE16)) && delta < 0) {
        // The bishop's square beside n must also touch N, so the two pieces work side by side.
        if (meets(Bx, orthogonal & kingSteps(N))) return true;
        if (meets(Nx, beyond(n, B) & kingSteps(B) & rookLines(n))) return true;
    }
    if (in(N, ofColorOf(n, rookLines(n) & CENTER_CROSS & INNER)) && in(n, zone3(K)) && delta < 0) return true;
    // N can check from a square its king protects, and the weak king has a step onto a diagonal of
    // n. With the bishop on n's colour, that step could put both on one bishop line.
    if (in(k, EDGE & zone2(K)) && meets(knightJumps(k) & knightJumps(N), kingSteps(K)) && colorOf(n) == colorOf(B) &&
        meets(stepsk, diagonals(n)))
        return true;
    if (in(k, CORNERS_2X2) && in(n, zone2(k)) && distance(K, k) < 6 && in(N, zone3(k) & CENTRE16)) return true;
    // The bishop either reaches a square beside n now, or shares the weak king's colour while a
    // diagonal of that king passes beside n.
    if (in(K, outside((diagonals(n) | rookLines(n)) & zone2(n), kingSteps(n))) &&
        (meets(Bx, orthogonal) || (meets(diagonals(k), orthogonal) && colorOf(k) == colorOf(B))) &&
        in(k, CORNERS_2X2) && outside(ofColorOf(n, Nx & ring3(n)), rookLines(n)))
        return true;
    if (in(k, CORNER_INNER) && in(N, outside(rookLines(k) & zone2(k), stepsk)) && in(K, zone2(k)) &&
        meets(diagonals(k), BA) && colorOf(n) == colorOf(B))
        return true;
    if (!in(n, CENTRE4) && in(n, zone3(K)) && in(k, kingSteps(n) & EDGE) && meets(Bx, ring3(n) & rookLines(n)) &&
        in(N, ofColorOf(n, zone2(n))))
        return true;

    // S31.
    return in(K, outside(INNER, CORNERS_2X2)) && strongSideKingInside();
}
