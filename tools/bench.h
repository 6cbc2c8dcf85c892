// The "bench" command: the built-in positions searched to their fixed depth,
// each from a fresh game, and a table of nodes, times, moves, scores and
// solved positions. Its total node count is the engine's signature: a search
// change that alters it shows at once.
#pragma once

#include <string>

#include "core/move.h"
#include "core/types.h"

// True when the played move's short SAN text occurs anywhere in the expected
// moves (a plain substring test, so "f3" counts inside "Nf3"). No move never
// counts.
bool isBenchSolved(Move played, const std::string& bestMoves);

// One row of the report, for position number (1 to 30).
std::string benchRowText(int number, u64 nodes, int64_t ms, Move played, int score, bool solved);

// The total row: nodes, time, speed and the solved count out of the set.
std::string benchTotalText(u64 nodes, int64_t ms, u64 nps, int solved);
