#include "search/stats.h"

#include <algorithm>

#include "core/board.h"
#include "core/move.h"
#include "engine/engine.h"
#include "search/tt.h"

void IterationCounters::start(int newDepth) {
    nodes = 0;
    startTick = lastTick = statsTick();
    depth = newDepth;
    seldepth = 0;
}

void SearchStats::start(int newDepth) {
    nodes = 0;
    startTick = endTick = statsTick();
    depth = newDepth;
    seldepth = 0;
}

void SearchStats::reset() {
    start(0);
    bestMove = 0;
}

// The time of a best-move change is kept so that the tools can tell how
// early the search settled on its answer; a depth that confirms the previous
// move (whatever its ordering bits) leaves that time alone.
void SearchStats::merge(int newSeldepth, int newDepth, u32 newNodes, u32 move, int score) {
    seldepth = std::max(seldepth, newSeldepth);
    depth = std::max(depth, newDepth);
    nodes += newNodes;
    bestScore = score;
    const u32 identity = move & MOVE_MASK;
    if (identity != bestMove) {
        bestMove = identity;
        bestMoveTick = statsTick() - startTick;
    }
}

const u32* PvLine::moves(bool rebuilt) {
    if (!rebuilt && pv[0] != 0) return pv;
    if (ttPvLength >= 0 && ttPvLength < LENGTH) ttPv[ttPvLength] = 0;
    return ttPv;
}

// Writes the live line back into the table as exact entries, so that the
// next depth and the next search meet the principal variation first. The
// i-th position of the line gets the depth max(depth - i, 0) and the score
// seen from its own side to move. The walk stops at the end of the line, at
// the end of the buffer and at the first word that is not a move of the
// position it reaches, so a damaged line can never corrupt the board; every
// move made is unmade.
void Engine::storePv(int score, int index, int depth, const u32* line) {
    Move made[PvLine::LENGTH];
    int count = 0;
    for (int i = index; i < PvLine::LENGTH && line[i] != 0; ++i) {
        const Move m = line[i] & MOVE_MASK;
        if (!board->isValidMove(m)) break;
        tt.store(m, board->state().key, board->gamePly, std::max(depth, 0), BOUND_EXACT, score);
        board->makeMove(m);
        made[count++] = m;
        score = -score;
        --depth;
    }
    while (count > 0) board->unmakeMove(made[--count]);
}

// Rebuilds the principal variation from the exact entries of the table,
// starting at entry n of the rebuilt line with the current position. The
// line ends after MAX_REBUILT moves, at the first position that repeats an
// earlier one of the line (the table may hold a cycle), and at the first
// position without an exact entry or whose stored move is not legal there.
// Every stored move is checked against the position by the cheap stored-move
// test and then against the generated legal moves, because book entries come
// from a file and need not be moves at all. A walk that finds nothing at its
// first position leaves the previous line and length as they were.
void Engine::extractPv(int n) {
    if (n < 0) return;
    Move made[PvLine::LENGTH];
    int count = 0;
    for (int i = n; i < PvLine::MAX_REBUILT; ++i) {
        // Step 1. A repetition along the line ends it.
        const u64 key = board->state().key;
        const bool repeats = std::find(pv->keys, pv->keys + i, key) != pv->keys + i;
        if (repeats) break;

        // Step 2. Only an exact entry with a move legal here continues it.
        const TTProbe entry = tt.probe(key, &board->gamePly);
        if (entry.bound != BOUND_EXACT) break;
        const Move m = entry.move & MOVE_MASK;
        if (!board->isValidMove(m) || !board->isLegalMove(m)) break;

        // Step 3. Record the move and walk on.
        pv->ttPv[i] = m;
        pv->keys[i] = key;
        pv->ttPvLength = i + 1;
        board->makeMove(m);
        made[count++] = m;
    }
    while (count > 0) board->unmakeMove(made[--count]);
}
