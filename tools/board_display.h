// The board display of the "print" command: a text diagram of the board
// with the position's facts below it.
#pragma once

#include <string>
#include <vector>

#include "core/board.h"

// The fill characters of the diagram's cells, as UTF-8 texts that a console
// shows one column wide: light shade on the light squares (file number plus
// rank number odd, counted from 1), a blank on the dark squares, and dark
// shade on a highlighted square of either colour.
extern const std::string LIGHT_SQUARE_FILL;
extern const std::string DARK_SQUARE_FILL;
extern const std::string HIGHLIGHT_FILL;

bool isHighlighted(const Board& board, int square);

// The moves that led from the start of the history to the current position,
// as coordinate moves separated by one blank; empty at the history's root.
std::string playedMovesText(const Board& board);

// Appends the diagram and the facts lines to lines.
void boardDisplayLines(const Board& board, std::vector<std::string>& lines);
