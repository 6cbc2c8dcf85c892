// Board transforms: the colour flip (ranks mirrored, colours swapped) and
// the file mirror, used by the evaluation symmetry test and the "flip" and
// "flop" commands; and the castling-right tests.
#include "core/board.h"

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

bool Board::canCastleWK(int rights) { return (rights & CASTLE_WK) != 0; }
bool Board::canCastleWQ(int rights) { return (rights & CASTLE_WQ) != 0; }
bool Board::canCastleBK(int rights) { return (rights & CASTLE_BK) != 0; }
bool Board::canCastleBQ(int rights) { return (rights & CASTLE_BQ) != 0; }
