// Legal move generation: captures and promotions, quiet moves and castling,
// and check evasions. The generators append legal moves only. Each decides
// once per call whether any of its moves could be illegal and tests moves
// one by one only then. The order in which moves are appended is fixed
// (divide and every unsorted list show it), so every loop below runs over
// ascending squares, a1 first, for both colours.
#include <cstring>

#include "core/bitboard.h"
#include "core/board.h"
#include "core/names.h"

namespace {

// Appends a move; a full list drops it instead of overflowing. A legal
// position never has that many moves, but a per-ply list that is filled
// again without being reset can run full.
inline void append(MoveList& list, Move m) {
    const u32 n = list.count;
    if (n < u32(MAX_MOVES)) {
        list.slots[n] = m;
        list.count = n + 1;
    }
}

// Puts a move at position 0 and moves every word of the list up by one.
inline void prepend(MoveList& list, Move m) {
    const u32 n = list.count;
    if (n >= u32(MAX_MOVES)) return;
    std::memmove(list.slots + 1, list.slots, n * sizeof(Move));
    list.slots[0] = m;
    list.count = n + 1;
}

// Promotion indexes in the order the capture generator and the promotion
// pushes use, and the different order of the evasions' captures of a checker.
constexpr int PROMOTION_ORDER[4] = {3, 2, 1, 0};
constexpr int EVASION_CAPTURE_PROMOTION_ORDER[4] = {3, 0, 2, 1};

inline void appendPromotions(MoveList& list, Move base, const int (&order)[4]) {
    for (int index : order) append(list, base | Move(index) << 20);
}

// Relative geometry of one colour: pieces, pawn direction and ranks.
template <int Us>
struct Side {
    static constexpr int THEM = 1 - Us;
    static constexpr int PAWN_ = makePiece(Us, PAWN);
    static constexpr int KNIGHT_ = makePiece(Us, KNIGHT);
    static constexpr int BISHOP_ = makePiece(Us, BISHOP);
    static constexpr int ROOK_ = makePiece(Us, ROOK);
    static constexpr int QUEEN_ = makePiece(Us, QUEEN);
    static constexpr int KING_ = makePiece(Us, KING);
    static constexpr int ENEMY_PAWN = makePiece(THEM, PAWN);
    static constexpr int UP = Us == WHITE ? 8 : -8;
    // Relative rank r of the board (rank 1 is the own back rank).
    static constexpr u64 rank(int r) { return RANK_BB[Us == WHITE ? r : 9 - r]; }
    static constexpr int rankNumber(int r) { return Us == WHITE ? r : 9 - r; }
    // One rank forward, and forward-diagonal steps toward the a- and h-file.
    static constexpr u64 up(u64 b) { return Us == WHITE ? b << 8 : b >> 8; }
    static constexpr u64 upTowardA(u64 b) { return Us == WHITE ? (b & ~FILE_BB[1]) << 7 : (b & ~FILE_BB[1]) >> 9; }
    static constexpr u64 upTowardH(u64 b) { return Us == WHITE ? (b & ~FILE_BB[8]) << 9 : (b & ~FILE_BB[8]) >> 7; }
    static constexpr int TOWARD_A = Us == WHITE ? 7 : -9;
    static constexpr int TOWARD_H = Us == WHITE ? 9 : -7;
    // Castling: rights, the empty paths, the squares the king crosses and lands on.
    static constexpr int KING_SIDE_RIGHT = Us == WHITE ? CASTLE_WK : CASTLE_BK;
    static constexpr int QUEEN_SIDE_RIGHT = Us == WHITE ? CASTLE_WQ : CASTLE_BQ;
    static constexpr u64 KING_SIDE_PATH = CASTLE_PATHS[Us == WHITE ? 0 : 2];
    static constexpr u64 QUEEN_SIDE_PATH = CASTLE_PATHS[Us == WHITE ? 1 : 3];
    static constexpr Move KING_SIDE_MOVE = Us == WHITE ? CASTLE_WK_MOVE : CASTLE_BK_MOVE;
    static constexpr Move QUEEN_SIDE_MOVE = Us == WHITE ? CASTLE_WQ_MOVE : CASTLE_BQ_MOVE;
    static constexpr int KING_HOME = Us == WHITE ? E1 : E8;
    static constexpr int KING_SIDE_ROOK_HOME = Us == WHITE ? H1 : H8;
    static constexpr int QUEEN_SIDE_ROOK_HOME = Us == WHITE ? A1 : A8;
};

}  // namespace

// Test mode: a piece may be pinned or a slider checks (an enemy slider sees
// the king once the first own piece on each line is taken away), or an
// en-passant capture could take two pawns off the king's rank.
template <int Us>
bool Board::needsLegalityTests() const {
    using S = Side<Us>;
    constexpr int T = 6 * S::THEM;
    const int k = kingSquare[Us];
    const u64 own = colorBB[Us];
    const u64 bishopsQueens = pieceBB[W_BISHOP + T] | pieceBB[W_QUEEN + T];
    const u64 rooksQueens = pieceBB[W_ROOK + T] | pieceBB[W_QUEEN + T];
    const u64 diagonal = bishopAttacksFrom(k, occupiedBB);
    if (bishopAttacksFrom(k, occupiedBB & ~(diagonal & own)) & bishopsQueens) return true;
    const u64 straight = rookAttacksFrom(k, occupiedBB);
    if (rookAttacksFrom(k, occupiedBB & ~(straight & own)) & rooksQueens) return true;
    return state().epSquare != NO_SQUARE && RANK_OF[k] == S::rankNumber(5);
}

// Every legal capture and promotion of Us, which is not in check, in the
// fixed order: king captures, en passant, pawn captures toward the a-file,
// toward the h-file, promotion pushes, knight, diagonal and straight captures.
template <int Us>
void Board::generateCaptures(MoveList& list) {
    using S = Side<Us>;
    const int k = kingSquare[Us];
    if (k == NO_SQUARE) return;
    const bool test = needsLegalityTests<Us>();
    const u64 enemies = colorBB[S::THEM];

    // Step 1. King captures, always tested.
    for (u64 b = kingAttacks[k] & enemies; b;) {
        const int t = popLsb(b);
        if (!isAttackedByXrayKing<S::THEM>(t)) append(list, makeMoveWord(S::KING_, k, t, squares[t]));
    }

    // Step 2. En passant. These are always tested: the test is cheap and also
    // covers the line through the captured pawn, which test mode does not.
    const int ep = state().epSquare;
    if (ep != NO_SQUARE) {
        for (u64 b = pawnAttacks[S::THEM][ep] & pieceBB[S::PAWN_]; b;) {
            const Move m = makeMoveWord(S::PAWN_, popLsb(b), ep, S::ENEMY_PAWN, 0, true);
            if (legalEnPassant<Us>(m)) append(list, m);
        }
    }

    // Steps 3 and 4. Pawn captures, first toward the a-file, then toward the
    // h-file. A capture onto the last rank gives four promotions, tested once.
    const u64 pawns = pieceBB[S::PAWN_];
    const u64 lastRank = S::rank(8);
    auto pawnCaptures = [&](u64 targets, int step) {
        while (targets) {
            const int t = popLsb(targets);
            const Move m = makeMoveWord(S::PAWN_, t - step, t, squares[t]);
            if (SQUARE_BB[t] & lastRank) {
                if (!test || legalCapture<Us>(m | Move(3) << 20)) appendPromotions(list, m, PROMOTION_ORDER);
            } else if (!test || legalCapture<Us>(m)) {
                append(list, m);
            }
        }
    };
    pawnCaptures(S::upTowardA(pawns) & enemies, S::TOWARD_A);
    pawnCaptures(S::upTowardH(pawns) & enemies, S::TOWARD_H);

    // Step 5. Promotion pushes.
    for (u64 b = S::up(pawns & S::rank(7)) & emptyBB; b;) {
        const int t = popLsb(b);
        const Move m = makeMoveWord(S::PAWN_, t - S::UP, t);
        if (!test || legalQuiet<Us>(m | Move(3) << 20)) appendPromotions(list, m, PROMOTION_ORDER);
    }

    // Steps 6 to 8. Knight, diagonal and straight captures; a queen's
    // captures come once with the bishops and once with the rooks.
    auto pieceCaptures = [&](int from, u64 targets) {
        const int mover = squares[from];
        while (targets) {
            const int t = popLsb(targets);
            const Move m = makeMoveWord(mover, from, t, squares[t]);
            if (!test || legalCapture<Us>(m)) append(list, m);
        }
    };
    for (u64 b = pieceBB[S::KNIGHT_]; b;) {
        const int s = popLsb(b);
        pieceCaptures(s, knightAttacks[s] & enemies);
    }
    for (u64 b = pieceBB[S::BISHOP_] | pieceBB[S::QUEEN_]; b;) {
        const int s = popLsb(b);
        pieceCaptures(s, bishopAttacksFrom(s, occupiedBB) & enemies);
    }
    for (u64 b = pieceBB[S::ROOK_] | pieceBB[S::QUEEN_]; b;) {
        const int s = popLsb(b);
        pieceCaptures(s, rookAttacksFrom(s, occupiedBB) & enemies);
    }
}

// Every legal move of Us, which is not in check, that neither captures nor
// promotes, in the fixed order: king steps, castling (king side first),
// single pushes, double pushes, knight, diagonal and straight moves.
template <int Us>
void Board::generateQuiets(MoveList& list) {
    using S = Side<Us>;
    const int k = kingSquare[Us];
    if (k == NO_SQUARE) return;
    const bool test = needsLegalityTests<Us>();
    const u64 empty = emptyBB;

    // Step 1. King steps, always tested.
    for (u64 b = kingAttacks[k] & empty; b;) {
        const int t = popLsb(b);
        if (!isAttackedByXrayKing<S::THEM>(t)) append(list, makeMoveWord(S::KING_, k, t));
    }

    // Step 2. Castling. The king's own square is not tested: the side is not
    // in check. The king and rook are required on their home squares, so that
    // a right a FEN text granted without them can never be played.
    const int rights = state().castling;
    if ((rights & (S::KING_SIDE_RIGHT | S::QUEEN_SIDE_RIGHT)) && squares[S::KING_HOME] == S::KING_) {
        if ((rights & S::KING_SIDE_RIGHT) && !(occupiedBB & S::KING_SIDE_PATH) &&
            squares[S::KING_SIDE_ROOK_HOME] == S::ROOK_ && !isAttackedByXrayKing<S::THEM>(S::KING_HOME + 1) &&
            !isAttackedByXrayKing<S::THEM>(S::KING_HOME + 2))
            append(list, S::KING_SIDE_MOVE);
        if ((rights & S::QUEEN_SIDE_RIGHT) && !(occupiedBB & S::QUEEN_SIDE_PATH) &&
            squares[S::QUEEN_SIDE_ROOK_HOME] == S::ROOK_ && !isAttackedByXrayKing<S::THEM>(S::KING_HOME - 2) &&
            !isAttackedByXrayKing<S::THEM>(S::KING_HOME - 1))
            append(list, S::QUEEN_SIDE_MOVE);
    }

    // Steps 3 and 4. Pawn pushes below the last rank, all single pushes
    // before all double pushes.
    const u64 pawns = pieceBB[S::PAWN_];
    const u64 singles = S::up(pawns & ~(S::rank(1) | S::rank(7) | S::rank(8))) & empty;
    const u64 doubles = S::up(singles & S::rank(3)) & empty;
    for (u64 b = singles; b;) {
        const int t = popLsb(b);
        const Move m = makeMoveWord(S::PAWN_, t - S::UP, t);
        if (!test || legalQuiet<Us>(m)) append(list, m);
    }
    for (u64 b = doubles; b;) {
        const int t = popLsb(b);
        const Move m = makeMoveWord(S::PAWN_, t - 2 * S::UP, t);
        if (!test || legalQuiet<Us>(m)) append(list, m);
    }

    // Steps 5 to 7. Knight, diagonal and straight moves.
    auto pieceMoves = [&](int from, u64 targets) {
        const int mover = squares[from];
        while (targets) {
            const Move m = makeMoveWord(mover, from, popLsb(targets));
            if (!test || legalQuiet<Us>(m)) append(list, m);
        }
    };
    for (u64 b = pieceBB[S::KNIGHT_]; b;) {
        const int s = popLsb(b);
        pieceMoves(s, knightAttacks[s] & empty);
    }
    for (u64 b = pieceBB[S::BISHOP_] | pieceBB[S::QUEEN_]; b;) {
        const int s = popLsb(b);
        pieceMoves(s, bishopAttacksFrom(s, occupiedBB) & empty);
    }
    for (u64 b = pieceBB[S::ROOK_] | pieceBB[S::QUEEN_]; b;) {
        const int s = popLsb(b);
        pieceMoves(s, rookAttacksFrom(s, occupiedBB) & empty);
    }
}

// Every legal reply of Us to a check, worked out from the checkers rather
// than from all pieces. With one checker: its captures, an en-passant capture
// of a checking pawn, interpositions against a slider; then the king's moves,
// of which the captures go to the front of the list.
template <int Us>
void Board::generateEvasions(MoveList& list) {
    using S = Side<Us>;
    constexpr int T = 6 * S::THEM;
    const int k = kingSquare[Us];
    if (k == NO_SQUARE) return;
    const u64 occ = occupiedBB;
    u64 kingTargets = kingAttacks[k] & ~colorBB[Us];

    // Step 0. The checkers.
    const u64 checkers = (bishopAttacksFrom(k, occ) & (pieceBB[W_BISHOP + T] | pieceBB[W_QUEEN + T])) |
                         (rookAttacksFrom(k, occ) & (pieceBB[W_ROOK + T] | pieceBB[W_QUEEN + T])) |
                         (knightAttacks[k] & pieceBB[W_KNIGHT + T]) |
                         (pawnAttacks[Us][k] & pieceBB[W_PAWN + T]) | (kingAttacks[k] & pieceBB[W_KING + T]);

    // A double check leaves only king moves (and so does a call without any
    // checker, which has nothing to answer).
    if (checkers && !moreThanOne(checkers)) {
        const int c = lsb(checkers);
        const int checker = squares[c];

        // Step 1. Captures of the checker, all capturers by ascending square.
        const u64 capturers = (bishopAttacksFrom(c, occ) & (pieceBB[S::BISHOP_] | pieceBB[S::QUEEN_])) |
                              (rookAttacksFrom(c, occ) & (pieceBB[S::ROOK_] | pieceBB[S::QUEEN_])) |
                              (knightAttacks[c] & pieceBB[S::KNIGHT_]) |
                              (pawnAttacks[S::THEM][c] & pieceBB[S::PAWN_]) | (kingAttacks[c] & pieceBB[S::KING_]);
        for (u64 b = capturers; b;) {
            const int a = popLsb(b);
            const int mover = squares[a];
            if (mover == S::KING_) {
                // The king's capture is decided here and not again among the king moves.
                kingTargets &= SQUARE_CLEAR[c];
                if (!isAttackedByXrayKing<S::THEM>(c)) append(list, makeMoveWord(mover, a, c, checker));
                continue;
            }
            if (uncoversKing<Us>(k, a, c)) continue;
            const Move m = makeMoveWord(mover, a, c, checker);
            if (mover == S::PAWN_ && (SQUARE_BB[c] & S::rank(8)))
                appendPromotions(list, m, EVASION_CAPTURE_PROMOTION_ORDER);
            else
                append(list, m);
        }

        // Step 2. En passant of a checking pawn that has just made its double
        // step, judged exactly by the in-check legality test.
        const int ep = state().epSquare;
        if (checker == S::ENEMY_PAWN && RANK_OF[c] == S::rankNumber(5) && ep != NO_SQUARE) {
            for (u64 b = pawnAttacks[S::THEM][ep] & pieceBB[S::PAWN_]; b;) {
                const Move m = makeMoveWord(S::PAWN_, popLsb(b), ep, S::ENEMY_PAWN, 0, true);
                if (isLegal(k, m)) append(list, m);
            }
        }

        // Step 3. Interpositions on the squares between a checking slider and
        // the king: piece moves, then the pawn push onto the square.
        if (PIECE_TYPE[checker] >= BISHOP && PIECE_TYPE[checker] <= QUEEN) {
            for (u64 line = between[c][k]; line;) {
                const int b = popLsb(line);
                const u64 blockers = (knightAttacks[b] & pieceBB[S::KNIGHT_]) |
                                     (bishopAttacksFrom(b, occ) & (pieceBB[S::BISHOP_] | pieceBB[S::QUEEN_])) |
                                     (rookAttacksFrom(b, occ) & (pieceBB[S::ROOK_] | pieceBB[S::QUEEN_]));
                for (u64 bb = blockers; bb;) {
                    const int a = popLsb(bb);
                    if (!uncoversKing<Us>(k, a, b)) append(list, makeMoveWord(squares[a], a, b));
                }
                // A single push comes from directly behind b, a double push
                // from two squares behind over an empty square; at most one
                // of them exists for a square.
                const int rank = RANK_OF[b];
                if (rank == S::rankNumber(1)) continue;
                const int behind = b - S::UP;
                if (squares[behind] == S::PAWN_) {
                    if (uncoversKing<Us>(k, behind, b)) continue;
                    const Move m = makeMoveWord(S::PAWN_, behind, b);
                    if (rank == S::rankNumber(8))
                        appendPromotions(list, m, PROMOTION_ORDER);
                    else
                        append(list, m);
                } else if (rank == S::rankNumber(4) && squares[behind] == EMPTY &&
                           squares[behind - S::UP] == S::PAWN_) {
                    if (!uncoversKing<Us>(k, behind - S::UP, b))
                        append(list, makeMoveWord(S::PAWN_, behind - S::UP, b));
                }
            }
        }
    }

    // Step 4. King moves; the king is taken off the board for the attack test,
    // so it cannot step back along the checking line. Captures go to the front.
    for (u64 b = kingTargets; b;) {
        const int t = popLsb(b);
        if (isAttackedByXrayKing<S::THEM>(t)) continue;
        if (squares[t] == EMPTY)
            append(list, makeMoveWord(S::KING_, k, t));
        else
            prepend(list, makeMoveWord(S::KING_, k, t, squares[t]));
    }
}

void Board::generateCapturesWhite(MoveList& list) { generateCaptures<WHITE>(list); }
void Board::generateCapturesBlack(MoveList& list) { generateCaptures<BLACK>(list); }
void Board::generateQuietsWhite(MoveList& list) { generateQuiets<WHITE>(list); }
void Board::generateQuietsBlack(MoveList& list) { generateQuiets<BLACK>(list); }
void Board::generateEvasionsWhite(MoveList& list) { generateEvasions<WHITE>(list); }
void Board::generateEvasionsBlack(MoveList& list) { generateEvasions<BLACK>(list); }
