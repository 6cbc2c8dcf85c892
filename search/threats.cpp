// Bitboard tests the search's pruning and reduction rules ask about a move
// before (or, at the root, after) it is made: does it give check, does it
// escape or create a threat, does it answer the threat the null move found.
//
// Each colour-dependent test has one body on the colour of the moving piece
// and two thin named entry points.
#include "core/board.h"
#include "core/tables.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

namespace {

constexpr u64 NOT_FILE_A = ~FILE_BB[1];
constexpr u64 NOT_FILE_H = ~FILE_BB[8];

// The squares the pawns of colour C attack.
template <int C>
constexpr u64 pawnAttackSpan(u64 pawns) {
    if constexpr (C == WHITE) return ((pawns << 7) & NOT_FILE_H) | ((pawns << 9) & NOT_FILE_A);
    else return ((pawns >> 7) & NOT_FILE_A) | ((pawns >> 9) & NOT_FILE_H);
}

}  // namespace

// The squares the moving piece attacks from its target, through the
// occupancy as it stands (the from-square still counts as occupied). A pawn
// uses its own attack pattern even when it promotes. A king attacks nothing
// here, except that castling counts the attacks of the rook from the square
// it lands on (next to the king's target, towards the centre).
template <int Us>
u64 Board::attacksOfMoverFrom(Move m) const {
    const int to = moveTo(m);
    switch (PIECE_TYPE[moveMover(m)]) {
    case PAWN: return pawnAttacks[Us][to];
    case KNIGHT: return knightAttacks[to];
    case BISHOP: return bishopAttacksFrom(to, occupiedBB);
    case ROOK: return rookAttacksFrom(to, occupiedBB);
    case QUEEN: return queenAttacksFrom(to, occupiedBB);
    case KING:
        if (!isCastlingMove(m)) return 0;
        return rookAttacksFrom(FILE_OF[to] == 3 ? to + 1 : to - 1, occupiedBB);
    default: return 0;
    }
}

// 1 when the moving piece attacks the enemy king from its target (a direct
// check), 2 when leaving its from-square (or, for en passant, removing the
// captured pawn too) uncovers one of our sliders on that king, else 0. The
// direct test comes first, so a move that does both answers 1.
//
// The bitboards are taken as they stand. The main search asks before making
// the move: then a promotion is judged by the pawn's attacks, so the new
// piece's own check is not seen, and a castling rook is read with the king
// still on its square, so a check along the back rank through that square
// is not seen either. The root asks after making the move: then a promoted
// piece that checks answers 2 when the pawn's from-square lay on a line of
// the king, and the castling rook is read with the king gone.
template <int Us>
int Board::givesCheckFor(Move m) const {
    constexpr int Them = 1 - Us;
    constexpr int OURS = 6 * Us;
    const int king = kingSquare[Them];
    const int from = moveFrom(m), to = moveTo(m);

    // Step 1. Direct check.
    if (attacksOfMoverFrom<Us>(m) & SQUARE_BB[king]) return 1;

    // Step 2. Only a piece on a line of the king can uncover a check; en
    // passant also removes the captured pawn, which may open a rank.
    if (!moveIsEnPassant(m) && !(queenRays[king] & SQUARE_BB[from])) return 0;

    // Step 3. Look from the king through the occupancy after the move.
    const u64 occ = (occupiedBB & SQUARE_CLEAR[from] & SQUARE_CLEAR[capturedSquare(m)]) | SQUARE_BB[to];
    if (bishopAttacksFrom(king, occ) & (pieceBB[W_BISHOP + OURS] | pieceBB[W_QUEEN + OURS])) return 2;
    if (rookAttacksFrom(king, occ) & (pieceBB[W_ROOK + OURS] | pieceBB[W_QUEEN + OURS])) return 2;
    return 0;
}

int Board::givesCheckWhite(Move m) const { return givesCheckFor<WHITE>(m); }
int Board::givesCheckBlack(Move m) const { return givesCheckFor<BLACK>(m); }

// A move creates a threat when, from its target, the piece attacks an enemy
// piece worth more than itself (pawn: any piece; knight or bishop: a rook or
// queen; rook: a queen) or any enemy piece, pawns and king included, that no
// enemy pawn defends. King moves never do.
template <int Us>
bool Board::createsThreatFor(Move m) const {
    constexpr int THEIRS = 6 * (1 - Us);
    const int type = PIECE_TYPE[moveMover(m)];
    if (type == KING) return false;

    const u64 rooksAndQueens = pieceBB[W_ROOK + THEIRS] | pieceBB[W_QUEEN + THEIRS];
    u64 moreValuable = 0;
    switch (type) {
    case PAWN: moreValuable = pieceBB[W_KNIGHT + THEIRS] | pieceBB[W_BISHOP + THEIRS] | rooksAndQueens; break;
    case KNIGHT:
    case BISHOP: moreValuable = rooksAndQueens; break;
    case ROOK: moreValuable = pieceBB[W_QUEEN + THEIRS]; break;
    default: break;
    }
    const u64 defendedByPawns = pawnAttackSpan<1 - Us>(pieceBB[W_PAWN + THEIRS]);
    const u64 undefended = colorBB[1 - Us] & ~defendedByPawns;
    return attacksOfMoverFrom<Us>(m) & (moreValuable | undefended);
}

bool Board::createsThreat(Move m) const {
    return COLOR_OF[moveMover(m)] == WHITE ? createsThreatFor<WHITE>(m) : createsThreatFor<BLACK>(m);
}

// An active move is worth keeping at late move numbers: it takes a piece out
// of a pawn's attack (or a rook, queen or king out of a knight's), pushes a
// pawn that no enemy pawn can stop any more, or creates a threat, and it
// does not lose material on its target square.
template <int Us>
bool Board::isActiveQuietMoveFor(const Evaluator& evaluator, Move m) const {
    constexpr int THEIRS = 6 * (1 - Us);
    const int mover = moveMover(m), from = moveFrom(m), to = moveTo(m);
    const bool candidate =
        (pawnAttacks[Us][from] & pieceBB[W_PAWN + THEIRS]) ||
        (SeePieceValue[mover] >= SeePieceValue[W_ROOK] && (knightAttacks[from] & pieceBB[W_KNIGHT + THEIRS])) ||
        (mover == W_PAWN + 6 * Us && !(evaluator.PassedPawnMask[Us][to] & pieceBB[W_PAWN + THEIRS])) ||
        createsThreatFor<Us>(m);
    return candidate && seeAtLeast(m, 0);
}

bool Board::isActiveQuietMoveWhite(const Evaluator& evaluator, Move m) const {
    return isActiveQuietMoveFor<WHITE>(evaluator, m);
}
bool Board::isActiveQuietMoveBlack(const Evaluator& evaluator, Move m) const {
    return isActiveQuietMoveFor<BLACK>(evaluator, m);
}

// Whether m answers the threat, the opponent's best reply to our null move:
// the threatened piece moves away; an even or favourable capture is met by
// attacking or defending its target; a promotion by covering its square; a
// slider's move is blocked by interposing on its path.
bool Board::parriesThreat(Move threat, Move m) const {
    if (threat == 0) return false;
    const int target = moveTo(threat);
    if (moveFrom(m) == target) return true;
    if (isCapture(threat) && SeePieceValue[moveMover(threat)] >= SeePieceValue[moveCaptured(threat)] &&
        moveAttacksSquare(m, target))
        return true;
    if (isPromotionMove(threat) && (moveTo(m) == target || moveAttacksSquare(m, target))) return true;
    return between[moveFrom(threat)][target] & SQUARE_BB[moveTo(m)];
}
