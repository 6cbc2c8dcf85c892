// The limits of one search and the time budgets derived from them.
//
// The go handler (and the tools that search) makes one TimeControl per
// search. From the side to move's clock, increment and moves to go it
// derives an optimum time (softMs) and a maximum time (hardMs); the search
// then asks whether the time is up at every poll and whether another
// iteration may start, and reports a root fail low, which lets a move with
// moves to go use its maximum time.
#pragma once

#include "core/types.h"

// Milliseconds on a monotonic clock, truncated to 32 bits. Only differences
// mean anything; they are taken in unsigned 32-bit arithmetic, so a wrap of
// the absolute value does no harm.
int currentTimeMs();

class TimeControl {
public:
    // moveTime -1 means no fixed move time; movesToGo 0 (or less) takes the
    // default of 40 for a ponder search and 50 otherwise.
    TimeControl(int wtime, int btime, int sideToMove, int winc, int binc, int movesToGo, int moveTime,
                int depthLimit, bool ponder, bool mateSearch);

    // Nodes between two polls of the search: many when there is plenty of
    // time, fewer when the budget is short or fixed.
    int pollInterval() const;

    // Called at every poll; true ends the search.
    bool timeUp() { return timeUpAt(currentTimeMs()); }
    // Called after each completed depth; false ends the search.
    bool timeForNextIteration() { return timeForNextIterationAt(currentTimeMs()); }
    // The root's best score fell more than a pawn: allow the maximum time.
    void extendOnFailLow();

    // The same decisions at a given clock reading.
    bool timeUpAt(int nowMs);
    bool timeForNextIterationAt(int nowMs);

    u8 mateSearch;
    int wtime, btime;
    int winc, binc;
    int movesToGo;
    int moveTime;
    int sideToMove;
    int depthLimit;
    // 1-based number of the root move being searched, written by the root search.
    int rootMoveNumber;
    int startMs;
    int lastIterationMs;
    int softMs;
    int hardMs;
    u8 timed;
    // Set while a ponder search has not received "ponderhit"; the clock is
    // then ignored.
    u8 ponder;
    int checks;

private:
    void computeBudgets(int clock, int increment);
};
