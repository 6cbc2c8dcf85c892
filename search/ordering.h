// Move ordering of the main search: the ordering keys of its stages, the
// killer, counter-move, history and gain tables that feed them, and the
// rules by which the search updates those tables.
//
// A key is a 9-bit number written into bits 23-31 of the move word; the
// stage's list is then sorted by whole words, largest first (search/sort.h).
// Tables compare and store moves by their low 23 bits only.
//
// The order of one main-search node, not in check:
//   stage 0  the transposition-table move alone;
//   stage 1  captures and promotions (keyCaptureStage), then the validated
//            table moves (selectTableMoves, appendTableMoves), sorted;
//   stage 2  the remaining quiet moves (keyQuietStage).
// In check only stage 3, the evasions (keyEvasionStage).
#pragma once

#include "core/board.h"
#include "core/move.h"
#include "core/types.h"

// ---- the search's tables, owned by the Engine ----

// Killers of one ply: two quiet moves that recently cut off or raised alpha
// there, newest first, and the last move of any kind that did so. For the
// child of a null move the refutation is the threat the parent reads back.
struct KillerSlots {
    Move killer1;
    Move killer2;
    Move refutation;
};
// The Engine keeps one record per ply 0..128; the search reads plies 0..99.
constexpr int KILLER_PLIES = 129;
constexpr int KILLER_READ_PLIES = 100;

// Indexed by (piece code × 64 + target square) of an earlier move and of the
// last move: 13 × 64 = 832 rows and columns, each entry a quiet move or 0.
constexpr int COUNTER_MOVE_INDEXES = 13 * 64;
using CounterMoveTable = u32[COUNTER_MOVE_INDEXES][COUNTER_MOVE_INDEXES];

// By moving piece code and target square.
using HistoryTable = int[13][64];
using GainTable = int[13][64];

// ---- keys ----

constexpr int KEY_KILLER1 = 0x83;
constexpr int KEY_COUNTER_A = 0x82;
constexpr int KEY_KILLER2 = 0x81;
constexpr int KEY_COUNTER_B = 0x80;
constexpr int KEY_EVASION_TT_MOVE = 0x1ff;

// Writes key into bits 23-31 over the move bits. Only the low 9 bits of the
// key survive, so a key of -1 reads back as 0x1ff.
constexpr Move withOrderingKey(Move m, int key) { return u32(key) << 23 | (m & MOVE_MASK); }
constexpr int orderingKey(Move m) { return int(m >> 23); }

// Neither a capture nor a promotion.
constexpr bool isQuietMove(Move m) { return !isCapture(m) && !isPromotionMove(m); }

// Stage 1, a capture or promotion whose exchange value is seeValue (for a
// king capture the captured piece's value is used whatever is passed).
int captureStageKey(Move m, int seeValue);

// Stage 2, a quiet move with history value h.
int quietStageKey(int h, int historyLimit);

// Stage 3, an evasion other than the TT move (which takes
// KEY_EVASION_TT_MOVE); seeValue and h as above.
int evasionStageKey(Move m, int seeValue, int h, int historyLimit);

// The quiescence search's capture and promotion key: most valuable victim
// first, least valuable attacker first, queen promotions after the captures.
int qsearchCaptureKey(Move m);

// ---- counter moves ----

// Entry A pairs the last move with the side to move's own previous move
// (record index - 1), entry B with the move before that (index - 2). A
// missing record, a null move and a set-up position index as move 0.
u32& counterMoveEntry(CounterMoveTable& table, Move earlier, Move last);
Move counterMoveA(const CounterMoveTable& table, const Board& board);
Move counterMoveB(const CounterMoveTable& table, const Board& board);
// A quiet cut-off move becomes both counter moves of the position.
void updateCounterMoves(CounterMoveTable& table, const Board& board, Move m);
// Counter move B was searched here without cutting off.
void clearCounterMoveB(CounterMoveTable& table, const Board& board);
// A cache hint for the two entries counterMoveA and counterMoveB read: the
// table is too large to stay in the processor's caches.
void prefetchCounterMoves(const CounterMoveTable& table, const Board& board);

// ---- the table moves of stage 1 ----

// The four moves that join the captures, each 0 when it is 0, repeats a move
// taken before it or is not playable in the position.
struct TableMoves {
    Move killer1;
    Move killer2;
    Move counterA;
    Move counterB;
};

// Validates killer1, killer2, counter move A and counter move B, in this
// order. Pass an all-zero slot for plies the killers are not read at.
TableMoves selectTableMoves(Board& board, const KillerSlots& slot, const CounterMoveTable& table, Move ttMove);
// Appends the non-zero ones with their keys: killer1, A, killer2, B.
void appendTableMoves(MoveList& list, const TableMoves& moves);
bool isTableMove(const TableMoves& moves, Move m);

// ---- keying a stage's list ----

// Stage 1: removes the TT move and keys every capture and promotion by its
// exchange value.
void keyCaptureStage(const Board& board, MoveList& list, Move ttMove);
// Stage 1 complete: keyCaptureStage, appendTableMoves, sortMoves.
void buildCaptureStage(const Board& board, MoveList& list, Move ttMove, const TableMoves& moves);
// Stage 2: removes the TT move and the table moves; when two or more moves
// remain they are keyed by history and sorted.
void keyQuietStage(MoveList& list, const HistoryTable& history, int historyLimit, Move ttMove,
                   const TableMoves& moves);
// Stage 3: with two or more evasions, keys them and sorts the list.
void keyEvasionStage(const Board& board, MoveList& list, const HistoryTable& history, int historyLimit,
                     Move ttMove);

// Removes every word whose move bits equal m's, keeping the order of the rest.
void removeMove(MoveList& list, Move m);

// ---- updates ----

// m cut off or raised alpha at this ply: it becomes the refutation, and a
// quiet m other than killer1 pushes killer1 down to killer2.
void updateKillers(KillerSlots& slot, Move m);

// Adds delta to the entry of m; when the entry reaches historyLimit or
// -historyLimit every entry of the twelve piece codes is halved.
void addHistory(HistoryTable& history, Move m, int delta, int historyLimit);

// The quiet move at list index cutIndex cut off at this depth: it gains
// min(depth², historyLimit / 2), then every quiet move before it in the list
// loses depth², one change at a time.
void updateHistoryOnCutoff(HistoryTable& history, const MoveList& list, u32 cutIndex, int depth,
                           int historyLimit);

// How much the last move changed the static evaluation, from its mover's
// view: the entry rises to the new change or decays by one. Skipped after no
// move, a capture, or when either evaluation is NO_SCORE.
void updateGain(GainTable& gains, Move last, int parentEval, int eval);
