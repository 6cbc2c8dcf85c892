// Two pawns against one: the lone pawn stands on a rook file, blocked by
// one of the two enemy pawns, and the other pawn cannot be made to win.
#include "endgame/recognizers.h"
#include "endgame/rules.h"

namespace {

// The region of free-pawn squares, by the rank of the blocking pawn (2 to
// 4), from which the free pawn still wins.
constexpr u64 WINNING_REGION[5] = {0, 0, 0x070707070f1f3f07ULL, 0x0707070f1f3f7f07ULL, 0x07070f1f3f7fff07ULL};

// The side with two pawns plays White; the lone black pawn w stands on file
// a, blocked by the white pawn B directly below it; F is the free pawn.
struct KppkpRules : Frame {
    KppkpRules(const Evaluator& e, int strong) : Frame(e, strong) {}
    bool isDraw();
};

bool KppkpRules::isDraw() {
    // Step 1. The lone pawn on a rook file with an enemy pawn in front of it.
    int w = man(BLACK, PAWN);
    const u64 strongPawns = men(WHITE, PAWN);
    if (!in(w - 8, strongPawns) || (fileOf(w) != 1 && fileOf(w) != 8)) return false;

    // Step 2. The lone pawn on file a.
    if (fileOf(w) == 8) mirrorFiles();
    w = man(BLACK, PAWN);
    const int B = w - 8;
    const int F = lsb(outside(men(WHITE, PAWN), bit(B)));
    const int K = king(WHITE), k = king(BLACK);
    const bool strongToMove = side == WHITE;

    // Step 3. A far advanced free pawn with its king on the back rank: the
    // pawn alone must win.
    if (rankOf(F) >= 6 && fileOf(F) <= 6 && (rankOf(K) == 1 || (!strongToMove && rankOf(K) == 2)) &&
        !in(w, pawnAttacks(WHITE, F)) && probe(W_PAWN, F, K, k, side) == 0)
        return true;

    // Step 4.
    if (rankOf(B) > 4 || rankOf(F) > 6) return false;

    // Step 5. The strong king beside or behind the free pawn, or the weak
    // king blocking it with the strong king near.
    if (!in(K, sideSquares(F)) && !in(K, passedSpan(BLACK, F)) && !(k == F + 8 && in(K, zone2(F)))) return false;

    if (!strongToMove) {
        // Step 6. The weak side to move.
        if (k == F + 8 && rankOf(K) >= 7 && rankOf(w) == 3) return false;
        if (rankOf(k) < rankOf(F) - 1) return false;
        const u64 steps16 = (F + 16 < 64 ? kingSteps(F + 16) : 0) | (K + 16 < 64 ? kingSteps(K + 16) : 0);
        if (!in(k, steps16)) return false;
        if (rankOf(F) == 6 && (k != F + 8 || (in(k, CENTER_CROSS) && rankOf(w) == 4))) return false;
    } else {
        // Step 7. The strong side to move.
        if (rankOf(k) < rankOf(F)) return false;
        if (k - 16 != K && k - 16 != F) return false;
        if (rankOf(F) == 6 && k == F + 16 && in(K, sideSquares(F))) return false;
    }

    // Step 8.
    return !in(F, WINNING_REGION[rankOf(B)]);
}

}  // namespace

bool isDrawKPPKP(const Evaluator& e) {
    const Board& b = *e.board;
    return KppkpRules(e, b.pieceCount[W_PAWN] == 2 ? WHITE : BLACK).isDraw();
}
