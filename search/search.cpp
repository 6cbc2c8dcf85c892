// The alpha-beta search below the root: a fail-hard principal-variation
// search with fractional extensions, table cut-offs, razoring, static and
// verified null-move pruning, internal iterative deepening, staged move
// generation, futility, move-count and exchange pruning and late-move
// reductions.
#include <algorithm>
#include <cassert>

#include "core/bitboard.h"
#include "core/board.h"
#include "core/format.h"
#include "endgame/endgame_tables.h"
#include "engine/engine.h"
#include "eval/evaluator.h"
#include "search/check_test.h"
#include "search/ordering.h"
#include "search/params.h"
#include "search/search.h"
#include "search/time_control.h"

int noMovesScore(const Board* board) { return board->state().inCheck ? board->gamePly - MATE_SCORE : 0; }

bool pollSearch(Engine& engine) {
    if (--engine.pollCountdown <= 0) {
        if (engine.timeControl) engine.stop = engine.timeControl->timeUp();
        engine.pollCountdown = engine.pollInterval;
    }
    // Looking for input costs one atomic load, so it is done at every node
    // and a line is taken as soon as it has arrived, except while iterative
    // deepening holds the input back during its first depth: that depth takes
    // microseconds, and so even a "go" stopped at once answers with a scored
    // move and its line.
    if (!engine.holdInput && engine.input.hasPendingLine() && !engine.pollInput(0)) {
        engine.quitRequested = true;
        engine.stop = 1;
    }
    return engine.stop;
}

bool probeEndgameKnowledge(Engine& engine, int& score) {
    const Board& b = *engine.board;
    if (b.menCount == 2) {
        score = 0;
        return true;
    }
    if (b.menCount == 3) {
        const int s = lsb(b.occupiedBB & ~(b.pieceBB[W_KING] | b.pieceBB[B_KING]));
        score = engine.endgameTables->probeBitbase(b.squares[s], s, b.kingSquare[WHITE], b.kingSquare[BLACK],
                                                   b.sideToMove, b.gamePly);
        return true;
    }
    if (isRecognizedDraw(*engine.evaluator)) {
        score = 0;
        return true;
    }
    if (b.state().endgameId == KPKP) {
        const int pawn = lsb(b.pieceBB[W_PAWN]);
        if (b.squares[pawn + 8] == B_PAWN) {
            score = engine.endgameTables->probeBlockedPawns(b.kingSquare[WHITE], b.kingSquare[BLACK], pawn,
                                                            b.sideToMove, b.gamePly);
            return true;
        }
    }
    return false;
}

bool pruneMateDistance(int gamePly, int& alpha, int& beta, int& score) {
    const int best = MATE_SCORE - gamePly;
    if (best < beta) {
        beta = best;
        if (beta <= alpha) {
            score = alpha;
            return true;
        }
    }
    const int worst = gamePly - MATE_SCORE;
    if (worst > alpha) {
        if (worst >= beta) {
            score = beta;
            return true;
        }
        alpha = worst;
    }
    return false;
}

void prefetchChild(Engine& engine, Move m) {
    const Board& b = *engine.board;
    const ZobristTable& z = b.zobrist;
    const int mover = moveMover(m), from = moveFrom(m), to = moveTo(m);
    u64 key = b.state().key ^ z.pieceKeys[from][mover] ^ z.pieceKeys[to][mover] ^ z.sideKey;
    if (isCapture(m)) key ^= z.pieceKeys[to][moveCaptured(m)];
    engine.tt.prefetch(key);
    // The evaluation cache is mostly keyed without the side to move.
    const u64 neutral = b.sideToMove == BLACK ? key ^ z.sideKey : key;
    const EvalCache& cache = engine.evaluator->evalCache;
    __builtin_prefetch(&cache.table[neutral & cache.mask]);
    // A pawn or king move, or the capture of a pawn, changes the pawn key
    // (pawns and kings) and so the pawn entry the child's evaluation reads.
    const int captured = moveCaptured(m);
    const u64 pawnKingMove = z.pawnKingKeys[from][mover] ^ z.pawnKingKeys[to][mover] ^ z.pawnKingKeys[to][captured];
    if (pawnKingMove) {
        const PawnHash& pawns = engine.evaluator->pawnHash;
        __builtin_prefetch(&pawns.table[(b.state().pawnKey ^ pawnKingMove) & pawns.mask]);
    }
}

namespace {

// Stages of the move loop.
enum SearchStage : int { STAGE_TT_MOVE, STAGE_CAPTURES, STAGE_QUIETS, STAGE_EVASIONS, STAGE_DONE };

// The last move took a pawn to its seventh rank.
bool pawnReachedSeventh(Move last) {
    const int mover = moveMover(last), rank = RANK_OF[moveTo(last)];
    return (mover == W_PAWN && rank == 7) || (mover == B_PAWN && rank == 2);
}

bool isActiveQuiet(const Board& b, const Evaluator& e, Move m) {
    return b.sideToMove == WHITE ? b.isActiveQuietMoveWhite(e, m) : b.isActiveQuietMoveBlack(e, m);
}

// Depths handed to the table: never negative and never above its field.
int storeDepth(int depth) { return std::clamp(depth, 0, TranspositionTable::MAX_DEPTH); }

// Plies without a capture or pawn move after which the game is drawn.
constexpr int FIFTY_MOVE_PLIES = 100;

// The side to move is in check and has no legal move. The evasions are
// generated into the ply's list, which is left empty again.
bool isCheckmated(Board& b, int ply) {
    if (!b.state().inCheck) return false;
    MoveList* list = b.fillEvasionList(ply, false);
    const bool none = list->count == 0;
    list->count = 0;
    return none;
}

}  // namespace

// One node below the root. The node is a PV node when its window is wider
// than one point; pv receives the moves of the line that last raised alpha.
int Engine::search(int ply, int depth, int ext10, int alpha, int beta, bool allowNull, u32* pv) {
    Board& b = *board;
    assert(ply >= 0 && ply < MAX_PLY);
    const bool pvNode = beta - alpha > 1;
    const bool mateSearch = timeControl && timeControl->mateSearch;

    // Step 1. A PV node starts with an empty line.
    if (pvNode) pv[0] = 0;

    // Step 2. Count the node.
    ++iteration->nodes;

    // Step 3. A stopped search unwinds.
    if (stop) return alpha;

    // Step 4. Time and input, every pollInterval nodes.
    if (pollSearch(*this)) return alpha;

    StateRecord& st = b.state();

    // Step 5. Draws by repetition and by the fifty-move rule. The position
    // in which the halfmove clock reaches 100 is already drawn, unless the
    // move that reached it gave mate: a mate ends the game first.
    if (st.repetition) return 0;
    if (st.halfmoveClock >= FIFTY_MOVE_PLIES) return isCheckmated(b, ply) ? noMovesScore(&b) : 0;

    // Step 6. Endgame knowledge with at most five men.
    int answer;
    if (st.endgameId != UNKNOWN && probeEndgameKnowledge(*this, answer)) return answer;

    // Step 7. Mate-distance pruning.
    if (pruneMateDistance(b.gamePly, alpha, beta, answer)) return answer;

    // Step 8. Extensions in tenths of a ply. In check the evasions are
    // generated now to count them; they stay in the ply's list for the move
    // loop.
    const Move last = st.move;
    const bool inCheck = st.inCheck;
    MoveList* list = b.plyLists[ply];
    assert(list->count == 0);
    if (isCapture(last) && PIECE_TYPE[moveCaptured(last)] != PAWN && b.majorCount[WHITE] == 0 &&
        b.majorCount[BLACK] == 0)
        ext10 += SearchParams[EXT_PAWN_ENDING];
    u32 evasionCount = 0;
    if (inCheck) {
        ext10 += SearchParams[EXT_CHECK];
        b.fillEvasionList(ply, false);
        evasionCount = list->count;
        list->count = 0;
        if (evasionCount == 0) return noMovesScore(&b);
        const bool firstCaptures = isCapture(list->slots[0]);
        if (evasionCount == 1)
            ext10 += SearchParams[firstCaptures ? EXT_ONE_REPLY_CAPTURE : EXT_ONE_REPLY];
        else if (evasionCount == 2)
            ext10 += SearchParams[firstCaptures ? EXT_TWO_REPLIES_CAPTURE : EXT_TWO_REPLIES];
    } else if (last != 0 && pawnReachedSeventh(last)) {
        ext10 += SearchParams[EXT_PAWN_TO_7TH];
    }
    if (ext10 >= 10) {
        depth += 1;
        ext10 -= 10;
    }

    // Step 9. The leaves go to the quiescence search.
    if (depth == 1) iteration->seldepth = std::max(iteration->seldepth, ply + 1);
    if (depth <= 0 || ply >= SEARCH_MAX_PLY) {
        u32 leafPv[PV_BUFFER_LENGTH];
        leafPv[0] = 0;
        return qsearch(ply, depth, alpha, beta, leafPv);
    }

    // Step 10. Transposition table. A perft count is no search result.
    const u64 key = st.key;
    TTProbe hit = tt.probe(key, &b.gamePly);
    if (hit.bound == BOUND_PERFT) hit = TTProbe{};
    Move ttMove = 0;
    if (hit.bound != BOUND_NONE) {
        if (hit.depth >= depth) {
            if (hit.bound == BOUND_EXACT) return hit.score;
            if (hit.bound == BOUND_UPPER && hit.score <= alpha) return alpha;
            if (hit.bound == BOUND_LOWER && hit.score >= beta) {
                if (hit.move != 0) updateKillers(killers[ply], hit.move);
                return beta;
            }
        }
        ttMove = hit.move & MOVE_MASK;
        // Not in check the table move is searched first: its child's lines
        // can arrive while the evaluation and the pruning steps below run.
        if (ttMove && !inCheck) prefetchChild(*this, ttMove);
    }

    // The capture stage reads the counter moves; their entries can arrive
    // while the steps before it run.
    if (!inCheck) prefetchCounterMoves(counterMoves, b);

    // Step 11. Static evaluation, kept in the record for the children.
    int eval = inCheck ? NO_SCORE : evaluator->evaluate();
    st.staticEval = eval;

    // Step 12. The gain of the last move.
    if (b.states->index >= 1) updateGain(gains, last, b.states->records[b.states->index - 1].staticEval, eval);

    // Step 13. A bound of the table corrects the evaluation.
    if (hit.bound == BOUND_UPPER && hit.score < eval) eval = hit.score;
    if (hit.bound == BOUND_LOWER && hit.score > eval) eval = hit.score;

    u32 childPv[PV_BUFFER_LENGTH];
    childPv[0] = 0;

    // Step 14a. Razoring. The quiescence search of this position would
    // first read the same table entry and the same evaluation, corrected the
    // same way; when those answer, it is not called.
    if (depth < 4 && !inCheck && !pvNode && ttMove == 0 && !isMateScore(beta)) {
        const int r = alpha - SearchParams[RAZOR_MARGIN] * depth;
        int q;
        if (!quiescenceTableAnswer(hit, r, r + 1, q) && !quiescenceStandPatAnswer(eval, r, r + 1, q))
            q = qsearch(ply, 0, r, r + 1, childPv);
        if (q <= r) return alpha;
    }

    // Step 14b. Static null move.
    if (allowNull && !pvNode && depth < 7 && !inCheck && !mateSearch && !isMateScore(alpha) &&
        eval - STATIC_NULL_MARGIN[depth] >= beta)
        return beta;

    // Step 14c. Null move, verified at high depth when the side to move has
    // at most one piece besides pawns and king.
    Move threat = 0;
    if (allowNull && !mateSearch && !pvNode && depth >= 2 && eval >= beta && !inCheck) {
        killers[ply + 1].refutation = 0;
        const int reduction = depth / 4 + 3 + std::min((eval - beta) / 100, 3);
        const int nullDepth = depth - reduction;
        b.makeNullMove();
        const int v = nullDepth <= 1 ? -qsearch(ply + 1, 0, -beta, 1 - beta, childPv)
                                     : -search(ply + 1, nullDepth, 0, -beta, 1 - beta, false, childPv);
        b.unmakeNullMove();
        if (v >= beta) {
            if (depth < 11 || b.majorCount[b.sideToMove] > 1) return beta;
            const int w = nullDepth > 0 ? search(ply, nullDepth, 0, beta - 1, beta, false, childPv)
                                        : qsearch(ply, 0, beta - 1, beta, childPv);
            if (w >= beta) return beta;
        } else {
            threat = killers[ply + 1].refutation;
        }
    }

    // Step 15. Internal iterative deepening finds a move to search first.
    if (ttMove == 0 && (pvNode || eval >= beta) && depth > (pvNode ? 4 : 7)) {
        search(ply, pvNode ? depth - 2 : depth - depth / 4 - 2, 0, alpha, beta, false, childPv);
        TTProbe again = tt.probe(key, &b.gamePly);
        ttMove = (again.bound != BOUND_NONE && again.bound != BOUND_PERFT) ? (again.move & MOVE_MASK) : 0;
    }

    // Step 16. The move loop over the stages.
    const bool lmrAllowed = depth > SearchParams[LMR_MIN_DEPTH];
    const bool mayPrune = !inCheck && depth < SearchParams[PRUNE_MAX_DEPTH];
    const int depthSquared = depth * depth;
    const int moveCountLimit = depth * SearchParams[MOVECOUNT_SLOPE] / 4 + SearchParams[MOVECOUNT_BASE];
    TableMoves tableMoves{0, 0, 0, 0};
    Move bestMove = 0;
    int bound = BOUND_UPPER;
    int movesSearched = 0, quietsSearched = 0;

    CheckTest checkTest(b);
    int stage = inCheck ? STAGE_EVASIONS : (ttMove ? STAGE_TT_MOVE : STAGE_CAPTURES);
    while (stage != STAGE_DONE) {
        int next = STAGE_DONE;
        switch (stage) {
        case STAGE_TT_MOVE: {
            next = STAGE_CAPTURES;
            const Move valid = b.isValidMove(ttMove);
            if (!valid) {
                sendLine("INVALID HASH MOVE!!!");
                ttMove = 0;
                stage = next;
                continue;
            }
            list->add(valid & MOVE_MASK);
            break;
        }
        case STAGE_CAPTURES:
            next = STAGE_QUIETS;
            tableMoves = selectTableMoves(b, ply < KILLER_READ_PLIES ? killers[ply] : KillerSlots{0, 0, 0},
                                          counterMoves, ttMove);
            b.fillCaptureList(ply, false);
            buildCaptureStage(b, *list, ttMove, tableMoves);
            break;
        case STAGE_QUIETS:
            b.fillQuietList(ply, false);
            if (!stop && movesSearched == 0 && list->count == 0) {
                // No legal move at all: a stalemate.
                tt.store(0, key, b.gamePly, STALEMATE_DEPTH, BOUND_EXACT, 0);
                return noMovesScore(&b);
            }
            keyQuietStage(*list, history, HISTORY_LIMIT, ttMove, tableMoves);
            break;
        case STAGE_EVASIONS:
            list->count = evasionCount;
            keyEvasionStage(b, *list, history, HISTORY_LIMIT, ttMove);
            break;
        }

        for (u32 i = 0; i < list->count; ++i) {
            const Move word = list->slots[i];
            const Move m = word & MOVE_MASK;
            const bool quiet = isQuietMove(m);

            // Step 16a. Prefetch the child's cache lines, and those of the
            // next move's child, which then arrive while this move's subtree
            // is searched (the table move's child was fetched earlier).
            if (i == 0 && stage != STAGE_TT_MOVE) prefetchChild(*this, m);
            if (i + 1 < list->count) prefetchChild(*this, list->slots[i + 1] & MOVE_MASK);

            // Step 16b. A stop skips the rest.
            if (stop) break;

            // Step 16c. Pruning of moves that give no check. The check and
            // activity tests are made at most once per move and only when a
            // rule would otherwise prune.
            int active = -1;
            auto isActive = [&]() {
                if (active < 0) active = isActiveQuiet(b, *evaluator, m) ? 1 : 0;
                return active == 1;
            };
            if (mayPrune && movesSearched >= 1 && !isMateScore(alpha)) {
                int check = -1;
                auto givesNoCheck = [&]() {
                    if (check < 0) check = checkTest.givesNoCheck(m) ? 0 : 1;
                    return check == 0;
                };
                if (quiet && depth < 7 &&
                    gains[moveMover(m)][moveTo(m)] + FUTILITY_MARGIN[depth] - SearchParams[FUTILITY_OFFSET] + eval <=
                        alpha &&
                    givesNoCheck())
                    continue;
                if (!pvNode && quiet && movesSearched > moveCountLimit && givesNoCheck() && !isActive() &&
                    !(threat != 0 && b.parriesThreat(threat, m)))
                    continue;
                if (((depth < 4 && quiet) || depth < 3) && givesNoCheck() && !b.seeAtLeast(m, 0)) continue;
            }

            // Step 16d. Make the move.
            ++movesSearched;
            if (quiet) ++quietsSearched;

            // The reduction of a late move is worked out before the move is
            // made, because the threat tests read the board as it stands.
            bool reductionComputed = false;
            int r = 0;
            if (movesSearched > 1 && depth > 2 && lmrAllowed && history[moveMover(m)][moveTo(m)] <= depthSquared &&
                ((stage == STAGE_QUIETS && quietsSearched >= SearchParams[LMR_MIN_QUIETS]) ||
                 (stage == STAGE_CAPTURES && orderingKey(word) < 0x80))) {
                reductionComputed = true;
                const int d = std::min(depth, 63), n = std::min(movesSearched, 63);
                if (!quiet) {
                    r = ((depth / 8) * 5 + 10) * 2;
                } else if (!pvNode && LmrTable[LMR_ROW_ACTIVE][d][n] >= 10 * depth - 10) {
                    r = LmrTable[LMR_ROW_ACTIVE][d][n];
                } else {
                    const bool meets = (threat != 0 && b.parriesThreat(threat, m)) || isActive();
                    r = LmrTable[meets ? LMR_ROW_ACTIVE : LMR_ROW_PLAIN][d][n];
                }
                if (pvNode) r = r * SearchParams[LMR_PV_SCALE] / 16;
            }

            b.makeMove(m);

            // Step 16e. Search the child: the first move and shallow nodes
            // with the full window, the others reduced or with a null window
            // first.
            int v;
            childPv[0] = 0;
            if (movesSearched == 1 || depth <= 2) {
                v = -search(ply + 1, depth - 1, ext10, -beta, -alpha, true, childPv);
            } else {
                v = alpha + 1;
                if (reductionComputed && r >= 10) {
                    int reducedDepth = depth;
                    while (reducedDepth > 1 && r >= 10) {
                        r -= 10;
                        reducedDepth -= 1;
                    }
                    if (reducedDepth < depth)
                        v = -search(ply + 1, reducedDepth - 1, ext10, -alpha - 1, -alpha, true, childPv);
                }
                if (v > alpha) {
                    v = -search(ply + 1, depth - 1, ext10, -alpha - 1, -alpha, true, childPv);
                    if (pvNode && v > alpha) v = -search(ply + 1, depth - 1, ext10, -beta, -alpha, true, childPv);
                }
            }
            if (movesSearched == 1) bestMove = m;

            // Step 16f. Take the move back. A stop during the child leaves
            // its score meaningless: the node returns alpha untouched.
            b.unmakeMove(m);
            if (stop) {
                list->count = 0;
                return alpha;
            }

            // Step 16g. Cut-off.
            if (v >= beta) {
                tt.store(m, key, b.gamePly, storeDepth(depth), BOUND_LOWER, beta);
                if (!inCheck) {
                    updateKillers(killers[ply], m);
                    if (quiet) {
                        updateCounterMoves(counterMoves, b, m);
                        updateHistoryOnCutoff(history, *list, i, depth, HISTORY_LIMIT);
                    }
                }
                list->count = 0;
                return beta;
            }

            // Step 16h. Counter move B that did not cut off is forgotten.
            if (tableMoves.counterB != 0 && sameMove(m, tableMoves.counterB)) clearCounterMoveB(counterMoves, b);

            // Step 16i. A new best move.
            if (v > alpha) {
                alpha = v;
                bestMove = m;
                bound = BOUND_EXACT;
                if (tableMoves.counterA == 0 || !sameMove(m, tableMoves.counterA)) updateKillers(killers[ply], m);
                copyPv(pv, m, childPv);
            }
        }
        list->count = 0;
        if (stop) break;
        stage = next;
    }

    // Step 17. Store the result of a finished node.
    if (!stop) tt.store(bestMove, key, b.gamePly, storeDepth(depth), bound, alpha);
    return alpha;
}
