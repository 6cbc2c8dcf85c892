// Iterative deepening and the root search.
//
// The root moves are ordered once, by exchange value and a one-ply
// evaluation, and kept in a RootMoveList for the whole search. Every depth
// runs a principal-variation search over them with its own window and
// reduction rules; a move that raises alpha gets its score and line and the
// list is re-sorted, so the move played is always the first entry after the
// last (completed or interrupted) depth.
#include "search/root.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/board.h"
#include "core/format.h"
#include "core/notation.h"
#include "engine/console_output.h"
#include "engine/engine.h"
#include "engine/output.h"
#include "eval/weights.h"
#include "search/params.h"
#include "search/sort.h"
#include "search/tt.h"

namespace {

// A score beyond the mate threshold that is not the "no score" marker.
bool isRootMateScore(int s) { return s != NO_SCORE && (s < -MATE_THRESHOLD || s > MATE_THRESHOLD); }

// The depth a table entry can hold.
int storableDepth(int depth) { return std::clamp(depth, 0, TranspositionTable::MAX_DEPTH); }

// The endgame tables' hit counter as text, reset for the next line, so that
// every info line counts the hits since the previous one.
std::string takeTbHits(EndgameTables& tables) {
    const u32 hits = tables.tbHits;
    tables.tbHits = 0;
    return uintToString(hits);
}

// The console display of a depth, in place of its info line; console mode
// shows no MultiPV lines.
std::string consoleDepthText(Engine& engine, const IterationCounters& counters, int score) {
    return consoleInfoLine(counters, scoreText(score, *engine.board),
                           pvToNumberedSan(engine.pv, engine.board->gamePly));
}

}  // namespace

// ---- RootMoveList ----

void RootMoveList::fill(MoveList* list) {
    count = 0;
    for (u32 i = 0; i < list->count && count < CAPACITY; ++i) {
        RootMove& e = entries[count++];
        e.move = list->slots[i];
        e.score = NO_SCORE;
        e.prevScore = NO_SCORE;
        e.pv[0] = 0;
    }
    delete list;
}

void RootMoveList::resetScores() {
    for (u32 i = 0; i < count; ++i) {
        entries[i].prevScore = entries[i].score;
        entries[i].score = NO_SCORE;
    }
}

int RootMoveList::find(u32 move) const {
    for (u32 i = 0; i < count; ++i)
        if (sameMove(entries[i].move, move)) return int(i);
    return -1;
}

void RootMoveList::moveToFront(u32 move) {
    const int index = find(move);
    if (index <= 0) return;
    const RootMove chosen = entries[index];
    std::memmove(&entries[1], &entries[0], sizeof(RootMove) * u32(index));
    entries[0] = chosen;
}

void RootMoveList::setScore(int index, int score) {
    if (index >= 0 && u32(index) < count) entries[index].score = score;
}

// The line is copied up to and including its terminating 0, and cut where
// the entry's buffer ends.
void RootMoveList::setPv(u32 move, const u32* line) {
    const int index = find(move);
    if (index < 0) return;
    u32* pv = entries[index].pv;
    pv[0] = move;
    int i = 0;
    while (i + 1 < RootMove::PV_LENGTH - 1 && line[i] != 0) {
        pv[i + 1] = line[i];
        ++i;
    }
    pv[i + 1] = 0;
}

// An insertion sort that moves an entry in front of another only when its
// score is strictly higher: equal scores keep their order and NO_SCORE, the
// lowest of all, sinks to the end.
void RootMoveList::sortByScore() {
    for (u32 i = 1; i < count; ++i) {
        if (entries[i].score <= entries[i - 1].score) continue;
        const RootMove moving = entries[i];
        u32 j = i;
        while (j > 0 && entries[j - 1].score < moving.score) {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = moving;
    }
}

const RootMove& RootMoveList::lineEntry(int line) const {
    const int last = int(count) - 1;
    return entries[std::clamp(line - 1, 0, std::max(last, 0))];
}

bool RootMoveList::hasScore(int line) const { return count > 0 && lineEntry(line).score != NO_SCORE; }

int RootMoveList::scoreOrPrevious(int line) const {
    if (count == 0) return NO_SCORE;
    const RootMove& e = lineEntry(line);
    return e.score != NO_SCORE ? e.score : e.prevScore;
}

std::string pvLineText(const RootMoveList* list, int line) {
    if (list->count == 0) return std::string();
    const int index = std::clamp(line - 1, 0, int(list->count) - 1);
    return movesToText(list->entries[index].pv);
}

// ---- Engine: root ordering, root search, iterative deepening ----

// Moves that lose material by exchange go last; the others are ordered by
// the static evaluation after the move, compressed by a square root so that
// the key fits its nine bits: 256 is level, above is better for the mover.
void Engine::orderRootMoves(MoveList* list) {
    for (u32 i = 0; i < list->count; ++i) {
        const Move m = list->slots[i] & MOVE_MASK;
        int key = 0;
        if (board->see(m) >= 0) {
            board->makeMove(m);
            const int v = -evaluator->evaluate();
            board->unmakeMove(m);
            if (v >= 0)
                key = 256 + std::min(255, int(std::sqrt(double(v))));
            else
                key = 256 - std::min(256, int(std::sqrt(double(-v))));
        }
        list->slots[i] = u32(key) << 23 | m;
    }
    sortMoves(list);
}

// A table entry is trusted at the root only when its move is one of the
// legal root moves: a key collision or a stale book record can carry any
// word, and the cheap stored-move test alone does not prove legality.
static bool isTrustedRootEntry(Engine& engine, const RootMoveList* list, const TTProbe& entry) {
    if (entry.bound != BOUND_EXACT || entry.move == 0) return false;
    if (!engine.board->isValidMove(entry.move & MOVE_MASK)) return false;
    return list->find(entry.move) >= 0;
}

u32 Engine::searchRoot(RootMoveList* list, int depth, int* score) {
    // Step 1. A fresh live line.
    pv->pv[0] = 0;
    int best = NO_SCORE;
    bool first = true;
    rootInterrupted = false;
    const int d = depth;
    const u64 rootKey = board->state().key;
    const int lines = std::max(multiPv, 1);

    // Step 2. An exact entry of this position (a book move or an earlier
    // search) puts its move first; deep enough, it answers the depth at once.
    const TTProbe entry = tt.probe(rootKey, &board->gamePly);
    if (multiPv == 1 && isTrustedRootEntry(*this, list, entry)) {
        list->moveToFront(entry.move);
        if (entry.depth >= d) {
            *score = entry.score;
            if (entry.depth == BOOK_DEPTH) stop = 1;
            return list->entries[0].move;
        }
    }

    // Step 3. A new depth. The root's static evaluation goes into its record
    // as every node's does, because its children measure the gain of the
    // root move against it; in check there is none, as in the tree.
    list->resetScores();
    board->state().staticEval = board->state().inCheck ? NO_SCORE : evaluator->evaluate();
    int quietCount = 0;
    int lastAlpha = NO_SCORE;
    u32 childPv[RootMove::PV_LENGTH];

    // Step 4. The moves, in the order the previous depth left them.
    for (u32 i = 0; i < list->count; ++i) {
        // Step 4a. After a stop the remaining moves only lose their scores.
        if (stop) {
            list->setScore(int(i), NO_SCORE);
            continue;
        }

        // Step 4b. The window's lower edge: the score of the last line wanted.
        const int alpha = list->entries[std::min<u32>(u32(lines), list->count) - 1].score;
        lastAlpha = alpha;

        // Step 4c. Count the quiet moves, this one included.
        const u32 word = list->entries[i].move;
        const Move m = word & MOVE_MASK;
        if (!isCapture(m) && !isPromotionMove(m)) ++quietCount;

        // Step 4d. The current move, on long searches.
        if (d > 8 && quiet != 1 && (outputMask & OUTPUT_CURRENT_MOVE_INFO) != 0)
            sendLine("info currmove " + moveToString(m) + " currmovenumber " + intToString(int(i) + 1));

        // Step 4e. The time control lets the optimum time end the search only
        // during the first move of a depth.
        if (timeControl) timeControl->rootMoveNumber = int(i) + 1;

        // Step 4f. A fail low of more than a pawn against the previous depth
        // earns the move its maximum time, and is reported at once.
        if (i > 0 && stats.nodes > 100000 && best < *score - SeePieceValue[W_PAWN]) {
            if (timeControl) timeControl->extendOnFailLow();
            *score = best;
            if (iteration && consoleMode)
                send(OUTPUT_SEARCH_DEPTH_INFO, consoleDepthText(*this, *iteration, *score));
            else if (iteration)
                send(OUTPUT_SEARCH_DEPTH_INFO, formatInfoLine(*iteration, scoreText(*score, *board), pvToString(pv),
                                                              "0", tt.hashfull(), 1, true));
        }

        // Step 4g. Search the move: the first one (and every move of a shallow
        // depth) with the open window, the others with a null window first,
        // reduced when they are late quiet moves that change nothing.
        board->makeMove(m);
        childPv[0] = 0;
        int v;
        if (d <= 2 || first) {
            first = false;
            v = -search(1, d - 1, 0, -MATE_SCORE, -alpha, false, childPv);
        } else {
            int reduced = d;
            const int piece = moveMover(m);
            const bool white = COLOR_OF[piece] == WHITE;
            const bool keepsDepth = isRootMateScore(alpha) || board->state().inCheck || isCapture(m) ||
                                    isPromotionMove(m) || isCastlingMove(m) ||
                                    history[piece][moveTo(m)] > d * d ||
                                    quietCount < SearchParams[LMR_MIN_QUIETS] ||
                                    (white ? board->givesCheckWhite(m) : board->givesCheckBlack(m)) != 0;
            if (!keepsDepth) {
                const bool active = white ? board->isActiveQuietMoveWhite(*evaluator, m)
                                          : board->isActiveQuietMoveBlack(*evaluator, m);
                const int row = active ? LMR_ROW_ACTIVE : LMR_ROW_PLAIN;
                const int r = lmrReduction(row, d, int(i)) * SearchParams[LMR_PV_SCALE] / 16;
                if (r >= 10) reduced = d - r / 10;
                reduced = std::max(reduced, 1);
            }
            if (reduced < d)
                v = -search(1, reduced - 1, 0, -alpha - 1, -alpha, false, childPv);
            else
                v = alpha + 1;
            if (v > alpha) {
                v = -search(1, d - 1, 0, -alpha - 1, -alpha, false, childPv);
                if (v > alpha) v = -search(1, d - 1, 0, -MATE_SCORE, -alpha, false, childPv);
            }
        }

        // Step 4h.
        board->unmakeMove(m);

        // Step 4i. A move that did not beat alpha (or was cut short) keeps its
        // place without a score of this depth.
        if (stop || v <= alpha) {
            list->setScore(int(i), NO_SCORE);
            continue;
        }

        // Step 4j. A new best line, the move's score and line, and the order.
        if (v > best) {
            pv->pv[0] = word;
            int k = 0;
            while (k + 1 < PvLine::LENGTH - 1 && childPv[k] != 0) {
                pv->pv[k + 1] = childPv[k];
                ++k;
            }
            pv->pv[k + 1] = 0;
            best = v;
        }
        list->setScore(int(i), v);
        list->setPv(word, childPv);
        list->sortByScore();
    }

    // Step 5.
    if (best != NO_SCORE) *score = best;

    // Step 6. The root position's entry: the depth when it was finished, the
    // previous depth when a stop cut it short (and a move had a real window).
    rootInterrupted = stop != 0;
    const RootMove& front = list->entries[0];
    if (front.score != NO_SCORE) {
        if (!stop)
            tt.store(front.move, rootKey, board->gamePly, storableDepth(d), BOUND_EXACT, front.score);
        else if (lastAlpha > -MATE_SCORE)
            tt.store(front.move, rootKey, board->gamePly, storableDepth(d - 1), BOUND_EXACT, front.score);
    }

    // Step 7. A lone legal move needs no deeper search.
    if (list->count == 1 && d > 6) stop = 1;

    // Step 8.
    return list->entries[0].move;
}

u32 Engine::iterativeDeepening(int* outScore) {
    // Step 1. The legal root moves, ordered once.
    stop = 0;
    MoveList* moves = board->fillMoveList(-1);
    if (moves->count > 0) orderRootMoves(moves);
    std::unique_ptr<RootMoveList> list(new RootMoveList);
    list->fill(moves);

    // Step 2. Nothing to search.
    if (list->count == 0) {
        stop = 1;
        return 0;
    }

    // Step 3. History is per search.
    std::memset(history, 0, sizeof(history));
    int score = NO_SCORE;
    u32 bestMove = 0;
    const int depthLimit = timeControl ? timeControl->depthLimit : TranspositionTable::MAX_DEPTH;
    // Depths beyond what a table entry can record are never searched.
    const int lastDepth = std::min(depthLimit, TranspositionTable::MAX_DEPTH);
    int depth = 1;

    // Step 4. A trusted exact entry of the root lets the search start at its
    // depth, which the root search then answers from the table.
    const TTProbe entry = tt.probe(board->state().key, &board->gamePly);
    if (multiPv == 1 && isTrustedRootEntry(*this, list.get(), entry)) depth = std::min(depthLimit, entry.depth);
    depth = std::clamp(depth, 1, TranspositionTable::MAX_DEPTH);

    // Step 5. Deepen until a limit or a stop; the input waits until the
    // first depth has given a move.
    holdInput = true;
    while (true) {
        // Step 5a. The counters of this depth.
        IterationCounters counters;
        counters.start(depth);
        iteration = &counters;

        // Step 5b.
        const u32 m = searchRoot(list.get(), depth, &score);

        // Step 5c. The depth's line and the further MultiPV lines.
        if (m != 0 && consoleMode) {
            bestMove = m;
            extractPv(0);
            send(OUTPUT_SEARCH_DEPTH_INFO, consoleDepthText(*this, counters, score));
        } else if (m != 0) {
            bestMove = m;
            extractPv(0);
            const std::string hashfull = tt.hashfull();
            send(OUTPUT_SEARCH_DEPTH_INFO, formatInfoLine(counters, scoreText(score, *board), pvToString(pv),
                                                          takeTbHits(*endgameTables), hashfull, 1, true));
            // A line whose move has no score yet, of this depth or the one
            // before (a stop during the first depth), is not a result.
            for (int k = 2; k <= multiPv && u32(k - 1) < list->count; ++k) {
                const int lineScore = list->scoreOrPrevious(k);
                if (lineScore == NO_SCORE) continue;
                send(OUTPUT_SEARCH_DEPTH_INFO,
                     formatInfoLine(counters, scoreText(lineScore, *board), pvLineText(list.get(), k),
                                    takeTbHits(*endgameTables), hashfull, k, list->hasScore(k)));
            }
        }

        // Step 5d.
        stats.merge(counters.seldepth, counters.depth, counters.nodes, bestMove, score);
        iteration = nullptr;
        holdInput = false;

        // Step 5e. The finished line goes back into the table; a line cut
        // short by a stop is not an exact result of this depth.
        if (!rootInterrupted) storePv(score, 0, storableDepth(depth), pv->pv);

        // Step 5f.
        ++depth;
        if (stop) break;
        if (timeControl && !timeControl->timeForNextIteration()) break;
        if (depth > lastDepth) break;
    }

    // Step 6.
    stop = 1;
    *outScore = score;
    return bestMove;
}
