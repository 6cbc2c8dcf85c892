// The vocabulary of the draw rules: named square sets, and a view of the
// position in a frame with the geometry questions the rules ask.
//
// A draw rule is written for one side (the stronger side, the side with the
// pawn ...) playing White, and some rules also want a king or a pawn on the
// queen's side of the board. `Frame` maps the real position into that frame
// once: every square and square set it hands out is already mapped, so a
// rule list reads the same whichever colour and wing the position has.
// Recognisers that work on the real colours use the identity frame.
//
// Nothing here allocates or generates moves: every question is a table
// look-up or a few bit operations.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "core/bitboard.h"
#include "core/board.h"
#include "core/names.h"
#include "core/tables.h"
#include "core/types.h"
#include "endgame/endgame_tables.h"
#include "eval/evaluator.h"

// The set of the listed squares.
constexpr u64 squareSet(std::initializer_list<int> squares) {
    u64 set = 0;
    for (int s : squares) set |= u64(1) << s;
    return set;
}

// ---- square sets of the draw rules (CORNERS_2X2, CENTER_CROSS and
// LONG_DIAGONALS come from core/names.h) ----

// Ranks 1 and 8 and files a and h.
constexpr u64 EDGE = 0xff818181818181ffULL;
// Files b-g on ranks 2-7: the board without its edge.
constexpr u64 INNER = 0x007e7e7e7e7e7e00ULL;
constexpr u64 CORNERS = squareSet({A1, H1, A8, H8});
constexpr u64 EDGE_NO_CORNERS = EDGE & ~CORNERS;
// The edge squares of the 2x2 corner blocks, and the same without the corners.
constexpr u64 CORNER_EDGE = CORNERS_2X2 & EDGE;
constexpr u64 CORNER_SIDE = CORNER_EDGE & ~CORNERS;
// b2, g2, b7 and g7: the inner squares of the corner blocks.
constexpr u64 CORNER_INNER = CORNERS_2X2 & INNER;
constexpr u64 CENTRE4 = squareSet({D4, E4, D5, E5});
// The sixteen squares c3-f6.
constexpr u64 CENTRE16 = 0x00003c3c3c3c0000ULL;
// c3, f3, c6 and f6: the corners of the centre block.
constexpr u64 CENTRE16_CORNERS = squareSet({C3, F3, C6, F6});
constexpr u64 CENTRE_RING = CENTRE16 & ~CENTRE4;
// The second ring: b2-g2, b7-g7, b3-b6 and g3-g6.
constexpr u64 RING2 = 0x007e424242427e00ULL;
// The centre cross inside the centre block (d3, e3, c4-f4, c5-f5, d6, e6),
// and the same without the four centre squares.
constexpr u64 CROSS12 = CENTER_CROSS & CENTRE16;
constexpr u64 CROSS8 = CROSS12 & ~CENTRE4;
// c1, f1, a3, h3, a6, h6, c8 and f8: the edge outside the corner blocks and
// the centre cross.
constexpr u64 EDGE_OFF_CROSS = EDGE & ~CORNERS_2X2 & ~CENTER_CROSS;
// Everything outside the corner blocks and the centre block.
constexpr u64 MID = ~CORNERS_2X2 & ~CENTRE16;

// A set operation the rules use often: the squares of a not in b.
constexpr u64 outside(u64 a, u64 b) { return a & ~b; }
constexpr bool meets(u64 a, u64 b) { return (a & b) != 0; }
// A square and its set. Rules step off the board (a square beyond rank 8,
// NO_SQUARE): such a square is in no set.
constexpr u64 bit(int s) { return unsigned(s) < 64 ? u64(1) << s : 0; }
constexpr bool in(int s, u64 set) { return (bit(s) & set) != 0; }
inline int count(u64 set) { return popCount(set); }

// Rank and file counted from 1.
constexpr int rankOf(int s) { return s / 8 + 1; }
constexpr int fileOf(int s) { return s % 8 + 1; }
// The colour of a square (1 dark, 0 light) and the squares of one colour.
constexpr int colorOf(int s) { return SQUARE_COLOR[s]; }
constexpr u64 squaresOfColor(int color) { return SQUARE_COLOR_MASKS[color]; }
// The squares of the colour of s.
constexpr u64 sameColorAs(int s) { return SQUARE_COLOR_MASKS[SQUARE_COLOR[s]]; }

// A set mirrored between ranks 4 and 5, and between files a and h.
constexpr u64 flipRanks(u64 b) { return __builtin_bswap64(b); }
constexpr u64 mirrorFiles(u64 b) {
    b = ((b >> 1) & 0x5555555555555555ULL) | ((b & 0x5555555555555555ULL) << 1);
    b = ((b >> 2) & 0x3333333333333333ULL) | ((b & 0x3333333333333333ULL) << 2);
    return ((b >> 4) & 0x0f0f0f0f0f0f0f0fULL) | ((b & 0x0f0f0f0f0f0f0f0fULL) << 4);
}

// The position as a draw rule sees it. The constructor picks the real colour
// that plays White; when that is Black every square goes through s ^ 56, the
// colours of the men are exchanged and the side to move is inverted.
// mirrorFiles then adds the a-h mirror (s ^ 7). Men, occupancy and attack
// sets read afterwards are in the frame; the geometry tables are symmetric
// under both mirrors, so they answer frame squares directly.
class Frame {
public:
    explicit Frame(const Evaluator& evaluator, int playsWhite = WHITE)
        : board(*evaluator.board),
          eval(evaluator),
          colorSwap(playsWhite),
          squareXor(playsWhite == WHITE ? 0 : 56),
          side(board.sideToMove ^ playsWhite),
          inCheck(board.state().inCheck != 0),
          occupied(squares(board.occupiedBB)) {}

    // Adds the a-h mirror to the frame (or takes it away again).
    void mirrorFiles() {
        squareXor ^= 7;
        occupied = ::mirrorFiles(occupied);
    }

    const Board& board;
    const Evaluator& eval;
    // The real colour of the frame's Black men is 1 - colorSwap.
    const int colorSwap;
    int squareXor;
    // The frame colour to move.
    const int side;
    // The side to move is in check.
    const bool inCheck;
    u64 occupied;

    // A real square or set in the frame (NO_SQUARE stays NO_SQUARE).
    int square(int realSquare) const { return realSquare == NO_SQUARE ? NO_SQUARE : realSquare ^ squareXor; }
    u64 squares(u64 real) const {
        if (squareXor & 56) real = flipRanks(real);
        if (squareXor & 7) real = ::mirrorFiles(real);
        return real;
    }

    // The men of a frame colour and piece type.
    u64 men(int color, int type) const { return squares(board.pieceBB[makePiece(color ^ colorSwap, type)]); }
    u64 allMen(int color) const { return squares(board.colorBB[color ^ colorSwap]); }
    // The square of a man that the material signature puts on the board:
    // the lowest (or highest) set square of its real bitboard.
    int man(int color, int type) const {
        return __builtin_ctzll(board.pieceBB[makePiece(color ^ colorSwap, type)]) ^ squareXor;
    }
    int lastMan(int color, int type) const {
        return (63 - __builtin_clzll(board.pieceBB[makePiece(color ^ colorSwap, type)])) ^ squareXor;
    }
    int king(int color) const { return board.kingSquare[color ^ colorSwap] ^ squareXor; }
    // The same for a man that may be missing: NO_SQUARE then.
    int lowest(int color, int type) const {
        const u64 b = board.pieceBB[makePiece(color ^ colorSwap, type)];
        return b ? square(lsb(b)) : NO_SQUARE;
    }

    // ---- empty-board geometry ----
    u64 kingSteps(int s) const { return board.kingAttacks[s]; }
    u64 knightJumps(int s) const { return board.knightAttacks[s]; }
    u64 diagonals(int s) const { return board.bishopRays[s]; }
    u64 rookLines(int s) const { return board.rookRays[s]; }
    u64 queenLines(int s) const { return board.queenRays[s]; }
    u64 pawnAttacks(int color, int s) const { return board.pawnAttacks[color][s]; }
    // The squares directly left and right of s on its rank.
    u64 sideSquares(int s) const { return board.sideNeighbours[s]; }
    u64 ray(int direction, int s) const { return board.rays[direction][s]; }
    // The squares beyond b on the line from a through b, and those between
    // a and b.
    u64 beyond(int a, int b) const { return board.lineBeyond[a][b]; }
    u64 between(int a, int b) const { return board.between[a][b]; }
    int distance(int a, int b) const { return eval.DistanceTable[a][b]; }
    // The squares within king distance 2 and 3 (the square included), and
    // those at distance exactly 3.
    u64 zone2(int s) const { return eval.KingZone2[s]; }
    u64 zone3(int s) const { return eval.KingZone3[s]; }
    u64 ring3(int s) const { return eval.KingZone3[s] & ~eval.KingZone2[s]; }
    u64 fileMask(int s) const { return eval.FileMask[s]; }
    u64 adjacentFiles(int s) const { return eval.AdjacentFilesMask[s]; }
    u64 passedSpan(int color, int s) const { return eval.PassedPawnMask[color][s]; }
    u64 neighbourFrontSpans(int color, int s) const { return eval.NeighbourFrontSpans[color][s]; }

    // The king steps of s on its rank or file, and on its diagonals.
    u64 orthogonalNeighbours(int s) const { return board.kingAttacks[s] & board.rookRays[s]; }
    u64 diagonalNeighbours(int s) const { return board.kingAttacks[s] & board.bishopRays[s]; }

    bool nextTo(int a, int b) const { return in(a, board.kingAttacks[b]); }
    bool knightJumpFrom(int a, int b) const { return in(a, board.knightAttacks[b]); }
    bool onDiagonalOf(int a, int b) const { return in(a, board.bishopRays[b]); }
    bool onLineOf(int a, int b) const { return in(a, board.rookRays[b]); }

    // ---- attacks on the frame's occupancy ----
    u64 bishopAttacks(int s) const { return board.bishopAttacksFrom(s, occupied); }
    u64 rookAttacks(int s) const { return board.rookAttacksFrom(s, occupied); }
    u64 queenAttacks(int s) const { return board.queenAttacksFrom(s, occupied); }

    // The three-man table on a position given in the frame: the piece code
    // and squares as the frame sees them, `toMove` a frame colour. Counts in
    // the table hits like every probe.
    int probe(int piece, int pieceSquare, int whiteKing, int blackKing, int toMove) const {
        return eval.endgameTables->probeBitbase(piece, pieceSquare, whiteKing, blackKing, toMove, board.gamePly);
    }
};

// ---- helpers of the rook-ending rules ----

// The line just inside each edge that s stands on: rank 2 for a square of
// rank 1, rank 7 for rank 8, file b for file a and file g for file h. A
// corner stands on two edges and gets both lines; a square off the edge
// gets none.
constexpr u64 lineInsideEdge(int s) {
    u64 lines = 0;
    if (rankOf(s) == 1) lines |= RANK_BB[2];
    if (rankOf(s) == 8) lines |= RANK_BB[7];
    if (fileOf(s) == 1) lines |= FILE_BB[2];
    if (fileOf(s) == 8) lines |= FILE_BB[7];
    return lines;
}

// The short words of the long rule lists, on a frame of the position, so
// that each rule reads as it is stated: d(x, y) the king distance; x next
// to y, a knight's move from y, on a line (rank or file) or a diagonal of y
// on the empty board; x within distance 2 of y (y itself included); x on
// the colour of y; and the empty-board sets of the squares next to x, on
// its lines, on its diagonals and within distance 2 of it.
struct RuleWords {
    explicit RuleWords(const Evaluator& e, int playsWhite = WHITE) : f(e, playsWhite) {}

    const Frame f;

    int d(int x, int y) const { return f.distance(x, y); }
    bool next(int x, int y) const { return f.nextTo(x, y); }
    bool knight(int x, int y) const { return f.knightJumpFrom(x, y); }
    bool line(int x, int y) const { return f.onLineOf(x, y); }
    bool diagonal(int x, int y) const { return f.onDiagonalOf(x, y); }
    bool near2(int x, int y) const { return in(x, f.zone2(y)); }
    static bool sameColour(int x, int y) { return colorOf(x) == colorOf(y); }
    u64 steps(int x) const { return f.kingSteps(x); }
    u64 lines(int x) const { return f.rookLines(x); }
    u64 diagonals(int x) const { return f.diagonals(x); }
    u64 zone2(int x) const { return f.zone2(x); }
};
