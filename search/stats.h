// Search statistics and the principal-variation store.
//
// IterationCounters describe the depth being searched (its info line reports
// them); SearchStats describe a whole "go", into which every finished depth
// is merged and from which the totals line is made. PvLine holds the live
// principal variation of the last root search and the line rebuilt from the
// exact entries of the transposition table.
#pragma once

#include "core/clock.h"
#include "core/types.h"

// The tick of the statistics: milliseconds on the steady clock, cut to 32
// bits. Only differences of two ticks are used, and unsigned subtraction
// keeps them right across the wrap of the counter.
inline u32 statsTick() { return u32(tickCount()); }

// The counters of one depth of iterative deepening.
struct IterationCounters {
    u32 nodes = 0;      // main-search nodes and quiescence nodes below the first level
    u32 startTick = 0;  // when the depth started
    u32 lastTick = 0;   // when the depth started; the output may move it on
    int depth = 0;
    int seldepth = 0;   // largest ply + 1 of a main-search node entered with depth 1

    // Starts the counters of a depth: no nodes yet, both ticks now.
    void start(int newDepth);
};

// The statistics of one "go": the five counters of a depth, summed over the
// depths, and what the last merged depth found.
struct SearchStats {
    u32 nodes = 0;
    u32 startTick = 0;
    u32 endTick = 0;       // set by the go handler once the best move is out
    int depth = 0;         // largest depth merged
    int seldepth = 0;      // largest selective depth merged
    u32 bestMove = 0;      // low 23 bits of the last merged best move
    u32 bestMoveTick = 0;  // ms from startTick to the merge that last changed bestMove
    int bestScore = 0;     // score of the last merge

    SearchStats() { reset(); }

    // Restarts the five common counters: no nodes, both ticks now, the given
    // depth and no selective depth.
    void start(int newDepth);

    // A fresh "go": start(0) and no best move.
    void reset();

    // Adds one finished (or interrupted) depth.
    void merge(int newSeldepth, int newDepth, u32 newNodes, u32 move, int score);
};

// The principal-variation store. The live line is the root search's; the
// rebuilt line is read back from the transposition table after every depth,
// so a line can be shown even when the live one is empty.
struct PvLine {
    static constexpr int LENGTH = 128;
    // The rebuilt line stops after this many moves even when the table could
    // lead further.
    static constexpr int MAX_REBUILT = 101;

    u32 pv[LENGTH] = {};     // live line, 0-terminated; words may carry ordering bits
    u64 keys[LENGTH] = {};   // position keys along the rebuilt line
    u32 ttPv[LENGTH] = {};   // rebuilt line
    int ttPvLength = 0;

    // The line to show: the live one when it is wanted (rebuilt false) and
    // not empty, otherwise the rebuilt one, which is 0-terminated here.
    const u32* moves(bool rebuilt);
};
