// The KPKP table of blocked pawns: a king and a pawn on each side, the black
// pawn directly in front of the white pawn, answered exactly from constant
// data that the endgame-tables object unpacks at start-up.
#pragma once

#include <span>

#include "core/types.h"

// The eight neighbours of every square (the square itself not included).
void kingStepMasks(u64 masks[64]);

struct BlockedPawnTable {
    u64 kingAdj[64];
    // [White king on files a-d, 4 x rank + file][Black king][White pawn]:
    // the White-to-move value plus 128 in the high byte, the Black-to-move
    // value plus 128 in the low byte. Pawn squares 8 (a2) to 47 (h6) are
    // used; the black pawn stands one rank higher.
    u16 values[32][64][48];

    // Fills the table from BLOCKED_PAWN_LIST.
    void unpack();
    // Whether b is a king step of a.
    bool kingsAdjacent(int a, int b) const { return (kingAdj[a] >> b) & 1; }
    // The raw value of a placement in the encoding of the start-up tables
    // (positive: the side to move mates in 126 - v; negative: it is mated
    // after v + 126 more moves; 0 draw; -127 cannot arise).
    int value(int whiteKing, int blackKing, int whitePawn, int sideToMove) const;
};

// The constant list, for its tests and its generator.
std::span<const u16> blockedPawnList();
