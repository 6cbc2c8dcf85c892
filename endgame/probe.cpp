// The probe of the generated tables: a king and one piece against a bare
// king, of either colour, scored with its distance to mate.
#include "core/tables.h"
#include "endgame/endgame_tables.h"

// A win in n moves scores one point above the search's own score for the
// same mate and a loss exactly like it, so every decided table value lies
// beyond the mate threshold.
int EndgameTables::probeBitbase(int piece, int pieceSquare, int whiteKing, int blackKing, int sideToMove, int ply) {
    // Step 1. The side with the piece plays White.
    int strongKing = whiteKing, weakKing = blackKing, side = sideToMove;
    if (piece >= EMPTY && piece <= B_KING && COLOR_OF[piece] == BLACK) {
        strongKing = FLIP_SQUARE[blackKing];
        weakKing = FLIP_SQUARE[whiteKing];
        pieceSquare = FLIP_SQUARE[pieceSquare];
        piece = COLOR_SWAP[piece];
        side = 1 - sideToMove;
    }

    // Step 2. The table of the piece; a lone minor piece is a draw that is
    // not counted as a probe.
    if (piece == W_KNIGHT || piece == W_BISHOP) return 0;
    const Bitbase* table = piece == W_PAWN ? kpk : piece == W_ROOK ? krk : piece == W_QUEEN ? kqk : nullptr;
    ++tbHits;
    if (!table) return 0;

    // Step 3. The score of the stored value.
    return bitbaseScore(table->value(PIECE_TYPE[piece], strongKing, weakKing, pieceSquare, side), ply);
}
