// The move-list fillers through which the rest of the engine obtains moves,
// and the two checks of a given move word: exact membership for moves typed
// from outside, and a generation-free test for moves the search stored.
#include <cassert>
#include <memory>

#include "core/board.h"
#include "core/names.h"

namespace {

// A fill for a negative ply, or one asked for fresh, gets a list of its own
// that the caller deletes; any other ply appends to that ply's list without
// clearing it.
MoveList* chooseList(MoveList* const* plyLists, int ply, bool fresh) {
    if (fresh || ply < 0) return new MoveList;
    assert(ply < MAX_PLY);
    return plyLists[ply];
}

}  // namespace

// All legal moves: the evasions in check, otherwise the captures and
// promotions followed by the quiet moves.
MoveList* Board::fillMoveList(int ply) {
    if (state().inCheck) return fillEvasionList(ply, false);
    MoveList* list = chooseList(plyLists, ply, false);
    if (sideToMove == WHITE) {
        generateCapturesWhite(*list);
        generateQuietsWhite(*list);
    } else {
        generateCapturesBlack(*list);
        generateQuietsBlack(*list);
    }
    return list;
}

MoveList* Board::fillCaptureList(int ply, bool fresh) {
    MoveList* list = chooseList(plyLists, ply, fresh);
    if (sideToMove == WHITE)
        generateCapturesWhite(*list);
    else
        generateCapturesBlack(*list);
    return list;
}

MoveList* Board::fillQuietList(int ply, bool fresh) {
    MoveList* list = chooseList(plyLists, ply, fresh);
    if (sideToMove == WHITE)
        generateQuietsWhite(*list);
    else
        generateQuietsBlack(*list);
    return list;
}

MoveList* Board::fillEvasionList(int ply, bool fresh) {
    MoveList* list = chooseList(plyLists, ply, fresh);
    if (sideToMove == WHITE)
        generateEvasionsWhite(*list);
    else
        generateEvasionsBlack(*list);
    return list;
}

// Puts one move into a list of its own choosing; a full list keeps its words
// and drops the move.
MoveList* Board::appendMoveToList(Move m, int ply, bool fresh) {
    MoveList* list = chooseList(plyLists, ply, fresh);
    if (list->count < u32(MAX_MOVES)) list->slots[list->count++] = m;
    return list;
}

// Exact membership in a freshly generated list, comparing whole words, so a
// word with ordering bits or with different capture, promotion or en-passant
// fields is not legal. Only for move texts from outside: it generates.
bool Board::isLegalMove(Move m) {
    if (m == 0) return false;
    std::unique_ptr<MoveList> list(fillMoveList(-1));
    for (u32 i = 0; i < list->count; ++i)
        if (list->slots[i] == m) return true;
    return false;
}

namespace {

// The castling part of the stored-move test: right, empty path, king and
// rook at home, not in check, and the square the king crosses not attacked
// (the target was tested with every king move).
template <int Us>
bool castlingStillPossible(const Board& board, int from, int to) {
    constexpr int OWN_KING = makePiece(Us, KING), OWN_ROOK = makePiece(Us, ROOK);
    const bool kingSide = to > from;
    const int right = Us == WHITE ? (kingSide ? CASTLE_WK : CASTLE_WQ) : (kingSide ? CASTLE_BK : CASTLE_BQ);
    const u64 path = CASTLE_PATHS[2 * Us + (kingSide ? 0 : 1)];
    const int rookHome = Us == WHITE ? (kingSide ? H1 : A1) : (kingSide ? H8 : A8);
    const int crossed = kingSide ? from + 1 : from - 1;
    const StateRecord& st = board.state();
    return (st.castling & right) && !(board.occupiedBB & path) && board.squares[from] == OWN_KING &&
           from == (Us == WHITE ? E1 : E8) && board.squares[rookHome] == OWN_ROOK && !st.inCheck &&
           !board.isAttackedByXrayKing<1 - Us>(crossed);
}

// The piece-specific part of the stored-move test. The geometry of knight
// jumps and king steps does not depend on the position and is not examined
// again; everything that does depend on it is.
template <int Us>
Move validateForSide(const Board& board, Move m) {
    constexpr int UP = Us == WHITE ? 8 : -8;
    constexpr int PAWN_START_RANK = Us == WHITE ? 2 : 7;
    const int p = moveMover(m), f = moveFrom(m), t = moveTo(m);
    switch (PIECE_TYPE[p]) {
    case PAWN:
        if (isCapture(m)) {
            if (!(board.pawnAttacks[Us][f] & SQUARE_BB[t])) return 0;
        } else if (t != f + UP &&
                   !(t == f + 2 * UP && board.squares[f + UP] == EMPTY && RANK_OF[f] == PAWN_START_RANK)) {
            return 0;
        }
        break;
    case KNIGHT: break;
    case BISHOP:
        if (!(board.bishopAttacksFrom(f, board.occupiedBB) & SQUARE_BB[t])) return 0;
        break;
    case ROOK:
        if (!(board.rookAttacksFrom(f, board.occupiedBB) & SQUARE_BB[t])) return 0;
        break;
    case QUEEN:
        if (!(board.queenAttacksFrom(f, board.occupiedBB) & SQUARE_BB[t])) return 0;
        break;
    case KING:
        if (board.isAttackedByXrayKing<1 - Us>(t)) return 0;
        if ((t == f + 2 || t == f - 2) && !castlingStillPossible<Us>(board, f, t)) return 0;
        return m;
    default: return 0;
    }
    return board.isLegal(board.kingSquare[Us], m) ? m : 0;
}

}  // namespace

// Whether a move word the search stored earlier (hash move, killer, counter
// move, a move of the principal variation) may be played here, tested
// without generating: m itself when it may, else 0. The word is trusted to
// have come from a generator in some position; its ordering bits are
// ignored.
Move Board::isValidMove(Move m) {
    if (m == 0) return 0;
    const int p = moveMover(m), t = moveTo(m), c = moveCaptured(m);
    if (p == EMPTY || p > B_KING || COLOR_OF[p] != sideToMove) return 0;
    if (squares[moveFrom(m)] != p) return 0;
    if (c != EMPTY) {
        const int victim = capturedSquare(m);
        if (victim == NO_SQUARE || squares[victim] != c) return 0;
    } else if (squares[t] != EMPTY) {
        return 0;
    }
    if (moveIsEnPassant(m) && t != state().epSquare) return 0;
    return sideToMove == WHITE ? validateForSide<WHITE>(*this, m) : validateForSide<BLACK>(*this, m);
}
