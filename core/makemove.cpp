// Making and taking back moves and null moves. Everything a move changes is
// updated incrementally: the mailbox, bitboards, counts, king squares, the
// three keys, castling rights, en-passant square, halfmove clock, endgame id
// and the in-check and repetition flags of the new state record. Taking a
// move back pops the record, so nothing is recomputed on the way back.
#include <algorithm>
#include <cassert>

#include "core/bitboard.h"
#include "core/board.h"

namespace {

// The castling right that disappears when a move leaves or lands on a rook
// corner: a rook moving away or a rook being captured there.
constexpr auto CORNER_RIGHTS = detail::makeTable<int, 64>([](int s) {
    switch (s) {
        case H1: return int(CASTLE_WK);
        case A1: return int(CASTLE_WQ);
        case H8: return int(CASTLE_BK);
        case A8: return int(CASTLE_BQ);
        default: return 0;
    }
});

// How many of the oldest records a full stack forgets at once. A block this
// size keeps the rare compaction cheap over many moves while leaving far more
// history than any repetition window or search needs.
constexpr int HISTORY_DROP = 256;
static_assert(STATE_STACK_SIZE - HISTORY_DROP > 2 * MAX_PLY);

bool isPromotionTarget(int piece, int to) {
    return PIECE_TYPE[piece] == PAWN && (RANK_OF[to] == 8 || RANK_OF[to] == 1);
}

// Takes the given rights out of the record and their keys out of its key.
// Castling bit i belongs to castleKeys[i].
void clearRights(StateRecord& st, const ZobristTable& zobrist, int rights) {
    u64 lost = u64(rights & st.castling);
    st.castling &= ~rights;
    while (lost) st.key ^= zobrist.castleKeys[popLsb(lost)];
}

// Counts the new key and decides whether it repeats an earlier position. A
// counter of 1 proves the key is new; otherwise the history is scanned over
// the positions with the same side to move, at least four plies back and not
// older than the last pawn move or capture.
int findRepetition(StateStack& stack, const StateRecord& st) {
    if (++stack.repetitionCount[st.key & 0x3fff] == 1) return 0;
    const int lo = std::max(0, stack.index - st.halfmoveClock);
    for (int j = stack.index - 4; j >= lo; j -= 2)
        if (stack.records[j].key == st.key) return 1;
    return 0;
}

}  // namespace

// The new record starts as a copy of the current one with the en-passant
// key taken out; the caller adds what the move changes. A full stack is
// compacted first, so no record is ever written past the last slot; on the
// usual path that costs one well-predicted comparison.
void Board::pushState(Move m, bool resetsClock) {
    if (states->index >= STATE_STACK_SIZE - 1) [[unlikely]]
        compactHistory();
    const StateRecord& prev = states->records[states->index];
    StateRecord& next = states->records[++states->index];
    next.key = prev.key ^ zobrist.epKeys[prev.epSquare];
    next.pawnKey = prev.pawnKey;
    next.materialKey = prev.materialKey;
    next.halfmoveClock = resetsClock ? 0 : prev.halfmoveClock + 1;
    next.castling = prev.castling;
    next.epSquare = NO_SQUARE;
    next.move = m;
    next.endgameId = prev.endgameId;
}

// Forgets the HISTORY_DROP oldest records of a full stack and moves the rest
// down, taking the forgotten keys out of the repetition counters so that
// they still count exactly the records 0..index. Only a game far longer than
// the stack gets here (the position command restarts the history before
// that); the search never notices, because it only takes back moves it made
// itself, and every index it holds is relative to the current one. Records
// are moved, though, so a reference into the stack taken before the push
// that compacted it points at another position afterwards.
void Board::compactHistory() {
    StateStack& stack = *states;
    for (int j = 0; j < HISTORY_DROP; ++j) --stack.repetitionCount[stack.records[j].key & 0x3fff];
    std::copy(stack.records + HISTORY_DROP, stack.records + stack.index + 1, stack.records);
    stack.index -= HISTORY_DROP;
}

// Moves a piece from its from-square to its to-square, promoting a pawn that
// reaches the last rank. The capture, if any, has already been taken off.
// The castling rook is moved with the same function and its fixed move word.
void Board::movePiece(Move m) {
    StateRecord& st = state();
    const int p = moveMover(m), a = moveFrom(m), b = moveTo(m);
    int q = p;
    if (isPromotionTarget(p, b)) {
        q = promotedPiece(m);
        majorCount[COLOR_OF[q]] += NON_PAWN_WEIGHT[q];
        ++pieceCount[q];
        --pieceCount[p];
        st.materialKey ^= zobrist.pieceKeys[pieceCount[q]][q] ^ zobrist.pieceKeys[pieceCount[p] + 1][p];
        if (menCount <= 5) st.endgameId = endgameId();
    }
    squares[a] = EMPTY;
    squares[b] = q;
    pieceBB[p] &= SQUARE_CLEAR[a];
    pieceBB[q] |= SQUARE_BB[b];
    colorBB[COLOR_OF[p]] ^= SQUARE_BB[a] | SQUARE_BB[b];
    st.key ^= zobrist.pieceKeys[a][p] ^ zobrist.pieceKeys[b][q];
    st.pawnKey ^= zobrist.pawnKingKeys[a][p] ^ zobrist.pawnKingKeys[b][q];
}

// The reverse of movePiece for the bitboards, mailbox and counts; the keys
// come back with the popped record.
void Board::unmovePiece(Move m) {
    const int p = moveMover(m), a = moveFrom(m), b = moveTo(m);
    int q = p;
    if (isPromotionTarget(p, b)) {
        q = promotedPiece(m);
        majorCount[COLOR_OF[q]] -= NON_PAWN_WEIGHT[q];
        --pieceCount[q];
        ++pieceCount[p];
    }
    squares[a] = p;
    squares[b] = EMPTY;
    pieceBB[q] &= SQUARE_CLEAR[b];
    pieceBB[p] |= SQUARE_BB[a];
    colorBB[COLOR_OF[p]] ^= SQUARE_BB[a] | SQUARE_BB[b];
}

template <int Us>
void Board::makeMoveFor(Move m) {
    constexpr int Them = 1 - Us;
    constexpr int OWN_PAWN = makePiece(Us, PAWN);
    constexpr int OWN_KING = makePiece(Us, KING);
    constexpr int ENEMY_PAWN = makePiece(Them, PAWN);
    constexpr int PUSH = Us == WHITE ? 8 : -8;
    constexpr int OWN_RIGHTS = Us == WHITE ? CASTLE_WK | CASTLE_WQ : CASTLE_BK | CASTLE_BQ;
    constexpr Move KING_SIDE_ROOK = Us == WHITE ? CASTLE_WK_ROOK : CASTLE_BK_ROOK;
    constexpr Move QUEEN_SIDE_ROOK = Us == WHITE ? CASTLE_WQ_ROOK : CASTLE_BQ_ROOK;

    const int p = moveMover(m), a = moveFrom(m), b = moveTo(m), c = moveCaptured(m);

    // Step 1. New record.
    ++gamePly;
    pushState(m, p == OWN_PAWN || c != EMPTY);
    StateRecord& st = state();

    // Step 2. Take the captured piece off; the first capture that leaves five
    // men or fewer classifies the position.
    if (c != EMPTY) {
        const int v = capturedSquare(m);
        squares[v] = EMPTY;
        pieceBB[c] &= SQUARE_CLEAR[v];
        colorBB[Them] &= SQUARE_CLEAR[v];
        st.key ^= zobrist.pieceKeys[v][c];
        st.pawnKey ^= zobrist.pawnKingKeys[v][c];
        st.materialKey ^= zobrist.pieceKeys[pieceCount[c]][c];
        --menCount;
        majorCount[Them] -= NON_PAWN_WEIGHT[c];
        --pieceCount[c];
        if (menCount <= 5) st.endgameId = endgameId();
    }

    // Step 3. Move (and promote) the piece.
    movePiece(m);

    // Step 4. A double step records the square behind the pawn, but only when
    // an enemy pawn stands beside it and could take.
    if (p == OWN_PAWN && b == a + 2 * PUSH && (sideNeighbours[b] & pieceBB[ENEMY_PAWN])) {
        st.epSquare = a + PUSH;
        // Step 5. The new en-passant key.
        st.key ^= zobrist.epKeys[st.epSquare];
    }

    // Step 6. Any king move gives up both rights of its side; castling also
    // moves the rook.
    if (p == OWN_KING) {
        kingSquare[Us] = b;
        if (st.castling & OWN_RIGHTS) {
            if (b == a + 2)
                movePiece(KING_SIDE_ROOK);
            else if (b == a - 2)
                movePiece(QUEEN_SIDE_ROOK);
            clearRights(st, zobrist, OWN_RIGHTS);
        }
    }

    // Step 7. A rook leaving its corner, or captured on it.
    if (st.castling) {
        const int lost = CORNER_RIGHTS[a] | CORNER_RIGHTS[b];
        if (lost & st.castling) clearRights(st, zobrist, lost);
    }

    // Step 8. Side to move.
    sideToMove = Them;
    st.key ^= zobrist.sideKey;

    // Step 9. Occupancy.
    occupiedBB = colorBB[WHITE] | colorBB[BLACK];
    emptyBB = ~occupiedBB;

    // Step 10. Does the move give check? Knights, pawns, then sliders.
    st.inCheck = kingAttackedAfter<Them>(kingSquare[Them], occupiedBB, ~u64(0));

    // Step 11. Repetition.
    st.repetition = findRepetition(*states, st);
}

template <int Us>
void Board::unmakeMoveFor(Move m) {
    constexpr int Them = 1 - Us;
    constexpr int OWN_KING = makePiece(Us, KING);
    constexpr Move KING_SIDE_ROOK = Us == WHITE ? CASTLE_WK_ROOK : CASTLE_BK_ROOK;
    constexpr Move QUEEN_SIDE_ROOK = Us == WHITE ? CASTLE_WQ_ROOK : CASTLE_BQ_ROOK;

    const int p = moveMover(m), a = moveFrom(m), b = moveTo(m), c = moveCaptured(m);

    // Step 1. Move the piece back (and unpromote it).
    unmovePiece(m);

    // Step 2. Put the captured piece back on its square.
    if (c != EMPTY) {
        const int v = capturedSquare(m);
        squares[v] = c;
        pieceBB[c] |= SQUARE_BB[v];
        colorBB[Them] |= SQUARE_BB[v];
        ++menCount;
        majorCount[Them] += NON_PAWN_WEIGHT[c];
        ++pieceCount[c];
    }

    // Step 3. A king move of two files is always castling here.
    if (p == OWN_KING) {
        kingSquare[Us] = a;
        if (b == a + 2)
            unmovePiece(KING_SIDE_ROOK);
        else if (b == a - 2)
            unmovePiece(QUEEN_SIDE_ROOK);
    }

    // Step 4. Pop the record; keys and rights are those of the previous one.
    sideToMove = Us;
    --gamePly;
    --states->repetitionCount[states->records[states->index].key & 0x3fff];
    --states->index;

    // Step 5. Occupancy.
    occupiedBB = colorBB[WHITE] | colorBB[BLACK];
    emptyBB = ~occupiedBB;
}

void Board::makeMove(Move m) {
    if (sideToMove == WHITE)
        makeMoveFor<WHITE>(m);
    else
        makeMoveFor<BLACK>(m);
#ifdef QEL_DEBUG_CHECKS
    assert(isConsistent());
#endif
}

// The side that made the move is the one not to move now.
void Board::unmakeMove(Move m) {
#ifdef QEL_DEBUG_CHECKS
    assert(states->index > 0 && (states->records[states->index].move & MOVE_MASK) == (m & MOVE_MASK));
#endif
    if (sideToMove == BLACK)
        unmakeMoveFor<WHITE>(m);
    else
        unmakeMoveFor<BLACK>(m);
#ifdef QEL_DEBUG_CHECKS
    assert(isConsistent());
#endif
}

// Passes the turn. The search never does this in check, so the new side to
// move is not in check either.
void Board::makeNullMove() {
    ++gamePly;
    pushState(0, false);
    StateRecord& st = state();
    sideToMove = 1 - sideToMove;
    st.key ^= zobrist.sideKey;
    st.inCheck = 0;
    st.repetition = findRepetition(*states, st);
#ifdef QEL_DEBUG_CHECKS
    assert(isConsistent());
#endif
}

void Board::unmakeNullMove() {
    --gamePly;
    sideToMove = 1 - sideToMove;
    --states->repetitionCount[states->records[states->index].key & 0x3fff];
    --states->index;
#ifdef QEL_DEBUG_CHECKS
    assert(isConsistent());
#endif
}

// Compares every field that make, unmake and the set-ups derive with what
// the mailbox says, and the current record's keys and endgame id with their
// values computed from scratch. Debug builds assert it after every change of
// the position; it is far too slow for the search itself.
bool Board::isConsistent() const {
    u64 pieces[13] = {};
    int counts[13] = {};
    for (int s = 0; s < 64; ++s) {
        const int p = squares[s];
        if (p < EMPTY || p > B_KING) return false;
        if (p == EMPTY) continue;
        pieces[p] |= SQUARE_BB[s];
        ++counts[p];
    }
    u64 colors[2] = {0, 0};
    int majors[2] = {0, 0};
    int men = 0;
    for (int p = W_PAWN; p <= B_KING; ++p) {
        if (pieces[p] != pieceBB[p] || counts[p] != pieceCount[p]) return false;
        colors[COLOR_OF[p]] |= pieces[p];
        majors[COLOR_OF[p]] += NON_PAWN_WEIGHT[p] * counts[p];
        men += counts[p];
    }
    if (colors[WHITE] != colorBB[WHITE] || colors[BLACK] != colorBB[BLACK]) return false;
    if (occupiedBB != (colors[WHITE] | colors[BLACK]) || emptyBB != ~occupiedBB) return false;
    if (men != menCount || majors[WHITE] != majorCount[WHITE] || majors[BLACK] != majorCount[BLACK]) return false;
    for (int c : {WHITE, BLACK}) {
        const u64 king = pieceBB[makePiece(c, KING)];
        if (kingSquare[c] != (king ? lsb(king) : int(NO_SQUARE))) return false;
    }
    if (sideToMove != WHITE && sideToMove != BLACK) return false;

    if (states->index < 0 || states->index >= STATE_STACK_SIZE) return false;
    const StateRecord& st = state();
    if (st.castling < 0 || st.castling > ALL_CASTLING) return false;
    if (st.epSquare != NO_SQUARE && EP_VICTIM[st.epSquare] == NO_SQUARE) return false;
    if (st.key != computeHashKey() || st.pawnKey != computePawnKey() || st.materialKey != computeMaterialKey())
        return false;
    if (st.endgameId != endgameId()) return false;
    if (kingSquare[WHITE] != NO_SQUARE && kingSquare[BLACK] != NO_SQUARE && bool(st.inCheck) != isInCheck())
        return false;
    return true;
}
