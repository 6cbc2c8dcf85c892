// Static exchange evaluation: the material outcome of a move on its target
// square when both sides go on capturing there with their cheapest pieces.
#include <algorithm>

#include "core/bitboard.h"
#include "core/board.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

namespace {

// Each side keeps a pointer to the piece type it looks at first, pawn up to
// king; it only moves back when a capture may have uncovered a cheaper
// slider. Types and codes share their parity (pawn, bishop and queen are
// odd), which the pointer rules below use.
using TypePointers = int[2];

// A candidate of side S on square s counts as pinned when, with s vacated
// and the target occupied by the piece just moved there, a slider line from
// S's own king reaches an enemy slider that is still on the board and is
// not the piece standing on the target. No enemy slider on an open line
// from the king means no occupancy can make one reach it, which spares the
// two slider look-ups for most candidates.
template <int S>
bool pinnedInExchange(const Board& b, int s, int to, u64 occ) {
    constexpr int THEIRS = 6 * (1 - S);
    const int k = b.kingSquare[S];
    if (k == NO_SQUARE) return false;
    const u64 live = occ & SQUARE_CLEAR[to];
    const u64 diagonal = (b.pieceBB[W_BISHOP + THEIRS] | b.pieceBB[W_QUEEN + THEIRS]) & live & b.bishopRays[k];
    const u64 straight = (b.pieceBB[W_ROOK + THEIRS] | b.pieceBB[W_QUEEN + THEIRS]) & live & b.rookRays[k];
    if (!diagonal && !straight) return false;
    const u64 through = (occ | SQUARE_BB[to]) & SQUARE_CLEAR[s];
    return (diagonal && (b.bishopAttacksFrom(k, through) & diagonal)) ||
           (straight && (b.rookAttacksFrom(k, through) & straight));
}

// The slider attacks on the target through the current occupancy, which
// every slider type of both sides reads; they change only when a capture
// takes a piece off.
struct TargetAttacks {
    u64 diagonal;
    u64 straight;
};

// The capturer that has just left s opens the line behind it: only a piece
// on one of the target's lines can uncover a slider there (a knight never
// does).
inline void uncover(const Board& b, int to, int s, u64 occ, TargetAttacks& sliders) {
    if (sliders.diagonal & SQUARE_BB[s]) sliders.diagonal = b.bishopAttacksFrom(to, occ);
    if (sliders.straight & SQUARE_BB[s]) sliders.straight = b.rookAttacksFrom(to, occ);
}

// Finds S's next capturer on the target, from its pointer upward, lowest
// square first within a type, takes it off occ and returns its square;
// NO_SQUARE when S has none left (the pointer has passed the king).
template <int S>
[[gnu::always_inline]] inline int takeCheapestAttacker(const Board& b, int to, u64& occ, int& type,
                                                       const TargetAttacks& sliders) {
    // Most exchanges end because the side to recapture has nothing that
    // attacks the target at all; one look at all its pieces settles that.
    constexpr int OURS = 6 * S;
    const u64* pieces = b.pieceBB + OURS;
    const u64 attackers[KING + 1] = {
        0,
        b.pawnAttacks[1 - S][to] & pieces[PAWN] & occ,
        b.knightAttacks[to] & pieces[KNIGHT] & occ,
        sliders.diagonal & pieces[BISHOP] & occ,
        sliders.straight & pieces[ROOK] & occ,
        (sliders.diagonal | sliders.straight) & pieces[QUEEN] & occ,
        b.kingAttacks[to] & pieces[KING] & occ,
    };
    if (!(attackers[PAWN] | attackers[KNIGHT] | attackers[BISHOP] | attackers[ROOK] | attackers[QUEEN] |
          attackers[KING]))
        return NO_SQUARE;
    for (; type <= KING; ++type) {
        u64 candidates = attackers[type];
        while (candidates) {
            const int s = popLsb(candidates);
            if (type != KING && pinnedInExchange<S>(b, s, to, occ)) continue;
            occ &= SQUARE_CLEAR[s];
            return s;
        }
    }
    return NO_SQUARE;
}

// After Us has captured from s, moves the pointers back where the capture
// may have uncovered a slider behind s. The rules are deliberately not
// mirror images: after a White capture Black's pointer is sent back without
// looking whether a Black piece stands behind, after a Black capture
// White's only when a White piece does. The exchange values, and through
// them the search's move order and node counts, depend on these exact
// rules, so they are kept as they are.
template <int Us>
[[gnu::always_inline]] inline void resetPointersAfterCapture(const Board& b, int to, int s, TypePointers& type) {
    constexpr int Them = 1 - Us;
    constexpr bool LOOK_BEHIND = Us == BLACK;
    const u64 diagonalBeyond = b.lineBeyond[to][s] & b.bishopRays[to];
    const u64 straightBeyond = b.lineBeyond[to][s] & b.rookRays[to];

    // Our queen has left a diagonal on which one of our bishops stood behind it.
    if (type[Us] == QUEEN && (diagonalBeyond & b.pieceBB[W_BISHOP + 6 * Us])) type[Us] = BISHOP;

    // Their pointer: a capture by a pawn, bishop or queen of ours may have
    // opened a diagonal for their bishops, one by a rook or queen a line for
    // their rooks.
    const bool ourDiagonalMover = (type[Us] & 1) != 0;
    const bool ourStraightMover = type[Us] == ROOK || type[Us] == QUEEN;
    const bool theirBishopBehind = !LOOK_BEHIND || (diagonalBeyond & b.pieceBB[W_BISHOP + 6 * Them]);
    const bool theirRookBehind = !LOOK_BEHIND || (straightBeyond & b.pieceBB[W_ROOK + 6 * Them]);
    if ((type[Them] == ROOK || type[Them] == QUEEN) && ourDiagonalMover && theirBishopBehind)
        type[Them] = BISHOP;
    else if (type[Them] == QUEEN && ourStraightMover && theirRookBehind)
        type[Them] = ROOK;
}

// The exchange on one target, one capture at a time: the sides alternate,
// the mover's opponent first. A slider standing behind an attacker joins in
// as soon as the piece in front has left, because the slider attacks are
// computed through the shrinking occupancy. A king is listed like any other
// attacker; its value keeps the minimax in see from ever capturing with it
// into a defended square.
class Exchange {
public:
    Exchange(const Board& b, Move m) : board(b), to(moveTo(m)) {
        const int mover = moveMover(m);
        if (PIECE_TYPE[mover] == KING || mover == EMPTY) {
            count = Board::SEE_SWAP_CAPACITY;
            return;
        }
        occ = b.occupiedBB & SQUARE_CLEAR[moveFrom(m)];
        sliders = TargetAttacks{b.bishopAttacksFrom(to, occ), b.rookAttacksFrom(to, occ)};
        side = 1 - COLOR_OF[mover];
    }

    // The code of the next capturer, or EMPTY once the side to capture has
    // none left or the list is full; after EMPTY the exchange is over.
    [[gnu::always_inline]] int next() {
        if (count >= Board::SEE_SWAP_CAPACITY) return EMPTY;
        int piece;
        if (side == WHITE) {
            const int s = takeCheapestAttacker<WHITE>(board, to, occ, type[WHITE], sliders);
            if (s == NO_SQUARE) return stopped();
            piece = type[WHITE];
            resetPointersAfterCapture<WHITE>(board, to, s, type);
            uncover(board, to, s, occ, sliders);
        } else {
            const int s = takeCheapestAttacker<BLACK>(board, to, occ, type[BLACK], sliders);
            if (s == NO_SQUARE) return stopped();
            piece = type[BLACK] + 6;
            resetPointersAfterCapture<BLACK>(board, to, s, type);
            uncover(board, to, s, occ, sliders);
        }
        side ^= 1;
        ++count;
        return piece;
    }

private:
    int stopped() {
        count = Board::SEE_SWAP_CAPACITY;
        return EMPTY;
    }

    const Board& board;
    const int to;
    u64 occ = 0;
    TargetAttacks sliders{0, 0};
    TypePointers type = {PAWN, PAWN};
    int side = WHITE;
    int count = 0;
};

}  // namespace

int Board::seeSwapList(Move m, int pieces[]) const {
    Exchange exchange(*this, m);
    int n = 0;
    for (int piece; (piece = exchange.next()) != EMPTY;) pieces[n++] = piece;
    return n;
}

// gain[k] is what the side making the k-th capture has won if the exchange
// ended right after it (capture 0 is m itself). Going backwards, each side
// takes the better of stopping and going on, so the first capture is the
// only forced one. A king move cannot be recaptured: it is legal.
int Board::see(Move m) const {
    const int* value = SeePieceValue;
    const int captured = moveCaptured(m), mover = moveMover(m);
    if (PIECE_TYPE[mover] == KING) return value[captured];

    int list[SEE_SWAP_CAPACITY];
    const int n = seeSwapList(m, list);
    if (n == 0) return value[captured];
    if (n == 1) return value[captured] - value[mover];

    int gain[SEE_SWAP_CAPACITY + 2];
    gain[0] = value[captured];
    gain[1] = value[mover] - gain[0];
    for (int k = 2; k <= n + 1; ++k) gain[k] = value[list[k - 2]] - gain[k - 1];
    for (int k = n - 1; k >= 0; --k) gain[k] = std::min(gain[k], -gain[k + 1]);
    return gain[0];
}

// Whether see(m) >= threshold, from the same exchange, stopped as soon as
// the answer is certain. After capture k the side that made m stands at
// a_k, the material taken so far with each capture counted for its maker.
// Since after m each side may decline to capture, the exchange value is
// min(a_0, max(a_1, min(a_2, ...))), ending with the last capture's a_n.
// So when the other side is to capture we stand at or above the threshold,
// and are still there, whatever follows, if losing the piece on the target
// leaves us there; when we are to capture we stand below it and stay there
// if even taking the piece on the target does not lift us. Only otherwise
// is the next capturer looked for.
bool Board::seeAtLeast(Move m, int threshold) const {
    const int* value = SeePieceValue;
    const int captured = moveCaptured(m), mover = moveMover(m);
    int balance = value[captured];
    if (PIECE_TYPE[mover] == KING) return balance >= threshold;
    if (balance < threshold) return false;
    Exchange exchange(*this, m);
    int onTarget = value[mover];
    for (bool ours = false;; ours = !ours) {
        if (ours ? balance + onTarget < threshold : balance - onTarget >= threshold) return !ours;
        const int piece = exchange.next();
        if (piece == EMPTY) return !ours;
        balance += ours ? onTarget : -onTarget;
        onTarget = value[piece];
    }
}

int see(const Evaluator& evaluator, Move m) { return evaluator.board->see(m); }
