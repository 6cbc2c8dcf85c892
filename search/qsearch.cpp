// The quiescence search: captures and queen promotions (every evasion when
// in check) until the position is quiet, with a stand-pat score from the
// static evaluation.
#include <cassert>

#include "core/board.h"
#include "endgame/endgame_tables.h"
#include "engine/engine.h"
#include "eval/evaluator.h"
#include "eval/weights.h"
#include "search/ordering.h"
#include "search/params.h"
#include "search/search.h"
#include "search/sort.h"

namespace {

// Stage 1 of the quiescence search: the captures and promotions of the
// side to move without the table move, most valuable victim first.
void keyQsearchCaptures(MoveList& list, Move ttMove) {
    removeMove(list, ttMove);
    for (u32 i = 0; i < list.count; ++i) list.slots[i] = withOrderingKey(list.slots[i], qsearchCaptureKey(list.slots[i]));
    sortMoves(&list);
}

}  // namespace

bool quiescenceTableAnswer(const TTProbe& hit, int alpha, int beta, int& score) {
    if ((hit.bound == BOUND_LOWER || hit.bound == BOUND_EXACT) && hit.score >= beta) {
        score = beta;
        return true;
    }
    if ((hit.bound == BOUND_UPPER || hit.bound == BOUND_EXACT) && hit.score <= alpha) {
        score = alpha;
        return true;
    }
    return false;
}

bool quiescenceStandPatAnswer(int eval, int alpha, int beta, int& score) {
    if (eval >= beta) {
        score = beta;
        return true;
    }
    if (eval + SeePieceValue[W_QUEEN] + SearchParams[QS_DELTA_MARGIN] < alpha) {
        score = alpha;
        return true;
    }
    return false;
}

// The leaves of the alpha-beta search. The first level (depth 0) shares its
// caller's node count, poll, draw and endgame work; every deeper level does
// its own. Fail-hard: stand pat and cut-offs return beta, fail lows and a
// stop return alpha; draws, table probes, mates and the ply limit return
// their own values.
int Engine::qsearch(int ply, int depth, int alpha, int beta, u32* pv) {
    Board& b = *board;
    const StateRecord& st = b.state();
    const bool pvNode = beta - alpha > 1;
    assert(ply >= 0 && ply < MAX_PLY);

    // Step 1. Node prologue below the first level.
    if (depth < 0) {
        if (pvNode) pv[0] = 0;
        ++iteration->nodes;
        if (depth == -1 && isQuietMove(st.move) && st.repetition) return 0;
        if (!stop) pollSearch(*this);
        if (stop) return alpha;
        int answer;
        if (st.endgameId != UNKNOWN && probeEndgameKnowledge(*this, answer)) return answer;
        if (pruneMateDistance(b.gamePly, alpha, beta, answer)) return answer;
    }

    // Step 2. Transposition table, whatever the stored depth. A perft count
    // is no search result and is passed over.
    const u64 key = st.key;
    TTProbe hit = tt.probe(key, &b.gamePly);
    if (hit.bound == BOUND_PERFT) hit = TTProbe{};
    int answer;
    if (quiescenceTableAnswer(hit, alpha, beta, answer)) return answer;
    Move ttMove = hit.bound != BOUND_NONE ? (hit.move & MOVE_MASK) : 0;

    // Step 3. Ply limit.
    const bool inCheck = st.inCheck;
    if ((ply >= QSEARCH_QUIET_PLY_LIMIT && !inCheck) || ply >= QSEARCH_PLY_LIMIT) return evaluator->evaluate();

    // Step 4. Stand pat, corrected by a bound of the table, and the delta
    // test of the whole node: not even winning a queen would reach alpha.
    int eval = NO_SCORE;
    if (!inCheck) {
        eval = evaluator->evaluate();
        if (hit.bound == BOUND_UPPER && hit.score < eval) eval = hit.score;
        if (hit.bound == BOUND_LOWER && hit.score > eval) eval = hit.score;
        if (quiescenceStandPatAnswer(eval, alpha, beta, answer)) return answer;
        if (eval > alpha) alpha = eval;
    }

    MoveList* list = b.plyLists[ply];
    assert(list->count == 0);
    Move bestMove = 0;
    Move firstEvasion = 0;
    u32 childPv[PV_BUFFER_LENGTH];

    // Step 5. Stages: the table move and then the captures and promotions,
    // or in check the evasions alone.
    int stage = inCheck ? 3 : 0;
    while (stage >= 0) {
        int next = -1;
        if (stage == 0) {
            next = 1;
            const Move valid = ttMove ? b.isValidMove(ttMove) : 0;
            if (!valid) {
                ttMove = 0;
                stage = next;
                continue;
            }
            list->add(valid & MOVE_MASK);
        } else if (stage == 1) {
            b.fillCaptureList(ply, false);
            keyQsearchCaptures(*list, ttMove);
        } else {
            b.fillEvasionList(ply, false);
            if (list->count == 0) return noMovesScore(&b);
            keyEvasionStage(b, *list, history, HISTORY_LIMIT, ttMove);
            firstEvasion = list->slots[0] & MOVE_MASK;
        }

        // Step 6. The moves of the stage.
        for (u32 i = 0; i < list->count; ++i) {
            const Move m = list->slots[i] & MOVE_MASK;

            // Step 6a. Prefetch the child's cache lines, and those of the
            // next move's child. A stop skips everything that is left.
            if (i == 0) prefetchChild(*this, m);
            if (i + 1 < list->count) prefetchChild(*this, list->slots[i + 1] & MOVE_MASK);
            if (stop) break;

            const int captured = moveCaptured(m), mover = moveMover(m);
            const int capturedValue = SeePieceValue[captured];

            // Step 6b. Delta pruning: the capture cannot lift the score to alpha.
            if (!inCheck && !isPromotionMove(m) && capturedValue + SearchParams[QS_DELTA_MARGIN] + eval < alpha)
                continue;

            // Step 6c. Under-promotions only as evasions.
            if (!inCheck && isPromotionMove(m) && movePromotionIndex(m) != 3) continue;

            // Step 6d. Exchange tests of the generated captures: a capture by
            // a more valuable piece must not lose material, and an even
            // trade far below alpha must win something.
            if (!inCheck && stage != 0) {
                const int moverValue = SeePieceValue[mover];
                if (capturedValue < moverValue) {
                    if (!b.seeAtLeast(m, 0)) continue;
                } else if (capturedValue == moverValue && eval + SearchParams[QS_EQUAL_CAPTURE_MARGIN] < alpha) {
                    if (b.see(m) == 0) continue;
                }
            }

            // Step 6f. The child.
            childPv[0] = 0;
            b.makeMove(m);
            const int v = -qsearch(ply + 1, depth - 1, -beta, -alpha, childPv);
            b.unmakeMove(m);
            if (stop) {
                list->count = 0;
                return alpha;
            }

            // Step 6g. Cut-off or a new best line.
            if (v > alpha) {
                if (v >= beta) {
                    tt.store(m, key, b.gamePly, 0, BOUND_LOWER, beta);
                    list->count = 0;
                    return beta;
                }
                alpha = v;
                bestMove = m;
                copyPv(pv, m, childPv);
            }
        }
        list->count = 0;
        stage = next;
    }

    // Step 7. An in-check node leaves an upper bound with its best evasion.
    if (inCheck && !stop) tt.store(bestMove ? bestMove : firstEvasion, key, b.gamePly, 0, BOUND_UPPER, alpha);
    return alpha;
}
