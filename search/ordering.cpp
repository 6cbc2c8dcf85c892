// Ordering keys of the main search's stages and the updates of the killer,
// counter-move, history and gain tables.
#include "search/ordering.h"

#include <algorithm>
#include <initializer_list>

#include "eval/weights.h"
#include "search/sort.h"

namespace {

// The exchange value the keys use: a king cannot be recaptured, so its
// capture is worth the victim.
int exchangeValue(const Board& board, Move m) {
    const int mover = moveMover(m);
    if (mover == W_KING || mover == B_KING) return SeePieceValue[moveCaptured(m)];
    return board.see(m);
}

// The history entry of a move: by its piece and its target square.
int historyOf(const HistoryTable& history, Move m) { return history[moveMover(m)][moveTo(m)]; }

// Counter-move row or column of a move: piece code × 64 + target square.
int counterIndexOf(Move m) { return moveMover(m) * 64 + moveTo(m); }

// The move that led to the record `back` steps before the current one; 0
// when the history does not reach that far (a null move's record holds 0 too).
Move recordMove(const Board& board, int back) {
    const int index = board.states->index - back;
    return index >= 0 ? board.states->records[index].move : 0;
}

}  // namespace

// Winning captures (0x180 and up) first, then even captures and safe queen
// promotions (0x100 + captured code), losing captures below the table moves
// (0x80 and down). A pawn taking and promoting to a queen is lifted by one.
int captureStageKey(Move m, int seeValue) {
    const int captured = moveCaptured(m);
    if (captured == EMPTY) {
        if (seeValue != 0) return 0;
        return movePromotionIndex(m) == 3 ? 0x100 : 0x80;
    }
    const int mover = moveMover(m);
    const int s = (mover == W_KING || mover == B_KING) ? SeePieceValue[captured] : seeValue;
    int key;
    if (s > 0) key = s / 16 + 0x180;
    else if (s == 0) key = captured + 0x100;
    else key = s / 16 + 0x80;
    if (isPromotionMove(m) && movePromotionIndex(m) == 3) key = std::min(key + 1, 0x1ff);
    return key;
}

int quietStageKey(int h, int historyLimit) {
    const int divisor = historyLimit / 256;
    return h >= 0 ? h / divisor + 0x100 : h / divisor + 0xff;
}

int evasionStageKey(Move m, int seeValue, int h, int historyLimit) {
    const int mover = moveMover(m);
    const int s = (mover == W_KING || mover == B_KING) ? SeePieceValue[moveCaptured(m)] : seeValue;
    if (s < 0) return s / 16 + 0x80;
    if (!isCapture(m)) return h / (historyLimit / 256) + 0x80;
    return moveCaptured(m) - mover + 0x18c;
}

int qsearchCaptureKey(Move m) {
    const int captured = moveCaptured(m), mover = moveMover(m);
    const int capturedValue = captured == EMPTY ? 0 : PieceValues[captured - 1].mg;
    if (isPromotionMove(m)) {
        if (movePromotionIndex(m) == 3) return captured == EMPTY ? 0x40 : 0x41;
        return capturedValue / 16 + 0x20;
    }
    if (mover == W_KING || mover == B_KING) return capturedValue / 16 + 0x100;
    return capturedValue / 16 - PieceValues[mover - 1].mg / 32 + 0x100;
}

u32& counterMoveEntry(CounterMoveTable& table, Move earlier, Move last) {
    return table[counterIndexOf(earlier)][counterIndexOf(last)];
}

Move counterMoveA(const CounterMoveTable& table, const Board& board) {
    return table[counterIndexOf(recordMove(board, 1))][counterIndexOf(recordMove(board, 0))];
}

Move counterMoveB(const CounterMoveTable& table, const Board& board) {
    return table[counterIndexOf(recordMove(board, 2))][counterIndexOf(recordMove(board, 0))];
}

void prefetchCounterMoves(const CounterMoveTable& table, const Board& board) {
    const int last = counterIndexOf(recordMove(board, 0));
    __builtin_prefetch(&table[counterIndexOf(recordMove(board, 1))][last]);
    __builtin_prefetch(&table[counterIndexOf(recordMove(board, 2))][last]);
}

void updateCounterMoves(CounterMoveTable& table, const Board& board, Move m) {
    const Move last = recordMove(board, 0);
    counterMoveEntry(table, recordMove(board, 1), last) = m & MOVE_MASK;
    counterMoveEntry(table, recordMove(board, 2), last) = m & MOVE_MASK;
}

void clearCounterMoveB(CounterMoveTable& table, const Board& board) {
    counterMoveEntry(table, recordMove(board, 2), recordMove(board, 0)) = 0;
}

// Each candidate must be a move, must not repeat the TT move or a table move
// validated before it, and must be playable here (a stored move can have
// become illegal, for example when its target is now occupied).
TableMoves selectTableMoves(Board& board, const KillerSlots& slot, const CounterMoveTable& table, Move ttMove) {
    TableMoves moves{0, 0, 0, 0};
    auto accept = [&](Move candidate, std::initializer_list<Move> taken) -> Move {
        candidate &= MOVE_MASK;
        if (candidate == 0 || sameMove(candidate, ttMove)) return 0;
        for (Move other : taken)
            if (other != 0 && sameMove(candidate, other)) return 0;
        return board.isValidMove(candidate) & MOVE_MASK;
    };
    moves.killer1 = accept(slot.killer1, {});
    moves.killer2 = accept(slot.killer2, {moves.killer1});
    moves.counterA = accept(counterMoveA(table, board), {moves.killer1, moves.killer2});
    moves.counterB = accept(counterMoveB(table, board), {moves.killer1, moves.killer2, moves.counterA});
    return moves;
}

void appendTableMoves(MoveList& list, const TableMoves& moves) {
    if (moves.killer1) list.add(withOrderingKey(moves.killer1, KEY_KILLER1));
    if (moves.counterA) list.add(withOrderingKey(moves.counterA, KEY_COUNTER_A));
    if (moves.killer2) list.add(withOrderingKey(moves.killer2, KEY_KILLER2));
    if (moves.counterB) list.add(withOrderingKey(moves.counterB, KEY_COUNTER_B));
}

bool isTableMove(const TableMoves& moves, Move m) {
    for (Move t : {moves.killer1, moves.killer2, moves.counterA, moves.counterB})
        if (t != 0 && sameMove(t, m)) return true;
    return false;
}

void removeMove(MoveList& list, Move m) {
    if (m == 0) return;
    u32 kept = 0;
    for (u32 i = 0; i < list.count; ++i)
        if (!sameMove(list.slots[i], m)) list.slots[kept++] = list.slots[i];
    list.count = kept;
}

void keyCaptureStage(const Board& board, MoveList& list, Move ttMove) {
    removeMove(list, ttMove);
    for (u32 i = 0; i < list.count; ++i) {
        const Move m = list.slots[i];
        list.slots[i] = withOrderingKey(m, captureStageKey(m, exchangeValue(board, m)));
    }
}

void buildCaptureStage(const Board& board, MoveList& list, Move ttMove, const TableMoves& moves) {
    keyCaptureStage(board, list, ttMove);
    appendTableMoves(list, moves);
    sortMoves(&list);
}

// One pass removes the excluded moves and keys the rest; the history
// divisor is a power of two, so the division becomes a shift that rounds
// towards zero like the division does. A single remaining move is left
// as it was, without a key, as it is never sorted.
void keyQuietStage(MoveList& list, const HistoryTable& history, int historyLimit, Move ttMove,
                   const TableMoves& moves) {
    // Generated moves always have a mover, so their move bits are never 0
    // and a 0 here excludes nothing.
    const Move t = ttMove & MOVE_MASK, k1 = moves.killer1 & MOVE_MASK, k2 = moves.killer2 & MOVE_MASK;
    const Move ca = moves.counterA & MOVE_MASK, cb = moves.counterB & MOVE_MASK;
    const int divisor = historyLimit / 256;
    const bool powerOfTwo = divisor > 0 && (divisor & (divisor - 1)) == 0;
    const int shift = powerOfTwo ? __builtin_ctz(u32(divisor)) : 0;
    u32 kept = 0;
    Move lastWord = 0;
    for (u32 i = 0; i < list.count; ++i) {
        const Move m = list.slots[i] & MOVE_MASK;
        if (m == t || m == k1 || m == k2 || m == ca || m == cb) continue;
        lastWord = list.slots[i];
        const int h = historyOf(history, m);
        int key;
        if (powerOfTwo) {
            const int q = (h + ((h >> 31) & (divisor - 1))) >> shift;
            key = h >= 0 ? q + 0x100 : q + 0xff;
        } else {
            key = quietStageKey(h, historyLimit);
        }
        list.slots[kept++] = withOrderingKey(m, key);
    }
    list.count = kept;
    if (kept == 1) list.slots[0] = lastWord;
    if (kept >= 2) sortMoves(&list);
}

void keyEvasionStage(const Board& board, MoveList& list, const HistoryTable& history, int historyLimit,
                     Move ttMove) {
    if (list.count < 2) return;
    for (u32 i = 0; i < list.count; ++i) {
        const Move m = list.slots[i];
        const int key = (ttMove != 0 && sameMove(m, ttMove))
                            ? KEY_EVASION_TT_MOVE
                            : evasionStageKey(m, exchangeValue(board, m), historyOf(history, m), historyLimit);
        list.slots[i] = withOrderingKey(m, key);
    }
    sortMoves(&list);
}

void updateKillers(KillerSlots& slot, Move m) {
    m &= MOVE_MASK;
    slot.refutation = m;
    if (isQuietMove(m) && !sameMove(m, slot.killer1)) {
        slot.killer2 = slot.killer1;
        slot.killer1 = m;
    }
}

void addHistory(HistoryTable& history, Move m, int delta, int historyLimit) {
    int& entry = history[moveMover(m)][moveTo(m)];
    entry += delta;
    if (entry >= historyLimit || entry <= -historyLimit) {
        for (int piece = W_PAWN; piece <= B_KING; ++piece)
            for (int square = 0; square < 64; ++square) history[piece][square] /= 2;
    }
}

void updateHistoryOnCutoff(HistoryTable& history, const MoveList& list, u32 cutIndex, int depth,
                           int historyLimit) {
    const int square = depth * depth;
    addHistory(history, list.slots[cutIndex], std::min(square, historyLimit / 2), historyLimit);
    for (u32 i = 0; i < cutIndex; ++i)
        if (isQuietMove(list.slots[i])) addHistory(history, list.slots[i], -square, historyLimit);
}

void updateGain(GainTable& gains, Move last, int parentEval, int eval) {
    if (last == 0 || isCapture(last) || eval == NO_SCORE || parentEval == NO_SCORE) return;
    int& entry = gains[moveMover(last)][moveTo(last)];
    entry = std::max(-(parentEval + eval), entry - 1);
}
