// Fixed patterns around the corners and the centre files: trapped bishops,
// knights caught in a corner, rooks shut in by their own king, bishops shut
// in behind a blocked centre pawn; and the endgame scale from the material
// flag.
#include <cstdlib>

#include "core/bitboard.h"
#include "core/names.h"
#include "eval/evaluator.h"

namespace {

constexpr u64 bb(int s) { return u64(1) << s; }

// Squares where a bishop can be trapped, seen from the side that owns it.
constexpr u64 TRAP_SQUARES[2] = {bb(A6) | bb(H6) | bb(A7) | bb(H7) | bb(B8) | bb(C8) | bb(F8) | bb(G8),
                                 bb(A3) | bb(H3) | bb(A2) | bb(H2) | bb(B1) | bb(C1) | bb(F1) | bb(G1)};

// A pawn of colour c on s that its own side defends.
inline bool defendedPawn(const Board& b, const u64* allAttacks, int c, int s) {
    return b.squares[s] == makePiece(c, PAWN) && (allAttacks[c] & bb(s));
}

}  // namespace

// A bishop of Us that took a pawn next to the enemy's corner and is now shut
// in by a defended pawn. The a-side is tested first; the h-side only when the
// a-side finds nothing, so two trapped bishops cost once.
template <int Us>
void Evaluator::evaluateTrappedBishops() {
    constexpr int Them = 1 - Us;
    // Squares named from White's side; Black's are the colour-mirrored ones.
    constexpr int X = Us == WHITE ? 0 : 56;
    const Board& b = *board;
    const u64 bishops = b.pieceBB[makePiece(Us, BISHOP)];
    if (!(bishops & TRAP_SQUARES[Us])) return;
    auto trapped = [&](int bishop, int pawn) {
        return (bishops & bb(bishop ^ X)) && defendedPawn(b, allAttacks, Them, pawn ^ X);
    };
    if ((trapped(A7, B6) || trapped(B8, C7)) || (trapped(H7, G6) || trapped(G8, F7))) {
        mg[Us] += TRAPPED_BISHOP;
        eg[Us] += TRAPPED_BISHOP;
    }
    if (trapped(A6, B5) || trapped(H6, G5)) {
        mg[Us] += TRAPPED_BISHOP_A6;
        eg[Us] += TRAPPED_BISHOP_A6;
    }
}

// A knight of Us in an enemy corner whose every square of reach in the
// corner zone is covered by the enemy.
template <int Us>
void Evaluator::evaluateCornerKnights() {
    constexpr int Them = 1 - Us;
    constexpr int X = Us == WHITE ? 0 : 56;
    const Board& b = *board;
    const u64 knights = b.pieceBB[makePiece(Us, KNIGHT)];
    const int corners[2] = {A8 ^ X, H8 ^ X};
    const u64 cornerSquares[2] = {bb(A7 ^ X) | bb(B7 ^ X) | bb(A8 ^ X) | bb(B8 ^ X),
                                  bb(G7 ^ X) | bb(H7 ^ X) | bb(G8 ^ X) | bb(H8 ^ X)};
    for (int i = 0; i < 2; ++i) {
        if (!(knights & cornerSquares[i])) continue;
        const u64 reach = KingZone3[corners[i]] & attacks[Us][ATTACK_KNIGHT];
        if (!(reach & ~allAttacks[Them])) {
            mg[Us] += TRAPPED_KNIGHT.mg;
            eg[Us] += TRAPPED_KNIGHT.eg;
        }
    }
}

// A rook of Us in its corner behind its own king, whose file an own pawn
// closes on the third or fourth rank. White takes its lowest such rook and
// Black its highest.
template <int Us>
void Evaluator::evaluateShutInRooks() {
    constexpr int X = Us == WHITE ? 0 : 56;
    constexpr int NORTH = Us == WHITE ? DIR_N : DIR_S;
    constexpr u64 PAWN_RANKS = Us == WHITE ? RANKS_3_4 : RANKS_5_6;
    const Board& b = *board;
    const u64 rooks = b.pieceBB[makePiece(Us, ROOK)];
    const u64 pawns = b.pieceBB[makePiece(Us, PAWN)];
    const u64 king = b.pieceBB[makePiece(Us, KING)];
    const u64 rookSquares[2] = {bb(A1 ^ X) | bb(B1 ^ X) | bb(A2 ^ X), bb(G1 ^ X) | bb(H1 ^ X) | bb(H2 ^ X)};
    const u64 kingSquares[2] = {bb(B1 ^ X) | bb(C1 ^ X), bb(F1 ^ X) | bb(G1 ^ X)};
    for (int i = 0; i < 2; ++i) {
        const u64 shut = rooks & rookSquares[i];
        if (!shut || !(king & kingSquares[i])) continue;
        const int rook = Us == WHITE ? lsb(shut) : msb(shut);
        if (b.rays[NORTH][rook] & pawns & PAWN_RANKS) mg[Us] += ROOK_SHUT_IN;
    }
}

// The fixed patterns of both colours, then the endgame scale.
void Evaluator::evaluatePatterns() {
    const Board& b = *board;

    // Steps 1 and 2. Trapped bishops.
    evaluateTrappedBishops<WHITE>();
    evaluateTrappedBishops<BLACK>();

    // Step 3. Knights in a corner.
    evaluateCornerKnights<WHITE>();
    evaluateCornerKnights<BLACK>();

    // Step 4. Rooks shut in by their king.
    evaluateShutInRooks<WHITE>();
    evaluateShutInRooks<BLACK>();

    // Step 5. Bishops shut in behind a blocked centre pawn.
    if (b.squares[C1] == W_BISHOP && b.squares[D2] == W_PAWN && b.squares[D3] != EMPTY) mg[WHITE] += BISHOP_SHUT_IN;
    if (b.squares[F1] == W_BISHOP && b.squares[E2] == W_PAWN && b.squares[E3] != EMPTY) mg[WHITE] += BISHOP_SHUT_IN;
    if (b.squares[C8] == B_BISHOP && b.squares[D7] == B_PAWN && b.squares[D6] != EMPTY) mg[BLACK] += BISHOP_SHUT_IN;
    if (b.squares[F8] == B_BISHOP && b.squares[E7] == B_PAWN && b.squares[E6] != EMPTY) mg[BLACK] += BISHOP_SHUT_IN;

    // Step 6. The endgame scale.
    applyMaterialScale();
}

// Sets the endgame scale from the material flag: bishops of opposite colours
// draw easily, bishops of one colour a little less so (and each side gains
// for its pawns off the bishops' colour), and even pawnless material halves.
void Evaluator::applyMaterialScale() {
    const Board& b = *board;
    if (materialFlag == MATERIAL_BISHOPS_ONLY) {
        const int whiteBishop = lsb(b.pieceBB[W_BISHOP]);
        const int blackBishop = lsb(b.pieceBB[B_BISHOP]);
        const int d = std::abs(pawnCount[WHITE] - pawnCount[BLACK]);
        if (SQUARE_COLOR[whiteBishop] != SQUARE_COLOR[blackBishop]) {
            if (d < 2)
                scale = 12;
            else if (d == 2)
                scale = 64;
        } else {
            const u64 otherColor = SQUARE_COLOR_MASKS[SQUARE_COLOR[whiteBishop] == 1 ? 0 : 1];
            eg[WHITE] += SAME_BISHOP_PAWN_BONUS * popCount(b.pieceBB[W_PAWN] & otherColor);
            eg[BLACK] += SAME_BISHOP_PAWN_BONUS * popCount(b.pieceBB[B_PAWN] & otherColor);
            if (d == 0)
                scale = 64;
            else if (d == 1)
                scale = 115;
        }
    } else if (materialFlag == MATERIAL_PAWNLESS_EVEN) {
        scale = 64;
    }
}

template void Evaluator::evaluateTrappedBishops<WHITE>();
template void Evaluator::evaluateTrappedBishops<BLACK>();
template void Evaluator::evaluateCornerKnights<WHITE>();
template void Evaluator::evaluateCornerKnights<BLACK>();
template void Evaluator::evaluateShutInRooks<WHITE>();
template void Evaluator::evaluateShutInRooks<BLACK>();
