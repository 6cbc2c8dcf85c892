// The 32-bit move word and the move list.
//
// Bits 0-3 mover, 4-9 from, 10-15 to, 16-19 captured piece, 20-21 promotion
// index (knight, bishop, rook, queen), 22 en-passant flag; bits 23-31 hold an
// ordering key that is not part of the move's identity.
#pragma once

#include "core/tables.h"
#include "core/types.h"

using Move = u32;

constexpr Move MOVE_MASK = 0x7fffff;
constexpr Move MOVE_EP_FLAG = Move(1) << 22;

constexpr int moveMover(Move m) { return m & 15; }
constexpr int moveFrom(Move m) { return (m >> 4) & 63; }
constexpr int moveTo(Move m) { return (m >> 10) & 63; }
constexpr int moveCaptured(Move m) { return (m >> 16) & 15; }
constexpr int movePromotionIndex(Move m) { return (m >> 20) & 3; }
constexpr bool moveIsEnPassant(Move m) { return (m >> 22) & 1; }

constexpr Move makeMoveWord(int mover, int from, int to, int captured = EMPTY, int promotionIndex = 0,
                            bool enPassant = false) {
    return Move(mover) | Move(from) << 4 | Move(to) << 10 | Move(captured) << 16 |
           Move(promotionIndex) << 20 | (enPassant ? MOVE_EP_FLAG : 0);
}

// The four castling moves of the king and the rook moves they imply.
constexpr Move CASTLE_WK_MOVE = 0x1846;   // e1g1
constexpr Move CASTLE_WQ_MOVE = 0x846;    // e1c1
constexpr Move CASTLE_BK_MOVE = 0xfbcc;   // e8g8
constexpr Move CASTLE_BQ_MOVE = 0xebcc;   // e8c8
constexpr Move CASTLE_WK_ROOK = 0x1474;   // h1f1
constexpr Move CASTLE_WQ_ROOK = 0xc04;    // a1d1
constexpr Move CASTLE_BK_ROOK = 0xf7fa;   // h8f8
constexpr Move CASTLE_BQ_ROOK = 0xef8a;   // a8d8

constexpr bool isCastlingMove(Move m) {
    int mover = moveMover(m);
    int delta = moveTo(m) - moveFrom(m);
    return (mover == W_KING || mover == B_KING) && (delta == 2 || delta == -2);
}

constexpr bool isPromotionMove(Move m) {
    int mover = moveMover(m);
    int rank = RANK_OF[moveTo(m)];
    return (mover == W_PAWN || mover == B_PAWN) && (rank == 8 || rank == 1);
}

constexpr bool isCapture(Move m) { return moveCaptured(m) != EMPTY; }

constexpr int capturedSquare(Move m) { return moveIsEnPassant(m) ? EP_VICTIM[moveTo(m)] : moveTo(m); }

// The piece a promotion puts on the board; only meaningful for promotions.
constexpr int promotedPiece(Move m) {
    return PROMOTION_PIECE[COLOR_OF[moveMover(m)] * 4 + movePromotionIndex(m)];
}

constexpr bool sameMove(Move a, Move b) { return ((a ^ b) & MOVE_MASK) == 0; }

// A count and room for more moves than any chess position has.
struct MoveList {
    u32 count = 0;
    Move slots[MAX_MOVES];

    // Appends unless the list is full; no legal position has that many moves.
    void add(Move m) {
        if (count < u32(MAX_MOVES)) slots[count++] = m;
    }
    bool full() const { return count >= u32(MAX_MOVES); }
};
