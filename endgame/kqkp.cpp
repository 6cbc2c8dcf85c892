// Queen against a pawn on its seventh rank supported by its king.
//
// The pawn side draws when it can take the queen into a drawn ending, and a
// rook or bishop pawn draws when the queen side's king is too far away to
// help and the defending king can shelter in front of or beside the pawn.
// A short list of positions marks the exceptions the rules would miss.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "endgame/kqkp.h"
#include "endgame/recognizers.h"
#include "endgame/rules.h"

#include "data/kqkp_exceptions.inc"

std::span<const u32> kqkpExceptions() { return KQKP_EXCEPTIONS; }

namespace {

constexpr u64 RANK1 = RANK_BB[1];
constexpr u64 RANK2 = RANK_BB[2];

// The position in the frame where the queen side plays White with its king
// on files a-d, and the sets every rule reads. The pawn moves toward rank 1.
struct QueenAgainstPawn {
    explicit QueenAgainstPawn(const Evaluator& e) : f(e, e.board->pieceBB[W_QUEEN] ? WHITE : BLACK) {
        if (fileOf(f.man(WHITE, KING)) >= 5) f.mirrorFiles();
        K = f.man(WHITE, KING);
        k = f.man(BLACK, KING);
        Q = f.man(WHITE, QUEEN);
        P = f.man(BLACK, PAWN);
        promo = fileOf(P) - 1;
        occ = bit(K) | bit(k) | bit(Q) | bit(P);
        QA = f.board.queenAttacksFrom(Q, occ);
        kingGuards = f.kingSteps(K);
        kingAttacks = f.kingSteps(k);
        safe = QA & ~f.pawnAttacks(BLACK, P) & ~bit(K) & (kingGuards | ~kingAttacks);
        // A pawn on the line from the queen to its king only counts as free
        // when the queen side's king shields the line.
        const bool pinned = in(k, f.beyond(Q, P)) && !in(K, f.between(Q, k));
        canPush = !f.inCheck && !in(P - 8, occ) && !pinned;
        check = in(K, f.queenLines(promo)) && (f.between(promo, K) & occ & ~bit(P)) == 0;
    }

    Frame f;
    int K, k, Q, P, promo;
    u64 occ, QA, kingGuards, kingAttacks, safe;
    bool canPush, check;

    int d(int a, int b) const { return f.distance(a, b); }
    // The squares beyond `to` on the line from `from` along a rank or file of `to`.
    u64 straightBeyond(int from, int to) const { return f.beyond(from, to) & f.rookLines(to); }
    // The squares above s on its file.
    u64 above(int s) const { return f.ray(DIR_N, s); }
    bool queenTakesPromoSafely() const { return in(promo, safe); }
    // Some square next to both the promotion square and k is neither the
    // pawn's nor attacked by the queen: the defending king has a shelter.
    bool shelterByPromo() const { return meets(f.kingSteps(promo) & kingAttacks, ~bit(P) & ~QA); }
    // The queen side's king on rank 5 with k diagonally below the pawn.
    bool kingOnFifthOverPawn() const { return rankOf(K) == 5 && in(k, f.pawnAttacks(BLACK, P)); }
    bool kingOnD6OverK() const { return K == D6 && fileOf(k) == 4 && in(k, f.beyond(Q, K)); }
    bool queenBehindPawnOnSecond() const { return in(Q, RANK2) && in(Q, f.beyond(k, P)); }
    bool bishopPawn() const { return fileOf(P) == 3 || fileOf(P) == 6; }
    bool rookPawn() const { return fileOf(P) == 1 || fileOf(P) == 8; }

    // A rook pawn on its seventh with k next to the promotion square, not
    // cut off behind K, and K far away.
    bool rookPawnShelter() const {
        return rookPawn() && f.nextTo(k, promo) && !in(k, straightBeyond(Q, K)) && d(promo, K) > 4;
    }

    int key() const { return K << 18 | k << 12 | Q << 6 | P; }
};

// Step 1 of the pawn side to move: a capture of the queen. The verdict is
// the table of what is left: no draw when any probe finds a win for the
// pawn side. The probes stop at the first that decides, so the table hits
// count what was probed.
bool captureOfQueen(const QueenAgainstPawn& p, bool pawnTakes, bool kingTakes) {
    const Frame& f = p.f;
    bool won = false;
    if (pawnTakes) {
        if (rankOf(p.P) == 2)
            won = f.probe(B_QUEEN, p.Q, p.K, p.k, WHITE) != 0 || f.probe(B_ROOK, p.Q, p.K, p.k, WHITE) != 0;
        else
            won = f.probe(B_PAWN, p.Q, p.K, p.k, WHITE) != 0;
    }
    if (kingTakes && !won) won = f.probe(B_PAWN, p.P, p.K, p.Q, WHITE) != 0;
    return !won;
}

// The reasons of step 5 that send the position to the bishop-pawn test
// directly: the queen side has a mating net or a forcing line against the
// king in front of its pawn.
bool queenHasReason(const QueenAgainstPawn& p) {
    const Frame& f = p.f;
    const int K = p.K, k = p.k, Q = p.Q;
    const u64 nearBoth = f.kingSteps(k) & p.kingGuards;
    const bool nearBothOnQueenLine = meets(nearBoth, f.queenLines(Q));
    if (!p.check) {
        if (!meets(p.kingAttacks & ~RANK2 & ~bit(p.promo), ~p.kingGuards) && nearBothOnQueenLine) return true;
        if (!meets(p.kingAttacks & INNER, ~p.kingGuards & ~p.QA) &&
            (meets(f.queenLines(k) & p.safe, EDGE) || (in(k, RANK2) && in(k, f.beyond(Q, K)))))
            return true;
        if (in(k, EDGE) && meets(f.rookLines(k) & p.safe, RING2)) return true;
    }
    if (in(k, EDGE) && f.knightJumpFrom(K, k) && meets(f.rookLines(k) & p.safe & EDGE, f.zone2(k))) return true;
    if (rankOf(K) > 2 &&
        ((p.d(k, K) <= 2 && in(k, f.pawnAttacks(BLACK, p.P))) ||
         (rankOf(k) == 1 && std::abs(fileOf(k) - fileOf(K)) == 1)) &&
        nearBothOnQueenLine)
        return true;
    return false;
}

// The promotion would check a king on the edge that stands close to k.
bool queenHasCheckingNet(const QueenAgainstPawn& p) {
    const Frame& f = p.f;
    const int dk = p.d(p.K, p.k);
    return p.check && !f.inCheck && in(p.K, EDGE) &&
           (dk == 2 || (dk == 3 && std::abs(fileOf(p.K) - fileOf(p.k)) <= 1 && in(p.Q, CORNERS) &&
                        f.nextTo(p.Q, p.K)));
}

// Step 7: the ways the queen side stops the pawn or wins the promoted
// queen. Any one of them sends the position to the bishop-pawn test.
bool queenStopsPawn(const QueenAgainstPawn& p) {
    const Frame& f = p.f;
    const int K = p.K, k = p.k, Q = p.Q, P = p.P, promo = p.promo;
    const int fileP = fileOf(P), fileK = fileOf(K), filek = fileOf(k), fileQ = fileOf(Q);
    // a
    if (p.queenTakesPromoSafely()) return true;
    if (fileQ == fileP && rankOf(Q) > rankOf(P) && (f.between(Q, promo) & p.occ) == bit(P)) return true;
    // b
    if (f.nextTo(K, promo) && !f.nextTo(k, promo)) return true;
    // c
    if (meets(f.beyond(promo, k), p.safe) && p.d(k, P) != 1) return true;
    // d
    if (in(promo, f.beyond(Q, K)) && (!f.nextTo(K, promo) || f.nextTo(k, promo))) return true;
    // e
    if (rankOf(k) == 1 && p.d(k, P) > 2 && p.d(k, K) <= 3) return true;
    // f
    if (!p.check) {
        const bool safeAboveK = meets(p.above(k), p.safe);
        if (in(k, EDGE) && in(k, f.passedSpan(WHITE, P)) && safeAboveK) return true;
        if (p.rookPawn() && std::abs(filek - fileP) == 1 && safeAboveK && p.d(k, K) <= 2) return true;
    }
    // g
    if (in(Q, EDGE) && in(Q, f.beyond(P, K)) && p.d(Q, K) > 2) return true;
    // h
    if (!meets(p.kingAttacks & ~RANK_BB[rankOf(k)] & ~RANK1, ~p.kingGuards))
        return true;
    // i
    if (std::abs(filek - fileP) == 1 && meets(p.above(k), p.safe) &&
        !meets(p.kingAttacks & ~f.fileMask(k) & ~f.fileMask(P), ~p.kingGuards))
        return true;
    // j
    if (p.d(Q, K) > 3 && std::abs(fileQ - fileP) == 1 && std::abs(fileQ - fileK) == 1 &&
        !meets(p.kingGuards & f.adjacentFiles(K) & ~f.fileMask(Q), ~f.kingSteps(promo) & ~p.kingAttacks))
        return true;
    // k
    if (f.nextTo(k, P) && p.rookPawn() && p.d(K, k) <= 3) return true;
    // l
    if (filek == fileP && meets(p.kingAttacks & p.safe, RING2)) return true;
    // m
    if (rankOf(k) == 2 && f.knightJumpFrom(K, k) && rankOf(K) == 4 && meets(RANK2 & p.safe, f.ring3(K))) return true;
    // n
    if (rankOf(K) == 1 && rankOf(Q) == 2 && p.d(K, Q) > 3 && p.d(promo, K) <= p.d(promo, Q)) return true;
    // o
    if (in(k, EDGE) && p.d(k, K) <= 2 && in(k, f.beyond(Q, K))) return true;
    // p
    if (in(k, CORNERS) && p.d(k, K) <= 3 && in(k, p.straightBeyond(Q, K))) return true;
    return false;
}

// Step 8: a bishop pawn draws when the defending king keeps a shelter next
// to the promotion square out of the queen's reach and the queen side's
// king is too far away.
bool bishopPawnDraws(const QueenAgainstPawn& p) {
    const Frame& f = p.f;
    const int K = p.K, k = p.k, Q = p.Q, P = p.P;
    if (!p.canPush || !p.bishopPawn()) return false;
    if (in(Q, f.beyond(p.promo, K)) && !f.nextTo(Q, K)) return false;
    if (!meets(f.kingSteps(P) & p.kingAttacks & ~f.pawnAttacks(WHITE, P) & ~f.zone3(K), ~p.QA)) return false;
    if (fileOf(K) == 2 && fileOf(k) == 6) return false;
    if (p.queenBehindPawnOnSecond()) return false;
    if (rankOf(K) == 5 && (in(k, f.pawnAttacks(BLACK, P)) || fileOf(Q) == fileOf(P))) return false;
    if (p.kingOnD6OverK()) return false;
    if (p.d(K, k) <= 3) return false;
    if (p.queenTakesPromoSafely()) return false;
    return p.shelterByPromo();
}

bool pawnSideToMove(const QueenAgainstPawn& p) {
    const Frame& f = p.f;
    // Step 1. Captures of the queen.
    const bool pawnTakes = in(p.Q, f.pawnAttacks(BLACK, p.P));
    const bool kingTakes = f.nextTo(p.k, p.Q) && !f.nextTo(p.K, p.Q);
    if (pawnTakes || kingTakes) return captureOfQueen(p, pawnTakes, kingTakes);
    // Step 2.
    if (rankOf(p.P) != 2) return false;
    // Step 3. Rook pawn.
    if (p.rookPawnShelter() && !in(p.Q, f.beyond(p.promo, p.K) & f.diagonals(p.K))) return true;
    // Step 4. The exceptions.
    const u32 key = u32(p.key());
    if (std::find(std::begin(KQKP_EXCEPTIONS), std::end(KQKP_EXCEPTIONS), key) != std::end(KQKP_EXCEPTIONS))
        return false;
    // Steps 5 and 6.
    const bool reason = queenHasReason(p) || queenHasCheckingNet(p);
    if (!p.canPush) return false;
    // Step 7.
    if (reason || queenStopsPawn(p)) return bishopPawnDraws(p);
    return true;
}

bool queenSideToMove(const QueenAgainstPawn& p) {
    const Frame& f = p.f;
    const int K = p.K, k = p.k, P = p.P;
    // Step 1. Bishop pawn.
    if (in(P, RANK2) && p.bishopPawn() && p.canPush && p.d(K, k) > 3 && !p.queenTakesPromoSafely() &&
        p.shelterByPromo() && !p.kingOnFifthOverPawn() && !p.kingOnD6OverK() && !p.queenBehindPawnOnSecond()) {
        if (f.nextTo(k, P) && !in(k, f.pawnAttacks(WHITE, P)) && !(fileOf(K) == 2 && fileOf(k) == 6)) return true;
        if (p.d(k, P) <= 2 && rankOf(k) <= 2 && p.d(K, P) >= 4 && !in(P, p.safe) && !in(p.promo, f.beyond(p.Q, K)))
            return !(K == C6 && fileOf(P) == 3 && in(P, f.beyond(p.Q, K)));
    }
    // Step 2. Rook pawn.
    return in(P, RANK2) && p.rookPawnShelter();
}

}  // namespace

bool isDrawKQKP(const Evaluator& e) {
    const QueenAgainstPawn p(e);
    return p.f.side == BLACK ? pawnSideToMove(p) : queenSideToMove(p);
}
