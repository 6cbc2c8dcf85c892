// The check test of the search's pruning rules, for the many quiet moves of
// one node: the squares from which each piece type would attack the enemy
// king and the pieces whose leaving would uncover a slider on it are worked
// out once, so that most moves are answered by two lookups.
#pragma once

#include "core/bitboard.h"
#include "core/board.h"

class CheckTest {
public:
    // The board must stay as it is while the test is used.
    explicit CheckTest(const Board& board) : b(board) {}

    // Whether m gives no check: the same answer as givesCheckWhite or
    // givesCheckBlack (for the side to move) being 0.
    bool givesNoCheck(Move m) {
        if (!ready) prepare();
        if (!usable || isCastlingMove(m) || moveIsEnPassant(m)) return fullTest(m) == 0;
        if (directSquares[PIECE_TYPE[moveMover(m)]] & SQUARE_BB[moveTo(m)]) return false;
        // Only a piece that alone stands between one of our sliders and the
        // king can uncover a check; those go through the full test.
        if (uncovering & SQUARE_BB[moveFrom(m)]) return fullTest(m) == 0;
        return true;
    }

private:
    int fullTest(Move m) const { return b.sideToMove == WHITE ? b.givesCheckWhite(m) : b.givesCheckBlack(m); }

    void prepare() {
        ready = true;
        const int us = b.sideToMove, them = 1 - us, king = b.kingSquare[them];
        usable = king >= 0 && king < 64;
        if (!usable) return;
        const int own = 6 * us;
        const u64 occ = b.occupiedBB;
        const u64 diagonal = b.bishopAttacksFrom(king, occ), straight = b.rookAttacksFrom(king, occ);
        directSquares[EMPTY] = 0;
        directSquares[PAWN] = b.pawnAttacks[them][king];
        directSquares[KNIGHT] = b.knightAttacks[king];
        directSquares[BISHOP] = diagonal;
        directSquares[ROOK] = straight;
        directSquares[QUEEN] = diagonal | straight;
        directSquares[KING] = 0;  // castling goes through the full test
        const u64 queens = b.pieceBB[W_QUEEN + own];
        u64 sliders = (b.bishopRays[king] & (b.pieceBB[W_BISHOP + own] | queens)) |
                      (b.rookRays[king] & (b.pieceBB[W_ROOK + own] | queens));
        uncovering = 0;
        while (sliders) {
            const u64 between = b.between[king][popLsb(sliders)] & occ;
            if (between && !(between & (between - 1))) uncovering |= between & b.colorBB[us];
        }
    }

    const Board& b;
    bool ready = false;
    bool usable = false;
    u64 directSquares[KING + 1] = {};
    u64 uncovering = 0;
};
