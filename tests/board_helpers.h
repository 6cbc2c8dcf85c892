// Small helpers shared by the board tests.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/board.h"

// The seven standard perft positions.
extern const std::vector<std::string> PERFT_FENS;

// Everything a move, a set-up or a refused text could change.
struct BoardSnapshot {
    std::array<int, 64> squares;
    std::array<u64, 2> colorBB;
    std::array<u64, 13> pieceBB;
    std::array<int, 2> majorCount;
    std::array<int, 13> pieceCount;
    int menCount;
    u64 emptyBB, occupiedBB;
    std::array<int, 2> kingSquare;
    int sideToMove, gamePly, index;
    u64 key, pawnKey, materialKey;
    int halfmoveClock, castling, epSquare;
    Move move;
    int inCheck, repetition, endgameId;
    int keyCounter;
    bool operator==(const BoardSnapshot&) const = default;
};

BoardSnapshot snapshot(const Board& b);

// The legal move written as from, to and an optional promotion letter; 0 when there is none.
Move findMove(Board& board, const std::string& text);
