// Basic encodings shared by the whole engine: pieces, colours, squares,
// castling rights and score constants.
#pragma once

#include <cstdint>

using u8 = uint8_t;
using u16 = uint16_t;
using u32 = uint32_t;
using u64 = uint64_t;

// Piece codes index every per-piece table; a Black piece is its White code plus 6.
enum PieceCode : int {
    EMPTY = 0,
    W_PAWN = 1, W_KNIGHT, W_BISHOP, W_ROOK, W_QUEEN, W_KING,
    B_PAWN = 7, B_KNIGHT, B_BISHOP, B_ROOK, B_QUEEN, B_KING
};

// Piece types, colour-free.
enum PieceType : int { PAWN = 1, KNIGHT, BISHOP, ROOK, QUEEN, KING };

enum Color : int { WHITE = 0, BLACK = 1 };

// Squares run a1 = 0, b1 = 1 ... h8 = 63, rank after rank.
enum Square : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
    NO_SQUARE = 64
};

enum CastlingRight : int {
    CASTLE_WK = 1,
    CASTLE_WQ = 2,
    CASTLE_BK = 4,
    CASTLE_BQ = 8,
    ALL_CASTLING = 15
};

constexpr int MATE_SCORE = 32767;
constexpr int MATE_THRESHOLD = 31743;
constexpr int NO_SCORE = -1000000;

// The board keeps one move list per search ply and a fixed-size history.
constexpr int MAX_PLY = 128;
constexpr int STATE_STACK_SIZE = 1024;
constexpr int MAX_MOVES = 257;

constexpr int makePiece(int color, int type) { return type + 6 * color; }
