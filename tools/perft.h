// Move-tree counters: the leaves of the legal move tree of a position, the
// standard check of a move generator, plain, cached in the transposition
// table, and split by root move.
#pragma once

#include <memory>
#include <string>

#include "core/board.h"
#include "core/move.h"
#include "core/types.h"

class Engine;
class TranspositionTable;

// The counters take the board's move list of the remaining depth, so a depth
// must leave room in the per-ply lists.
constexpr int MAX_PERFT_DEPTH = MAX_PLY - 1;

// The largest subtree count a cache entry can hold (23 bits of the move field
// above 16 bits of the score field); larger counts are not cached.
constexpr u64 PERFT_CACHE_LIMIT = u64(1) << 39;

// The root moves of a position with the leaf count below each of them.
struct DivideResult {
    u32 count;
    Move moves[MAX_MOVES];
    u64 counts[MAX_MOVES - 1];
};

// Leaves of the legal move tree of the given depth; 0 for a depth below 1
// (and, to keep within the per-ply lists, above MAX_PERFT_DEPTH).
u64 perftCount(Board& board, int depth);

// The same count, reusing and filling the subtree counts that the engine's
// transposition table holds.
u64 perftCountCached(Engine& engine, int depth);

// Every legal root move with the leaf count of its subtree of depth - 1
// (1 each for depth 1), in generation order.
std::unique_ptr<DivideResult> divideCounts(Board& board, int depth);

// "TT Entries : " and the table's count of newly filled entries.
std::string ttEntriesLine(const TranspositionTable& table);
