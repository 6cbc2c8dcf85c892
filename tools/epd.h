// EPD test positions: the four FEN fields of a position followed by
// operations, of which "bm" (the best move in SAN) and "c0" (further moves
// with the points they earn) are read. The readers set the board to the
// position; the scoring credits a played move against the record.
#pragma once

#include <string>

#include "core/board.h"
#include "core/move.h"
#include "core/types.h"

constexpr int EPD_ALTERNATIVES = 5;

// The points of the best move, and the most a credited alternative can carry
// in bits 23-31 of its word.
constexpr int EPD_BEST_MOVE_POINTS = 10;
constexpr int EPD_MAX_POINTS = 511;
constexpr int EPD_POINTS_SHIFT = 23;

// A scored test position: the line itself, the best move with its 10 points
// in bits 23-31, and up to five credited alternatives, each a move in bits
// 0-22 with its points above; unused slots hold 0.
struct EpdInfo {
    std::string epd;
    u32 bestMove = 0;
    u32 alternatives[EPD_ALTERNATIVES] = {};
};

// Sets the board to the EPD's position and returns its "bm" move, or 0 when
// the line is not a position followed by "bm" and a move (the board is then
// unchanged). The move is not tested for legality.
Move parseEpdBestMove(Board& board, const std::string& epd);

// As parseEpdBestMove, and also fills the five alternative slots from the
// "c0" list; returns the best move with 10 points in bits 23-31, or 0.
u32 parseBenchEpd(Board& board, const std::string& epd, u32* alternatives);

// The points a played move earns: 10 for the best move, the listed points of
// a credited alternative, 0 for any other move (and for no move).
int scoreEpdMove(const EpdInfo& info, u32 move);
