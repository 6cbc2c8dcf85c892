// Two pawns against a knight.
//
// The knight side draws when its king stands in front of the pawns, when
// the knight controls the path of one pawn while the other alone is a table
// draw, when its king wins the race to the promotion square of doubled
// pawns, or when the knight blockades one pawn while its king holds the
// other. A long list of patterns first marks where the pawns still win:
// advanced or connected pawns, a trapped knight, a king hemmed in a corner.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

constexpr bool onEither(int s, int a, int b) { return s == a || s == b; }

constexpr u64 ROOK_FILES = FILE_BB[1] | FILE_BB[8];
// a2, h2, a7 and h7.
constexpr u64 ROOK_PAWN_HOMES = squareSet({A2, H2, A7, H7});
constexpr u64 CORNERS_AND_SIDES_8 = squareSet({A8, B8, G8, H8});
// b6-g7: files b-g of ranks 6 and 7.
constexpr u64 B6_G7 = (RANK_BB[6] | RANK_BB[7]) & INNER;
constexpr u64 B8_G8 = RANK_BB[8] & ~ROOK_FILES;
constexpr u64 FILES_C_F = FILE_BB[3] | FILE_BB[4] | FILE_BB[5] | FILE_BB[6];
constexpr u64 C8_F8 = RANK_BB[8] & FILES_C_F;

// The pawn side plays White, so the pawns move toward rank 8; pk is its
// king, nk and N the knight side's king and knight. Side 0 is the pawn side
// to move. The two pawns P and Q are treated alike.
struct PawnsAgainstKnight {
    explicit PawnsAgainstKnight(const Evaluator& e) : f(e, e.board->pieceBB[W_PAWN] ? WHITE : BLACK) {
        pk = f.man(WHITE, KING);
        nk = f.man(BLACK, KING);
        N = f.man(BLACK, KNIGHT);
        pawns = f.men(WHITE, PAWN);
        P = lsb(pawns) & 63;
        Q = msb(pawns) & 63;
        PA = f.pawnAttacks(WHITE, P) | f.pawnAttacks(WHITE, Q);
        lowRank = std::min(rankOf(P), rankOf(Q));
        highRank = std::max(rankOf(P), rankOf(Q));
        filesApart = std::abs(fileOf(P) - fileOf(Q));
        knightReach = bit(N) | f.knightJumps(N);
    }
    const Frame f;
    int pk, nk, N, P, Q;
    u64 pawns, PA, knightReach;
    int lowRank, highRank, filesApart;

    int d(int a, int b) const { return f.distance(a, b); }
    u64 front(int s) const { return f.ray(DIR_N, s); }
    bool pawnOn(u64 set) const { return meets(pawns, set); }
    bool bothPawnsOn(u64 set) const { return (pawns & set) == pawns; }
    // A pawn on rank 6 within distance 2 of s.
    bool sixthRankPawnNear(int s) const { return meets(pawns & RANK_BB[6], f.zone2(s)); }
    bool neighbouringFiles() const { return filesApart == 1; }
    // The knight or a square it attacks on the pawn's path: its front span
    // (when `span` counts) or its stop square.
    bool controls(int X, bool span) const {
        return meets(knightReach, (span ? front(X) : 0) | bit(X + 8));
    }
};

// Rules 2 to 9: positions where the pawns win although a draw rule below
// would claim the draw. True means no draw.
bool pawnsBreakThrough(const PawnsAgainstKnight& p) {
    const Frame& f = p.f;
    const int pk = p.pk, nk = p.nk, N = p.N, P = p.P, Q = p.Q;
    const int side = f.side;

    // Rule 2. The pawn side's king shut in a corner.
    const bool pawnAbovePk = in(pk + 8, p.pawns);
    if (side == 1) {
        if (onEither(pk, A1, H1) && pawnAbovePk && p.d(nk, pk) <= 3) return true;
        if (!meets(f.kingSteps(pk), ~f.kingSteps(nk) & ~p.pawns) &&
            meets(f.knightJumps(N) & ~bit(nk), f.knightJumps(pk)))
            return true;
        if (onEither(pk, A8, H8) && p.d(pk, nk) <= 3 && meets(p.pawns & ROOK_FILES, f.fileMask(pk)) &&
            onEither(N, B5, G5) && p.d(N, nk) <= 3)
            return true;
    } else {
        if (onEither(pk, A1, H1) && pawnAbovePk && N == pk + 16 && p.d(nk, pk) <= 2) return true;
    }
    // Rule 3.
    constexpr u64 ACFH = FILE_BB[1] | FILE_BB[3] | FILE_BB[6] | FILE_BB[8];
    if (onEither(pk, A8, H8) && p.pawnOn(f.fileMask(pk)) && p.bothPawnsOn(ACFH) && p.d(nk, pk) <= 3) return true;
    // Rule 4. Advanced pawns, and a knight beside a pawn's path.
    if (in(N, f.neighbourFrontSpans(WHITE, P) | f.neighbourFrontSpans(WHITE, Q))) return true;
    if (p.pawnOn(RANK_BB[7]) || p.bothPawnsOn(RANK_BB[6])) return true;
    // Rule 5. Connected pawns far up the board.
    const int rankSum = rankOf(P) + rankOf(Q);
    if (side == 0) {
        if (p.pawnOn(squareSet({A6, H6})) && p.pawnOn(CENTRE4)) return true;
        if (p.neighbouringFiles() && rankSum >= 10) return true;
    } else if (p.neighbouringFiles()) {
        if (rankSum >= 11 || (rankSum == 10 && p.pawnOn(ROOK_FILES))) return true;
    }
    // Rule 6. The knight is attacked.
    if (f.nextTo(N, pk) || in(N, p.PA)) return true;
    // Rule 7. Knight mobility.
    const u64 jumps = f.knightJumps(N);
    if (side == 0) {
        if (!(jumps & ~bit(nk) & ~f.zone3(pk) & ~p.PA & ~CORNERS)) return true;
        if (in(N, CORNERS) && p.d(N, pk) <= 2) return true;
        if (!(jumps & ~f.kingSteps(pk) & ~p.PA & ~(p.PA << 8))) return true;
    } else {
        const u64 free = jumps & ~bit(nk) & ~f.kingSteps(pk) & ~p.PA & ~CORNERS;
        if (!free) return true;
        if (!(free & ~CORNERS_2X2) && fileOf(pk) == fileOf(N) && rankOf(pk) == 6) return true;
        if (in(N, CORNERS) && p.d(N, pk) <= 3) return true;
        if (in(N, EDGE) && f.nextTo(N, P) && f.nextTo(N, Q)) return true;
        if (in(N, CORNERS) && in(N, f.pawnAttacks(BLACK, P) | f.pawnAttacks(BLACK, Q))) return true;
        if (rankOf(pk) >= 3 && p.pawnOn(squareSet({A6, H6})) && in(nk, CORNERS) && onEither(N, A7, H7)) return true;
    }
    // Rule 8. The king on the third rank beside a rook pawn.
    constexpr u64 C5_F5 = RANK_BB[5] & CENTRE16, C6_F6 = RANK_BB[6] & CENTRE16;
    if (onEither(pk, A3, H3) && p.pawnOn(squareSet({A5, H5}) & f.fileMask(pk)) && in(N, C5_F5) &&
        p.d(N, pk) <= 3 && p.pawnOn(C5_F5 | C6_F6))
        return true;
    if (side == 0 && onEither(pk, A3, H3) && onEither(N, A5, H5) && fileOf(N) == fileOf(pk) &&
        p.pawnOn(RANK_BB[6]))
        return true;
    // Rule 9. The king on the third rank, or on a4 or h4.
    if (rankOf(pk) == 3 || onEither(pk, A4, H4)) {
        if (side == 0) {
            if (in(nk, EDGE)) return true;
            if (in(pk, CENTRE16) && p.d(pk, N) <= 2 && p.pawnOn(RANK_BB[6])) return true;
        } else {
            if (in(nk, EDGE) && p.pawnOn(squareSet({A6, H6}))) return true;
            if (in(pk, CENTRE16)) {
                if (p.pawnOn(ROOK_FILES) && in(N, EDGE) && !in(nk, CENTRE16)) return true;
                if (p.bothPawnsOn(CENTRE4) && in(N, EDGE) && !in(nk, CENTRE16)) return true;
            }
            if (onEither(pk, D3, E3)) {
                if (onEither(N, B1, G1) && p.pawnOn(squareSet({A2, H2}))) return true;
                if (in(N, C8_F8) && p.bothPawnsOn(RANK_BB[5])) return true;
            }
        }
        if (onEither(pk, A4, H4) && rankOf(N) == 6 && !onEither(N, D6, E6) &&
            (p.pawnOn(RANK_BB[6]) || p.bothPawnsOn(RANK_BB[5])))
            return true;
    }
    return false;
}

// Rule 16: the patterns in which the pawns win against a knight that
// blockades or watches them. True means no draw.
bool knightOutplayed(const PawnsAgainstKnight& p) {
    const Frame& f = p.f;
    const int pk = p.pk, nk = p.nk, N = p.N;
    const u64 jumps = f.knightJumps(N);
    const bool pkNextToPawnOnRing =
        in(pk, RING2) && f.onLineOf(pk, N) && in(pk, p.PA) && in(N, RING2) && p.d(N, pk) <= 2;
    if (f.side == 0) {
        if (in(N, CORNER_INNER) && !(jumps & INNER & ~f.zone2(pk) & ~p.PA)) return true;
        if (p.pawnOn(ROOK_PAWN_HOMES) && rankOf(N) == 2 && fileOf(pk) == fileOf(N) && rankOf(pk) == 5) return true;
        if (in(N, CORNERS_AND_SIDES_8) && p.d(N, pk) <= 3 && p.pawnOn(f.ray(DIR_S, N))) return true;
        if (p.pawnOn(ROOK_FILES) && pkNextToPawnOnRing) return true;
        if (p.pawnOn(ROOK_PAWN_HOMES) && rankOf(N) == 1 && in(pk, B6_G7) &&
            std::abs(fileOf(pk) - fileOf(N)) == 1)
            return true;
        if (in(pk, RANK_BB[6] & CENTRE16) && p.pawnOn(f.diagonals(N) & f.diagonals(nk) & f.diagonals(pk)) &&
            p.pawnOn(RANK_BB[2]))
            return true;
        if (in(pk, B8_G8) && (p.sixthRankPawnNear(pk) || (p.bothPawnsOn(RANK_BB[5]) && rankOf(N) == 8)))
            return true;
    } else {
        if (in(N, CORNER_INNER) && !(jumps & INNER & ~f.kingSteps(pk) & ~p.PA)) return true;
        if (onEither(pk, C6, F6) && f.onLineOf(pk, N) && rankOf(N) == 8 && p.pawnOn(squareSet({A6, H6})))
            return true;
        if (onEither(pk, D6, E6) && in(N, CORNERS_AND_SIDES_8) && p.pawnOn(f.diagonals(N) & f.diagonals(pk)) &&
            rankOf(nk) == 5)
            return true;
        if (p.pawnOn(ROOK_FILES) && pkNextToPawnOnRing && p.pawnOn(CENTRE4)) return true;
        if (p.pawnOn(ROOK_FILES) && meets(f.rookLines(pk) & f.rookLines(N), p.PA) && in(N, EDGE) &&
            p.d(N, pk) <= 2)
            return true;
        if (in(pk, B8_G8) && p.sixthRankPawnNear(pk) && p.pawnOn(squareSet({D5, E5}))) return true;
    }
    return false;
}

}  // namespace

bool isDrawKPPKN(const Evaluator& e) {
    // Rule 1.
    if (!isQuietForDrawVerdict(e)) return false;
    const PawnsAgainstKnight p(e);
    const Frame& f = p.f;
    const int pk = p.pk, nk = p.nk, N = p.N, P = p.P, Q = p.Q;
    const int side = f.side;

    // Rules 2 to 9.
    if (pawnsBreakThrough(p)) return false;

    // Rule 10. The knight side's king in front of neighbouring pawns.
    const bool nkInFrontOfP = in(nk, f.passedSpan(WHITE, P)), nkInFrontOfQ = in(nk, f.passedSpan(WHITE, Q));
    if (p.neighbouringFiles()) {
        if (nkInFrontOfP && nkInFrontOfQ && rankOf(pk) <= p.lowRank) return true;
        if ((nkInFrontOfP || nkInFrontOfQ) && rankOf(pk) < p.lowRank && rankOf(nk) > p.highRank) return true;
    }
    // Rule 11. The same with the pawns at most two files apart and the king
    // far behind.
    if (p.filesApart <= 2 && (nkInFrontOfP || nkInFrontOfQ) && rankOf(pk) < p.lowRank && rankOf(pk) < 4 &&
        rankOf(nk) > p.highRank) {
        if (side == 1 || p.highRank < 6) return true;
    }
    // Rule 12. The knight blockades one pawn and watches the other's path.
    const int tempo = side == 0 ? 1 : 0;
    for (const auto& [X, Y] : {std::pair{P, Q}, std::pair{Q, P}})
        if (in(N, p.front(X)) && meets(p.knightReach, p.front(Y)) && p.d(N, nk) < p.d(N, pk) - tempo) return true;
    // Rule 13. Doubled pawns: the knight side's king reaches the promotion
    // square first.
    if (p.filesApart == 0) {
        const int promo = 56 + fileOf(P) - 1;
        const int m = std::min(8 - p.highRank, p.d(promo, pk));
        if (rankOf(pk) < 5 ? p.d(promo, nk) < m : p.d(promo, nk) < m - tempo) return true;
    }
    // Rule 14. Each pawn alone is a table draw (asked only with the pawn
    // side's king low on the board).
    bool drawP = false, drawQ = false;
    if (rankOf(pk) < 4 || onEither(pk, A4, H4)) {
        drawP = f.probe(W_PAWN, P, pk, nk, side) == 0;
        drawQ = f.probe(W_PAWN, Q, pk, nk, side) == 0;
    }
    // Rule 15. The knight controls the path of the other pawn.
    const bool span = !p.pawnOn(FILE_BB[1] | FILE_BB[8]);
    const bool controlP = p.controls(P, span), controlQ = p.controls(Q, span);
    if ((drawP && controlQ) || (drawQ && controlP)) return true;
    // Rules 16 to 18.
    if (knightOutplayed(p)) return false;
    if (in(pk, C8_F8) && p.pawnOn(FILE_BB[1] | FILE_BB[8]) && p.pawnOn(CENTRE4) && rankOf(nk) == 8) return false;
    if (onEither(pk, A8, H8) && p.sixthRankPawnNear(pk)) return false;
    // Rule 19. The king in front of one pawn, the knight on the other's path.
    return (in(nk, p.front(P)) && controlQ) || (in(nk, p.front(Q)) && controlP);
}
