// Bishop and one or two rook pawns against a bare king: with every pawn on
// one rook file and a bishop that cannot cover the promotion corner, the
// weak king draws when it is, or gets, close enough to the corner.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// The strong side plays White: K and B its king and bishop, P its most
// advanced pawn and Q that pawn's promotion corner; k the weak king. A holds
// the squares P attacks, and those of a second pawn directly behind it.
struct KbpkRules : Frame {
    KbpkRules(const Evaluator& e, int strong)
        : Frame(e, strong),
          K(king(WHITE)),
          B(man(WHITE, BISHOP)),
          P(msb(men(WHITE, PAWN))),
          k(king(BLACK)),
          Q(56 + P % 8),
          A(pawnAttacks(WHITE, P) | (in(P - 8, men(WHITE, PAWN)) ? pawnAttacks(WHITE, P - 8) : 0)),
          menOnBoard(e.board->menCount) {}
    const int K, B, P, k, Q;
    const u64 A;
    const int menOnBoard;

    bool isDraw() const;
};

bool KbpkRules::isDraw() const {
    // Step 3. The bishop controls the corner.
    if (colorOf(B) == colorOf(Q)) return false;

    // Step 4. The weak king on or next to the corner.
    const int dk = distance(k, Q);
    if (dk <= 1) return true;

    // Step 5. The weak king to move steps into the corner's reach.
    int n = 0;
    if (side == BLACK) {
        const u64 steps = outside(kingSteps(k) & (bit(Q) | kingSteps(Q)), kingSteps(K) | A);
        if (rankOf(P) < 6 && distance(K, Q) > 2 && steps) return true;
    } else {
        n = 1;
    }

    // Steps 6 to 9. Margins in the strong side's favour.
    if (menOnBoard == 4 && rankOf(P) == 2) ++n;
    if (menOnBoard == 5 && rankOf(P) == 6 && meets(A, RANK_BB[6])) ++n;
    if (meets(diagonals(B), knightJumps(Q) | A)) ++n;
    if (rankOf(K) > 2) ++n;
    if (menOnBoard == 5) n = std::min(n, 2);

    // Step 10. The weak king is as near to the corner as the strong king and
    // the pawn, with the margin.
    return dk <= distance(K, Q) - n && dk <= distance(P, Q) - n;
}

}  // namespace

bool isDrawKBPK(const Evaluator& e) {
    const Board& b = *e.board;
    // Step 1. Every pawn on one rook file.
    const u64 pawns = b.pieceBB[W_PAWN] | b.pieceBB[B_PAWN];
    const u64 rookFiles = FILE_BB[1] | FILE_BB[8];
    if (outside(pawns, rookFiles) || ((pawns & FILE_BB[1]) && (pawns & FILE_BB[8]))) return false;
    // Step 2. The frame.
    return KbpkRules(e, b.pieceBB[W_PAWN] ? WHITE : BLACK).isDraw();
}
