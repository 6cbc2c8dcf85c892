// Position keys: every key of the engine is drawn from 1,000 fixed numbers
// in one fixed order, so that book files keyed with them stay readable.
#pragma once

#include "core/types.h"

struct ZobristTable {
    u64 pieceKeys[64][13];     // piece code on square; code 0 entries are zero
    u64 pawnKingKeys[64][13];  // the pawn and king entries of pieceKeys, zero elsewhere
    u64 sideKey;               // mixed in when White is to move
    u64 castleKeys[4];         // CASTLE_WK, CASTLE_WQ, CASTLE_BK, CASTLE_BQ
    u64 epKeys[65];            // non-zero only on ranks 3 and 6
};

extern const u64 RANDOM_KEYS[1000];

// Draws the next fixed number; returns 0 once all have been drawn.
u64 nextRandomKey();
void resetRandomKeyCursor();
