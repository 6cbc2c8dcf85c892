// Read-only attack and legality queries on the board. Each one is a handful
// of table look-ups; the generators lean on them for every move that might
// be illegal, and the search for its stored moves and its threat test.
#include "core/bitboard.h"
#include "core/board.h"

// The side to move is in check when an enemy knight, pawn or slider attacks
// its king. The enemy king is left out: a king never gives check.
bool Board::isInCheck() const {
    const int k = kingSquare[sideToMove];
    if (k == NO_SQUARE) return false;
    return sideToMove == WHITE ? kingAttackedAfter<WHITE>(k, occupiedBB, ~u64(0))
                               : kingAttackedAfter<BLACK>(k, occupiedBB, ~u64(0));
}

// A set-up position is acceptable when each colour has exactly one king and
// the side that has just "moved" could not be captured.
bool Board::isLegalPosition() const {
    if (pieceCount[W_KING] != 1 || pieceCount[B_KING] != 1) return false;
    return !attacksEnemyKing(pieceBB, sideToMove);
}

// Unlike the check test this one counts the king among the attackers, so two
// adjacent kings are caught. It reads only the given bitboards and the attack
// tables, so a position can be judged before it is set up.
bool Board::attacksEnemyKing(const u64 (&pieces)[13], int side) const {
    u64 occupied = 0;
    for (int p = W_PAWN; p <= B_KING; ++p) occupied |= pieces[p];
    const u64 king = pieces[makePiece(1 - side, KING)];
    if (!king) return false;
    const int k = lsb(king);
    const int b = 6 * side;
    return (kingAttacks[k] & pieces[W_KING + b]) || (knightAttacks[k] & pieces[W_KNIGHT + b]) ||
           (pawnAttacks[1 - side][k] & pieces[W_PAWN + b]) ||
           (rookAttacksFrom(k, occupied) & (pieces[W_ROOK + b] | pieces[W_QUEEN + b])) ||
           (bishopAttacksFrom(k, occupied) & (pieces[W_BISHOP + b] | pieces[W_QUEEN + b]));
}

bool Board::isAttackedByWhiteXrayKing(int s) const { return isAttackedByXrayKing<WHITE>(s); }
bool Board::isAttackedByBlackXrayKing(int s) const { return isAttackedByXrayKing<BLACK>(s); }

// Whether a slider of the given colour attacks s once a piece has gone from
// `from` to `to`. The check evasions use it for pawn pushes, whose only way
// to expose the king is to open a line.
bool Board::exposedToWhiteSlider(int from, int to, int s) const {
    return s != NO_SQUARE && uncoversKing<BLACK>(s, from, to);
}
bool Board::exposedToBlackSlider(int from, int to, int s) const {
    return s != NO_SQUARE && uncoversKing<WHITE>(s, from, to);
}

namespace {

// The full legality test of a non-king move of Us, also exact in check: a
// move that neither captures the checker nor blocks its line leaves the
// checker in the attack test, and in a double check one checker remains.
template <int Us>
bool keepsKingSafe(const Board& board, int k, Move m) {
    const int f = moveFrom(m), t = moveTo(m);
    if (!board.state().inCheck) {
        // Not in check, so only a pin can make the move illegal. An
        // en-passant capture also takes a pawn off the line beyond the
        // victim's square.
        bool mayBePinned = board.enemySliderBeyond<Us>(k, f);
        if (moveIsEnPassant(m) && EP_VICTIM[t] != NO_SQUARE)
            mayBePinned = mayBePinned || board.enemySliderBeyond<Us>(k, EP_VICTIM[t]);
        if (!mayBePinned) return true;
    } else if (!isCapture(m) && !(board.queenRays[k] & SQUARE_BB[t])) {
        // In check, a non-capture must at least land on a line through the king.
        return false;
    }
    if (!isCapture(m)) {
        const u64 occ = (board.occupiedBB & SQUARE_CLEAR[f]) | SQUARE_BB[t];
        return !board.kingAttackedAfter<Us>(k, occ, ~u64(0));
    }
    const int v = capturedSquare(m);
    const u64 occ = (board.occupiedBB & SQUARE_CLEAR[f] & SQUARE_CLEAR[v]) | SQUARE_BB[t];
    return !board.kingAttackedAfter<Us>(k, occ, SQUARE_CLEAR[v]);
}

}  // namespace

// Whether the pseudo-legal non-king move m of the side to move keeps its king
// on k safe. A board without that king has nothing to expose.
bool Board::isLegal(int k, Move m) const {
    if (k == NO_SQUARE) return true;
    return sideToMove == WHITE ? keepsKingSafe<WHITE>(*this, k, m) : keepsKingSafe<BLACK>(*this, k, m);
}

// The generators call the bodies directly, knowing that the king is there.
bool Board::isLegalQuietWhite(Move m) const { return kingSquare[WHITE] == NO_SQUARE || legalQuiet<WHITE>(m); }
bool Board::isLegalQuietBlack(Move m) const { return kingSquare[BLACK] == NO_SQUARE || legalQuiet<BLACK>(m); }
bool Board::isLegalCaptureWhite(Move m) const {
    return kingSquare[WHITE] == NO_SQUARE || legalCapture<WHITE>(m);
}
bool Board::isLegalCaptureBlack(Move m) const {
    return kingSquare[BLACK] == NO_SQUARE || legalCapture<BLACK>(m);
}
bool Board::isLegalEnPassantWhite(Move m) const {
    return kingSquare[WHITE] == NO_SQUARE || legalEnPassant<WHITE>(m);
}
bool Board::isLegalEnPassantBlack(Move m) const {
    return kingSquare[BLACK] == NO_SQUARE || legalEnPassant<BLACK>(m);
}

// The search's threat test: does m bear on s, either because its piece
// attacks s from the target (a castling move also through its rook), or
// because it leaves a line through s on which a slider of either colour
// stands? Only the end points of that line are looked at, no square between.
bool Board::moveAttacksSquare(Move m, int s) const {
    const int p = moveMover(m), f = moveFrom(m), t = moveTo(m);
    if (s < 0 || s >= 64 || p > B_KING) return false;
    u64 attacks = 0;
    switch (PIECE_TYPE[p]) {
    case PAWN: attacks = pawnAttacks[COLOR_OF[p]][t]; break;
    case KNIGHT: attacks = knightAttacks[t]; break;
    case BISHOP: attacks = bishopAttacksFrom(t, occupiedBB); break;
    case ROOK: attacks = rookAttacksFrom(t, occupiedBB); break;
    case QUEEN: attacks = queenAttacksFrom(t, occupiedBB); break;
    case KING:
        attacks = kingAttacks[t];
        if (isCastlingMove(m)) {
            // The rook lands next to the king, on the side of the from-square.
            const int rookSquare = t > f ? t - 1 : t + 1;
            attacks |= rookAttacksFrom(rookSquare, occupiedBB);
        }
        break;
    default: break;
    }
    if (attacks & SQUARE_BB[s]) return true;

    const u64 beyond = lineBeyond[s][f];
    const u64 diagonalSliders =
        pieceBB[W_BISHOP] | pieceBB[W_QUEEN] | pieceBB[B_BISHOP] | pieceBB[B_QUEEN];
    const u64 straightSliders = pieceBB[W_ROOK] | pieceBB[W_QUEEN] | pieceBB[B_ROOK] | pieceBB[B_QUEEN];
    return (beyond & bishopRays[s] & diagonalSliders) || (beyond & rookRays[s] & straightSliders);
}
