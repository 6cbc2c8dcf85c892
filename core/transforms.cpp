// Board transforms: the colour flip (ranks mirrored, colours swapped) and
// the file mirror, used by the evaluation symmetry test and the "flip" and
// "flop" commands; the set-up from lists of men, used by the passed-pawn
// test; and the castling-right tests.
#include "core/board.h"

#include <cassert>

// Mirrors the board between ranks 4 and 5 and swaps the colours, so that the
// position is the same game seen from the other side. The history restarts.
bool Board::flip() {
    const StateRecord& st = state();
    const int castling = st.castling;
    const int ep = st.epSquare;
    const int clock = st.halfmoveClock;

    // Step 1. Exchange each square of ranks 1-4 with its mirror, swapping colours.
    for (int s = 0; s < 32; ++s) {
        const int mirror = s ^ 56;
        const int low = squares[s];
        squares[s] = COLOR_SWAP[squares[mirror]];
        squares[mirror] = COLOR_SWAP[low];
    }

    // Step 2. The other side moves.
    sideToMove = 1 - sideToMove;

    // Steps 3 and 4. The en-passant square and the rights follow the mirror.
    const int newEp = ep == NO_SQUARE ? int(NO_SQUARE) : ep ^ 56;
    int newCastling = 0;
    if (canCastleWK(castling)) newCastling |= CASTLE_BK;
    if (canCastleWQ(castling)) newCastling |= CASTLE_BQ;
    if (canCastleBK(castling)) newCastling |= CASTLE_WK;
    if (canCastleBQ(castling)) newCastling |= CASTLE_WQ;

    // Steps 5 and 6. A fresh history.
    gamePly = 1;
    finishSetup(newCastling, newEp, clock);
    return true;
}

// Mirrors the board between files d and e. Castling cannot survive the
// mirror, so a position with rights is refused unless forced, and the rights
// are dropped either way.
bool Board::flop(bool force) {
    const StateRecord& st = state();

    // Step 1. Refuse to lose castling rights unless told to.
    if (st.castling != 0 && !force) return false;
    const int ep = st.epSquare;
    const int clock = st.halfmoveClock;

    // Step 2. Exchange each square of files a-d with its mirror.
    for (int s = 0; s < 64; ++s) {
        if (s % 8 >= 4) continue;
        const int mirror = s ^ 7;
        const int left = squares[s];
        squares[s] = squares[mirror];
        squares[mirror] = left;
    }

    // Steps 3 to 5. The en-passant square follows; the side to move stays.
    const int newEp = ep == NO_SQUARE ? int(NO_SQUARE) : ep ^ 7;
    gamePly = 1;
    finishSetup(0, newEp, clock);
    return true;
}

// Builds a position from two lists of men; each list ends at its first
// NO_SQUARE or after 17 entries. The history restarts at game ply 0.
void Board::setupFromPieceLists(const PieceListSetup& rec) {
    // Step 1.
    for (int& piece : squares) piece = EMPTY;

    // Step 2. Type t is the White piece code t and the Black code t + 6.
    for (int i = 0; i < 17 && rec.whiteSquares[i] != NO_SQUARE; ++i) {
        assert(rec.whiteSquares[i] >= 0 && rec.whiteSquares[i] < 64 && rec.whiteTypes[i] >= PAWN &&
               rec.whiteTypes[i] <= KING);
        squares[rec.whiteSquares[i]] = makePiece(WHITE, rec.whiteTypes[i]);
    }
    for (int i = 0; i < 17 && rec.blackSquares[i] != NO_SQUARE; ++i) {
        assert(rec.blackSquares[i] >= 0 && rec.blackSquares[i] < 64 && rec.blackTypes[i] >= PAWN &&
               rec.blackTypes[i] <= KING);
        squares[rec.blackSquares[i]] = makePiece(BLACK, rec.blackTypes[i]);
    }

    // Steps 3 and 4.
    sideToMove = rec.side != 0 ? BLACK : WHITE;
    gamePly = 0;
    finishSetup(rec.castling, rec.ep, 0);
}

bool Board::canCastleWK(int rights) { return (rights & CASTLE_WK) != 0; }
bool Board::canCastleWQ(int rights) { return (rights & CASTLE_WQ) != 0; }
bool Board::canCastleBK(int rights) { return (rights & CASTLE_BK) != 0; }
bool Board::canCastleBQ(int rights) { return (rights & CASTLE_BQ) != 0; }
