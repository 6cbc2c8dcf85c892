// Two pawns against bishop. With pawns on neighbouring files the weak king
// blockades the rear pawn of a pair that guards itself, or the bishop stops
// the pair and the weak king is nearer by a margin. With separated pawns
// the bishop holds the path of one pawn from a diagonal and the weak king
// wins the race to the other by a margin that grows with the circumstances
// in the strong side's favour. Only the pawn side to move in a quiet
// position is judged.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

constexpr u64 TOP4 = squareSet({A8, B8, G8, H8});

// The pawn side plays White: K its king and P1, P2 its pawns (P1 on the
// lower square, so P2 is never behind it); k and b the weak king and bishop.
struct KppkbRules : Frame {
    KppkbRules(const Evaluator& e, int pawnSide)
        : Frame(e, pawnSide),
          K(king(WHITE)),
          k(king(BLACK)),
          b(man(BLACK, BISHOP)),
          P1(lsb(men(WHITE, PAWN))),
          P2(msb(men(WHITE, PAWN))),
          pawns(men(WHITE, PAWN)),
          stops(bit(P1 + 8) | bit(P2 + 8) | ((pawns & RANK_BB[2]) << 16)),
          PA(pawnAttacks(WHITE, P1) | pawnAttacks(WHITE, P2)),
          bA(bishopAttacks(b)),
          Pnear(distance(k, promotion(P1)) < distance(k, promotion(P2)) ? P1 : P2),
          RK(rankOf(K)),
          Rk(rankOf(k)),
          R1(rankOf(P1)),
          R2(rankOf(P2)) {}
    const int K, k, b, P1, P2;
    const u64 pawns, stops, PA, bA;
    const int Pnear;
    const int RK, Rk, R1, R2;

    static int promotion(int s) { return 56 + s % 8; }

    bool isDraw() const;
    bool connected() const;
    bool raceForNearPawn() const;
    bool separated() const;
    bool raceForLeadingPawn() const;
    bool raceForRearPawn() const;
    bool levelWithLeadingPawn() const;

    bool pawnOn(u64 set) const { return meets(pawns, set); }
    // A square of the stops that is next to the strong king and in the set.
    bool stopNextToKingIn(u64 set) const { return meets(stops & kingSteps(K), set); }
    // The bishop holds the pawns of the set from one of its diagonals.
    bool holds(u64 set) const;
    // A square next to both the bishop and the strong king that the bishop
    // does not attack.
    bool freeSquareBetweenBishopAndKing() const { return outside(kingSteps(b) & kingSteps(K), bA) != 0; }
};

bool KppkbRules::holds(u64 set) const {
    const bool X = !meets(stops & kingSteps(K), ray(DIR_NE, b) & eval.DiagonalFrontRays[0][P2]);
    const bool Y = !meets(stops & kingSteps(K), ray(DIR_NW, b) & eval.DiagonalFrontRays[1][P2]);
    if (X && !outside(set, eval.DiagonalRearSpans[0][b]) && !in(k, ray(DIR_NE, b) | ray(DIR_SW, b))) return true;
    return Y && !outside(set, eval.DiagonalRearSpans[1][b]) && !in(k, ray(DIR_NW, b) | ray(DIR_SE, b));
}

bool KppkbRules::isDraw() const {
    // Rule 3. Doubled rook pawns with every man around the corner of the
    // bishop's colour.
    if (fileOf(P1) == fileOf(P2)) {
        const u64 corners = CORNERS & fileMask(P1) & sameColorAs(b);
        if (meets(corners, zone2(k) & zone2(P1) & zone2(P2))) return false;
    }

    // Rule 4. The bishop on the edge diagonally below its king, with a stop
    // square next to the strong king on the bishop's lower diagonal.
    if (in(b, EDGE & pawnAttacks(BLACK, k)) && stopNextToKingIn(pawnAttacks(BLACK, b))) return false;

    // Rule 5.
    return in(P2, adjacentFiles(P1)) ? connected() : separated();
}

// Rules 6 and 7: pawns on neighbouring files.
bool KppkbRules::connected() const {
    const bool rank5and6 = pawnOn(RANK_BB[5]) && pawnOn(RANK_BB[6]);
    int n = 0;
    n += in(k, EDGE);
    n += in(k, zone3(K)) && Rk < RK;
    n += RK >= 5 && pawnOn(RANK_BB[2]) && !in(k, CENTRE16);
    n += RK >= 5 && rank5and6 && !in(k, CENTRE16);
    n += RK >= 5 && rank5and6;
    n += RK >= 6 && Rk <= RK - 4 && R2 >= 5 && in(b, zone3(K));
    n += RK >= 6 && pawnOn(adjacentFiles(K));
    n += RK >= 6 && in(b, zone2(K));
    n += RK >= 6 && in(K, passedSpan(WHITE, k) & CENTRE16) && pawnOn(EDGE);
    n += RK >= 7 && (in(k, passedSpan(BLACK, K)) || Rk == 1) && R2 >= 5;
    n += RK == 8 && !in(k, CENTRE16) && !in(b, CENTRE16);
    n += RK == 8 && in(k, squareSet({C6, F6})) && rankOf(b) == 7;
    n += pawnOn(squareSet({A6, H6})) && in(K, squareSet({D8, E8}));
    n += rankOf(b) == 8;

    const int f1 = P1 + 8, f2 = P2 + 8;
    // 7.1. The bishop blocks the leading pawn.
    if (b == f2 && (distance(k, P1) < distance(K, P1) - n || distance(k, P2) < distance(K, P2) - n)) return true;
    // 7.2. Neither pawn guards the other.
    if (!meets(PA, pawns)) return false;
    // 7.3 to 7.5. The bishop stops the pair.
    const int n2 = n + (RK >= 6 && in(k, adjacentFiles(K)) && R2 == 7);
    if (b == f1 && distance(k, P1) < distance(K, P1) - n2) return true;
    const int m = std::min(n2 + 1, 2);
    const u64 held = bA | bit(b);
    if (in(f1, held) && in(f2, held) && distance(k, P1) < distance(K, P1) - m) return true;
    // 7.6 to 7.10. The weak king blockades the rear pawn.
    if (k != f1) return false;
    if (RK >= 4 && R2 >= 7 && !meets(bA, pawns)) return false;
    if (RK >= 5 && R2 >= 5 && (in(b, EDGE) || nextTo(f2, K))) return false;
    if (RK >= 6 && R2 >= 6 && meets(kingSteps(K), kingSteps(f2))) return false;
    return true;
}

// Rules 8 to 12: separated pawns.
bool KppkbRules::separated() const {
    if (holds(pawns) && raceForNearPawn()) return true;

    // Rule 9.
    if (pawnOn(squareSet({A6, H6}) & knightJumps(b)) && in(b, TOP4 & zone3(K))) return false;
    if (RK >= 6 && R1 >= 5 && R2 >= 5 && !outside(bA, zone2(K) | bit(k))) return false;
    if (holds(bit(P1)) && raceForLeadingPawn()) return true;
    if (raceForRearPawn()) return true;
    return levelWithLeadingPawn();
}

// Rule 8. The bishop holds both pawns; the weak king races to the
// promotion square of the nearer one.
bool KppkbRules::raceForNearPawn() const {
    const u64 stepsK = kingSteps(K), stepsk = kingSteps(k);
    const bool oneFile = fileOf(P1) == fileOf(P2);
    const int prom = promotion(Pnear);
    int C1 = 0;
    C1 += meets(neighbourFrontSpans(WHITE, P1) | neighbourFrontSpans(WHITE, P2), bit(b));
    C1 += distance(b, K) < distance(b, k);
    C1 += fileOf(k) == 1 || fileOf(k) == 8;
    C1 += stopNextToKingIn(pawnAttacks(BLACK, k));
    C1 += outside(passedSpan(WHITE, K) & stepsK & kingSteps(b), bA | stepsk) != 0;
    C1 += meets(pawns & EDGE, zone2(K)) && pawnOn(RANK_BB[6] | RANK_BB[7]);
    C1 += in(prom, squareSet({B8, C8, D8, E8, F8, G8}) & diagonals(k));
    C1 += meets(stepsK, ray(DIR_N, k) & zone2(k));
    C1 += RK >= 4 && R2 == 7 && !nextTo(P2, k) && meets(outside(stops, bit(P2 + 8)) & stepsK, bA);
    C1 += nextTo(P2 + 8, K) && in(P2 + 8, outside(RANK_BB[7] | RANK_BB[8], CENTER_CROSS)) && Rk >= 7;
    C1 += R2 == 7 && oneFile && R1 + R2 >= 12 && Rk == 8;
    C1 += R2 == 6 && oneFile && R1 + R2 == 11 && RK >= 7;
    C1 += in(P1, knightJumps(P2) & squareSet({A5, B5, C5, F5, G5, H5}));
    C1 += RK >= 4 && meets(pawns & squareSet({A4, H4}), stepsK & zone3(P2));
    C1 += R2 == 7 && RK >= 5 && meets(pawns & squareSet({C4, D4, E4, F4}), zone3(K));
    C1 += RK >= 5 && R1 == 5 && R2 == 5 && meets(pawns & squareSet({A5, H5}), stepsK);
    C1 += RK >= 6 && in(P2, squareSet({A5, H5, A6, H6})) && meets(fileMask(k), stepsK);
    C1 += RK >= 7 && R2 == 6 && meets(kingSteps(b), stepsK);
    C1 += RK == 8 && R2 == 7 && b == P2 + 8 && in(b, zone2(K));

    // The strong king has no free step forward or along the bishop's rank.
    const u64 forward = stepsK & (passedSpan(WHITE, K) | (RANK_BB[rankOf(b)] & zone2(b)));
    const int stuck = RK != 8 && !outside(forward, stepsk | bA | pawns);
    return distance(k, prom) < distance(K, prom) - std::min(C1, 2) + stuck;
}

// Rule 10. The bishop holds the rear pawn; the weak king races to the
// leading one.
bool KppkbRules::raceForLeadingPawn() const {
    const u64 stepsK = kingSteps(K);
    int C2 = 0;
    C2 += RK >= 4 && R2 >= 4 && freeSquareBetweenBishopAndKing();
    C2 += RK >= 5 && R2 >= 4 && meets(pawns & EDGE, stepsK);
    C2 += RK >= 5 && R2 >= 6 && in(b, TOP4);
    C2 += RK >= 5 && !outside(kingSteps(P2) & kingSteps(k), PA);
    C2 += RK >= 5 && R2 >= 5 && in(b, squareSet({D8, E8}));
    C2 += RK >= 5 && R2 >= 5 && in(b, outside(LONG_DIAGONALS, CENTRE4) & sameColorAs(P2));
    C2 += (RK >= 5 && R2 == 2 && meets(pawns & RANK_BB[2], knightJumps(k))) * (RK == 6 ? 2 : 1);
    C2 += RK >= 6 && R2 >= 4 && in(b, TOP4 & zone2(K));
    C2 += RK >= 7 && R2 >= 5 && meets(pawns, knightJumps(k) & zone2(K));
    C2 += RK >= 7 && R2 < 6 && pawnOn(EDGE);
    C2 += RK >= 7 && meets(pawns & CROSS12, knightJumps(k));
    C2 += RK == 8 && meets(pawns & squareSet({B5, G5}), knightJumps(k));
    C2 += RK == 8 && in(b, outside(EDGE, CORNERS_2X2)) && R2 >= 5 && meets(pawns & RING2, adjacentFiles(K));
    C2 += RK == 8 && meets(pawns & squareSet({C5, D5, E5, F5}), knightJumps(k) & pawnAttacks(WHITE, b));

    const int m2 = std::min(C2, 2);
    const int q = distance(k, promotion(P2));
    if (q < 8 - R2 && distance(k, P2) < distance(K, P2) - m2) return true;
    const int e = RK >= 6 && R2 == 2 && pawnOn(EDGE) && in(k, EDGE);
    const int far = RK >= 7 && !in(k, CENTRE16);
    return q < 8 - R2 - far - e - (RK >= 5) - m2 && distance(k, P2) < distance(K, P2);
}

// Rule 11. The bishop holds the leading pawn from its path; the weak king
// races to the rear one.
bool KppkbRules::raceForRearPawn() const {
    if (!meets(bA, ray(DIR_N, P2)) || !holds(bit(P2))) return false;
    const int u1 = RK >= 4 && R2 >= 4 && freeSquareBetweenBishopAndKing();
    const int u2 = RK >= 4 && R2 >= 6 && in(b, TOP4);
    const int u3 = in(K, squareSet({A2, H2, A4, H4})) && R2 == 7 && meets(bA, pawns & squareSet({A2, H2})) && Rk == 3;
    const int C3 = std::max(RK + (RK == 6) - 4, 0) + 2 * u1 + 2 * u2 + u3 + (R1 == 2);
    const int m3 = std::min(C3, 4);
    return distance(k, promotion(P1)) < 8 - R1 && distance(k, P1) < distance(K, P1) - m3;
}

// Rule 12. The bishop level with the leading pawn and near both pawns.
bool KppkbRules::levelWithLeadingPawn() const {
    if (R2 > 6 || rankOf(b) != R2 || RK >= R2) return false;
    if (!in(k, passedSpan(WHITE, P1) | passedSpan(WHITE, P2)) || !in(b, zone2(P1) & zone2(P2))) return false;
    if (RK < 5) return true;
    return !meets(kingSteps(b), kingSteps(K));
}

}  // namespace

bool isDrawKPPKB(const Evaluator& e) {
    const Board& board = *e.board;
    // Rules 1 and 2. The pawn side to move in a quiet position, in its frame.
    const int pawnSide = board.pieceBB[W_PAWN] ? WHITE : BLACK;
    if (board.sideToMove != pawnSide || !isQuietForDrawVerdict(e)) return false;
    return KppkbRules(e, pawnSide).isDraw();
}
