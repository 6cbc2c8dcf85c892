// Helpers shared by the alpha-beta search (search/search.cpp) and the
// quiescence search (search/qsearch.cpp): the mate-score test, the score of
// a position without moves, and the small pieces of node work that both
// searches do the same way (input poll, endgame knowledge, mate-distance
// window, cache prefetch, principal-variation copy).
#pragma once

#include "core/move.h"
#include "core/types.h"
#include "search/tt.h"

class Board;
class Engine;

// Every principal-variation buffer of the searches holds this many words:
// up to 127 moves and the terminating 0.
constexpr int PV_BUFFER_LENGTH = 128;

// The deepest ply at which the main search still searches full-width; from
// here on the quiescence search answers whatever the remaining depth.
constexpr int SEARCH_MAX_PLY = 99;

// The quiescence search returns the static evaluation from this ply on when
// the side to move is not in check, and from the last ply in any case.
constexpr int QSEARCH_QUIET_PLY_LIMIT = 120;
constexpr int QSEARCH_PLY_LIMIT = 127;

// Depth of the entry a stalemate leaves: deeper than any search reaches.
constexpr int STALEMATE_DEPTH = 100;

// A score that says how many plies away a mate is: beyond the threshold in
// magnitude and not the "no score" marker.
constexpr bool isMateScore(int s) { return s != NO_SCORE && (s < -MATE_THRESHOLD || s > MATE_THRESHOLD); }

// The score of a position in which the side to move has no legal move:
// mated at this game ply when in check, otherwise a stalemate.
int noMovesScore(const Board* board);

// The poll of a running search, called at every node: every
// Engine::pollInterval nodes it asks the time control whether the time is up,
// and at every node after the first depth it runs a pending input line. A
// "quit" taken here stops the search like "stop" and is remembered for the
// command loop. True when the search is to stop.
bool pollSearch(Engine& engine);

// The endgame knowledge of a node with at most five men: two bare kings,
// the three-man table probe, the draw recognisers and the KPKP table of
// blocked pawns. True when it answers the node; the answer is then in score.
bool probeEndgameKnowledge(Engine& engine, int& score);

// Mate-distance pruning: no score can beat a mate at this game ply or lose
// worse than being mated here. Narrows [alpha, beta]; true when the window
// closes, with the node's answer in score.
bool pruneMateDistance(int gamePly, int& alpha, int& beta, int& score);

// Hints the processor to fetch the transposition bucket and the evaluation
// cache entry of the position after m, and its pawn entry when the pawns or
// kings change. The keys are approximate: the moving piece is lifted and set
// down, a captured piece removed and the side toggled, while castling, en
// passant and promotion are ignored.
void prefetchChild(Engine& engine, Move m);

// The first answers of the quiescence search, fail-hard: a table bound that
// settles [alpha, beta] (returned as beta or alpha), then the stand-pat
// score, the evaluation corrected by the table's bound, at or above beta
// (beta) or so far below alpha that not even winning a queen would reach it
// (alpha). True with the answer in score when one applies. The razoring step
// of the main search asks them with its own table entry and corrected
// evaluation, which are those of the same position.
bool quiescenceTableAnswer(const TTProbe& hit, int alpha, int beta, int& score);
bool quiescenceStandPatAnswer(int eval, int alpha, int beta, int& score);

// pv becomes m followed by the child's line, cut so that it fits the buffer.
inline void copyPv(u32* pv, Move m, const u32* child) {
    pv[0] = m & MOVE_MASK;
    int k = 0;
    for (; k < PV_BUFFER_LENGTH - 2 && child[k] != 0; ++k) pv[k + 1] = child[k];
    pv[k + 1] = 0;
}
