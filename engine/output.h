// The texts of the search output: the score, the info line of a depth, the
// principal-variation texts, the ponder move and the totals line after the
// best move. Engine::send (engine/engine.h) decides whether a line is shown.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"
#include "search/stats.h"

class Board;

// Search speed in nodes per second, in 64 bits: a time of 0 ms counts as
// 1 ms, so neither a zero time nor a large node count can break it.
u64 nodesPerSecond(u64 nodes, u32 ms);

// "cp " and the centipawns, or "mate " and the distance in full moves from
// the root (negative when the engine is the side being mated), for a score
// seen from the side to move at the board's game ply.
std::string scoreText(int score, const Board& board);
std::string scoreTextAtPly(int score, int rootPly);

// The "info depth ..." line of a depth from its counters; depthCompleted
// false reports the previous depth (a MultiPV line not searched at this
// depth yet). The At form takes the current tick instead of reading it.
std::string formatInfoLine(const IterationCounters& counters, const std::string& score, const std::string& pv,
                           const std::string& tbhits, const std::string& hashfull, int multipv,
                           bool depthCompleted);
std::string formatInfoLineAt(u32 nowTick, const IterationCounters& counters, const std::string& score,
                             const std::string& pv, const std::string& tbhits, const std::string& hashfull,
                             int multipv, bool depthCompleted);

// A 0-terminated line of at most 128 move words as coordinate moves joined
// by one blank; the text of a root move's principal variation as well.
std::string movesToText(const u32* moves);

// The live principal variation, or the rebuilt one when the live one is empty.
std::string pvToString(PvLine* store);

// "time T nodes N nps P" over the whole search.
std::string timeNodesNpsText(const SearchStats& stats);
