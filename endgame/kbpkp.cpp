// Bishop and rook pawn against pawn with the wrong bishop: the weak king
// reaches or holds the promotion corner that the bishop cannot control, and
// the weak pawn is too slow to matter. Only the bishop side to move is judged.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// The bishop side plays White: K, B, P its king, bishop and pawn (P moving
// toward rank 8), k and p the weak king and pawn. Q is P's promotion square
// and q the rank-1 square of p's file.
struct KbpkpRules : Frame {
    KbpkpRules(const Evaluator& e, int bishopSide)
        : Frame(e, bishopSide),
          K(king(WHITE)),
          B(man(WHITE, BISHOP)),
          P(man(WHITE, PAWN)),
          k(king(BLACK)),
          p(man(BLACK, PAWN)),
          Q(56 + P % 8),
          q(p % 8) {}
    const int K, B, P, k, p, Q, q;

    bool isDraw() const;
    bool wrongBishop() const;
};

// Step 3. A rook pawn, a bishop that does not control the promotion square,
// and a weak pawn that is not too fast.
bool KbpkpRules::wrongBishop() const {
    if (fileOf(P) != 1 && fileOf(P) != 8) return false;
    if (colorOf(B) == colorOf(Q)) return false;
    const int rp = rankOf(p);
    if (rp <= 3 && distance(p, K) - rp + 2 > distance(p, k)) return false;
    if (rp <= 3 && distance(K, q) > rp) return false;
    if (rp == 4) {
        if (in(p, EDGE) && in(k, CENTRE16) && !in(B, CENTRE16)) return false;
        if (in(B, EDGE & zone2(K)) && onDiagonalOf(B, K)) return false;
    }
    if (rp == 5 && in(p, EDGE) && in(k, CENTRE4) && in(B, CORNERS)) return false;
    return true;
}

bool KbpkpRules::isDraw() const {
    if (!wrongBishop()) return false;
    const bool pawnsApart = !in(p, pawnAttacks(WHITE, P)) && !in(B, beyond(k, p));

    // Step 4. The weak king on or next to the promotion square.
    if (rankOf(p) > 2 && pawnsApart && (k == Q || nextTo(k, Q))) return true;

    // Step 5. The weak king a knight's jump from it, the pawn and its king
    // still far back.
    if (rankOf(p) > 2 && rankOf(P) < 5 && rankOf(K) <= rankOf(P) && pawnsApart && knightJumpFrom(k, Q)) return true;

    // Step 6. Two patterns in which the weak king is driven off.
    const int stop = P + 8;
    if (rankOf(k) == 8 && onDiagonalOf(k, stop) && !in(k, CENTER_CROSS | CORNERS_2X2) &&
        meets(kingSteps(k) & diagonals(B), CORNERS_2X2))
        return false;
    if (k == stop && p == k + 8 && in(k, zone2(K) & sameColorAs(B))) return false;

    // Step 7. The weak king wins the race to the corner.
    if (in(p, ray(DIR_N, P)) && rankOf(k) != 8 && !(rankOf(p) == 7 && onDiagonalOf(p, B))) {
        const int t = in(k, LONG_DIAGONALS), u = k == p - 8, r = rankOf(p) == 7;
        if (distance(k, Q) < distance(K, Q) - u - t - r - 1) return true;
    }

    // Step 8. In a quiet position, the weak king's distance to the corner
    // against the pawn's and the strong king's, with margins.
    if (isQuietForDrawVerdict(eval)) {
        const int a = B == p - 8 && rankOf(B) == 6 && in(B, adjacentFiles(P));
        const int b = meets(kingSteps(p) & diagonals(B) & passedSpan(WHITE, P) & zone2(k), CORNERS_2X2);
        const int c = rankOf(K) >= 3 && rankOf(K) >= rankOf(P);
        const int n = c + in(p, zone3(Q)) + in(B, squareSet({D8, E8})) + b + a;
        const int m = std::min(n + (rankOf(P) == 2), 2 + (rankOf(K) < 3));
        const int dk = distance(k, Q);
        if (dk < 8 - rankOf(P) - m && dk < distance(K, Q) - std::min(n, 2)) return true;
    }

    // Step 9.
    return false;
}

}  // namespace

bool isDrawKBPKP(const Evaluator& e) {
    const Board& b = *e.board;
    // Step 1. Only the bishop side to move is judged; step 2 is the frame.
    const int bishopSide = b.pieceBB[W_BISHOP] ? WHITE : BLACK;
    if (b.sideToMove != bishopSide) return false;
    return KbpkpRules(e, bishopSide).isDraw();
}
