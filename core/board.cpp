/*
 * Manages a board's owned storage, answers material questions and derives the bitboards from the
 * mailbox. The constructor allocates the state stack and move lists that the destructor frees. The
 * mating tests read pieceCount while the counting methods scan squares, so they agree only while
 * both are in step.
 */
#include "core/board.h"

#include <cstring>

#include "core/bitboard.h"

namespace {

StateStack* newStateStack(const ZobristTable* keys) {
    auto* stack = new StateStack;
    std::memset(static_cast<void*>(stack), 0, sizeof(StateStack));
    // Must follow the memset, which would wipe it; only the address is kept, so the table may
    // still be unfilled.
    stack->keys = keys;
    return stack;
}

}  // namespace

// The key table comes before the endgame-id map (its keys are material keys)
// and the attack tables before the start position (the check test reads them).
Board::Board() {
    std::memset(squares, 0, sizeof(squares));
    std::memset(plyLists, 0, sizeof(plyLists));
    states = newStateStack(&zobrist);
    initZobrist();
    initAttackTables();
    buildEndgameIdMap();
    setStartPosition();
    for (MoveList*& list : plyLists) list = new MoveList;
}

Board::~Board() {
    for (MoveList* list : plyLists) delete list;
    delete states;
}

void Board::resetStateStack() {
    // References obtained earlier from state() dangle after this; the new stack starts zeroed at
    // index 0.
    delete states;
    states = newStateStack(&zobrist);
}

bool Board::whiteHasMatingMaterial() const {
    // Two bishops count whatever their square colours; knights alone, even two, do not.
    return pieceCount[W_PAWN] || pieceCount[W_ROOK] || pieceCount[W_QUEEN] || pieceCount[W_BISHOP] >= 2 ||
           (pieceCount[W_BISHOP] && pieceCount[W_KNIGHT]);
}

bool Board::blackHasMatingMaterial() const {
    return pieceCount[B_PAWN] || pieceCount[B_ROOK] || pieceCount[B_QUEEN] || pieceCount[B_BISHOP] >= 2 ||
           (pieceCount[B_BISHOP] && pieceCount[B_KNIGHT]);
}

int Board::countMajors(int color) const {
    if (color != WHITE && color != BLACK) return 0;
    int count = 0;
    for (int p : squares)
        if (COLOR_OF[p] == color && NON_PAWN_WEIGHT[p]) ++count;
    return count;
}

int Board::countMen() const {
    int count = 0;
    for (int p : squares)
        if (p != EMPTY) ++count;
    return count;
}

void Board::rebuildBitboards() {
    // Cleared first because the loop only ORs bits in; pieceCount, menCount and kingSquare stay
    // untouched.
    std::memset(pieceBB, 0, sizeof(pieceBB));
    colorBB[WHITE] = colorBB[BLACK] = 0;
    for (int s = 0; s < 64; ++s) {
        int p = squares[s];
        if (p == EMPTY) continue;
        pieceBB[p] |= SQUARE_BB[s];
        colorBB[COLOR_OF[p]] |= SQUARE_BB[s];
    }
    occupiedBB = colorBB[WHITE] | colorBB[BLACK];
    emptyBB = ~occupiedBB;
}
