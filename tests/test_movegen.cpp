// Move generation and the move-list fillers: the fixed orders of the
// generators, the fillers' list handling, the stored-move test, and the
// complete move sets checked against a slow reference generator (pseudo
// moves walked out square by square, kept when making them leaves the
// mover's king unattacked) over test positions and random games.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/board.h"

namespace {

// ---------------------------------------------------------------------------
// Reference generator: mailbox walks, no tables of the engine.

constexpr int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int KING_STEPS[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int DIAGONAL_STEPS[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
constexpr int STRAIGHT_STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Whether colour `by` attacks square s on the board's mailbox, with the
// square `without` taken as empty.
bool slowAttacked(const Board& b, int s, int by, int without = NO_SQUARE) {
    const int f = s % 8, r = s / 8;
    const int pawnRank = by == WHITE ? r - 1 : r + 1;
    for (int df : {-1, 1})
        if (onBoard(f + df, pawnRank) && b.squares[pawnRank * 8 + f + df] == makePiece(by, PAWN)) return true;
    for (auto [df, dr] : KNIGHT_STEPS)
        if (onBoard(f + df, r + dr) && b.squares[(r + dr) * 8 + f + df] == makePiece(by, KNIGHT)) return true;
    for (auto [df, dr] : KING_STEPS)
        if (onBoard(f + df, r + dr) && b.squares[(r + dr) * 8 + f + df] == makePiece(by, KING)) return true;
    auto slides = [&](const int (&steps)[4][2], int kind) {
        for (auto [df, dr] : steps)
            for (int ff = f + df, rr = r + dr; onBoard(ff, rr); ff += df, rr += dr) {
                const int p = rr * 8 + ff == without ? EMPTY : b.squares[rr * 8 + ff];
                if (p == EMPTY) continue;
                if (p == makePiece(by, kind) || p == makePiece(by, QUEEN)) return true;
                break;
            }
        return false;
    };
    return slides(DIAGONAL_STEPS, BISHOP) || slides(STRAIGHT_STEPS, ROOK);
}

int slowKingSquare(const Board& b, int color) {
    for (int s = 0; s < 64; ++s)
        if (b.squares[s] == makePiece(color, KING)) return s;
    return NO_SQUARE;
}

// Every pseudo-legal move word of the side to move, with the fields the
// engine's generators fill in. Castling already requires the king not to be
// in check and the crossed square not to be attacked; the target square is
// left to the legality filter.
std::vector<Move> pseudoMoves(const Board& b) {
    std::vector<Move> out;
    const int us = b.sideToMove, them = 1 - us;
    const int ep = b.state().epSquare;
    auto add = [&](int p, int from, int to, int captured, bool enPassant = false) {
        const bool promotes = PIECE_TYPE[p] == PAWN && (to / 8 == 7 || to / 8 == 0);
        if (!promotes) {
            out.push_back(makeMoveWord(p, from, to, captured, 0, enPassant));
            return;
        }
        for (int index = 0; index < 4; ++index) out.push_back(makeMoveWord(p, from, to, captured, index));
    };
    for (int s = 0; s < 64; ++s) {
        const int p = b.squares[s];
        if (p == EMPTY || COLOR_OF[p] != us) continue;
        const int f = s % 8, r = s / 8;
        auto target = [&](int ff, int rr) { return rr * 8 + ff; };
        switch (PIECE_TYPE[p]) {
        case PAWN: {
            const int dir = us == WHITE ? 1 : -1;
            if (!onBoard(f, r + dir)) break;
            const int one = target(f, r + dir);
            if (b.squares[one] == EMPTY) {
                add(p, s, one, EMPTY);
                const int startRank = us == WHITE ? 1 : 6;
                const int two = r == startRank ? target(f, r + 2 * dir) : NO_SQUARE;
                if (two != NO_SQUARE && b.squares[two] == EMPTY) add(p, s, two, EMPTY);
            }
            for (int df : {-1, 1}) {
                if (!onBoard(f + df, r + dir)) continue;
                const int t = target(f + df, r + dir);
                if (COLOR_OF[b.squares[t]] == them)
                    add(p, s, t, b.squares[t]);
                else if (t == ep)
                    add(p, s, t, makePiece(them, PAWN), true);
            }
            break;
        }
        case KNIGHT:
        case KING:
            for (auto [df, dr] : PIECE_TYPE[p] == KNIGHT ? KNIGHT_STEPS : KING_STEPS) {
                if (!onBoard(f + df, r + dr)) continue;
                const int t = target(f + df, r + dr);
                if (COLOR_OF[b.squares[t]] != us) add(p, s, t, b.squares[t]);
            }
            break;
        default: {
            auto slide = [&](const int (&steps)[4][2]) {
                for (auto [df, dr] : steps)
                    for (int ff = f + df, rr = r + dr; onBoard(ff, rr); ff += df, rr += dr) {
                        const int t = target(ff, rr);
                        if (COLOR_OF[b.squares[t]] == us) break;
                        add(p, s, t, b.squares[t]);
                        if (b.squares[t] != EMPTY) break;
                    }
            };
            if (PIECE_TYPE[p] != ROOK) slide(DIAGONAL_STEPS);
            if (PIECE_TYPE[p] != BISHOP) slide(STRAIGHT_STEPS);
        }
        }
    }
    // Castling.
    const int home = us == WHITE ? E1 : E8;
    const int rights = b.state().castling;
    const int kingRight = us == WHITE ? CASTLE_WK : CASTLE_BK, queenRight = us == WHITE ? CASTLE_WQ : CASTLE_BQ;
    if (b.squares[home] == makePiece(us, KING) && !slowAttacked(b, home, them)) {
        if ((rights & kingRight) && b.squares[home + 3] == makePiece(us, ROOK) && b.squares[home + 1] == EMPTY &&
            b.squares[home + 2] == EMPTY && !slowAttacked(b, home + 1, them))
            out.push_back(makeMoveWord(makePiece(us, KING), home, home + 2));
        if ((rights & queenRight) && b.squares[home - 4] == makePiece(us, ROOK) && b.squares[home - 1] == EMPTY &&
            b.squares[home - 2] == EMPTY && b.squares[home - 3] == EMPTY && !slowAttacked(b, home - 1, them))
            out.push_back(makeMoveWord(makePiece(us, KING), home, home - 2));
    }
    return out;
}

bool leavesKingSafe(Board& b, Move m) {
    const int us = b.sideToMove;
    b.makeMove(m);
    const bool safe = !slowAttacked(b, slowKingSquare(b, us), 1 - us);
    b.unmakeMove(m);
    return safe;
}

std::vector<Move> bruteForceLegal(Board& b) {
    std::vector<Move> legal;
    for (Move m : pseudoMoves(b))
        if (leavesKingSafe(b, m)) legal.push_back(m);
    std::sort(legal.begin(), legal.end());
    return legal;
}

// ---------------------------------------------------------------------------
// Helpers.

std::string moveText(Move m) {
    static const char* const NAMES[64] = {
        "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
        "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
        "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
        "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"};
    std::string text = std::string(NAMES[moveFrom(m)]) + NAMES[moveTo(m)];
    if (isPromotionMove(m)) text += "nbrq"[movePromotionIndex(m)];
    return text;
}

std::string joined(const MoveList& list) {
    std::string text;
    for (u32 i = 0; i < list.count; ++i) {
        if (!text.empty()) text += ' ';
        text += moveText(list.slots[i]);
    }
    return text;
}

std::vector<Move> sortedWords(const MoveList& list) {
    std::vector<Move> words(list.slots, list.slots + list.count);
    std::sort(words.begin(), words.end());
    return words;
}

Move findMove(Board& b, const std::string& text) {
    std::unique_ptr<MoveList> list(b.fillMoveList(-1));
    for (u32 i = 0; i < list->count; ++i)
        if (moveText(list->slots[i]) == text) return list->slots[i];
    ADD_FAILURE() << "no legal move " << text << " in " << b.toFen();
    return 0;
}

void play(Board& b, std::initializer_list<const char*> moves) {
    for (const char* text : moves) b.makeMove(findMove(b, text));
}

// The perft suite's positions plus a few with checks, pins, en passant and
// promotions close to the kings.
std::vector<std::string> testPositions() {
    std::vector<std::string> fens = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1",
        "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
        "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
        "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
        "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1",
        "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1",
        "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1",
        "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1",
        "r6K/1PP5/8/8/8/8/8/k7 w - - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        // Set up, not played: the pawn to be taken en passant is the only
        // piece between the king and a bishop.
        "6b1/8/8/3pP3/8/1K6/8/7k w - d6 0 1",
    };
    return fens;
}

class MoveGen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { board = new Board; }
    static void TearDownTestSuite() { delete board; }
    void SetUp() override { board->setStartPosition(); }
    static void setFen(const std::string& fen) { ASSERT_EQ(board->setFen(fen), 0) << fen; }
    static Board* board;
};
Board* MoveGen::board = nullptr;

// ---------------------------------------------------------------------------
// Fixed orders.

struct OrderCase {
    const char* fen;
    const char* expected;
};

// Captures and promotions, in the generator's order.
TEST_F(MoveGen, CaptureOrder) {
    const OrderCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
        // Pawn captures toward the a-file before those toward the h-file.
        {"7k/8/8/p1p1p3/1P1P4/8/8/7K w - - 0 1", "b4a5 d4c5 b4c5 d4e5"},
        {"7k/8/8/1p1p4/P1P1P3/8/8/7K b - - 0 1", "b5a4 d5c4 b5c4 d5e4"},
        // Promotion captures (queen, rook, bishop, knight) before the pushes.
        {"k6r/6P1/8/8/8/8/8/K7 w - - 0 1", "g7h8q g7h8r g7h8b g7h8n g7g8q g7g8r g7g8b g7g8n"},
        {"k7/8/8/8/8/8/6p1/K6R b - - 0 1", "g2h1q g2h1r g2h1b g2h1n g2g1q g2g1r g2g1b g2g1n"},
        // A pinned bishop may only take its pinner.
        {"7k/8/7n/8/1b6/8/3B4/4K3 w - - 0 1", "d2b4"},
        // En passant that would open the king's rank is refused.
        {"7k/8/8/r1pPK3/8/8/8/8 w - c6 0 1", ""},
        {"7K/8/8/8/k1pP3R/8/8/8 b - d3 0 1", ""},
        // A king capture of a defended piece is refused, of an undefended one kept.
        {"3r3k/8/8/8/8/8/3n1n2/4K3 w - - 0 1", "e1f2"},
        // A queen's diagonal capture with the bishops, its file capture with the rooks.
        {"7k/p7/8/3n4/6b1/8/7K/R2Q4 w - - 0 1", "d1g4 a1a7 d1d5"},
        // King captures, en passant, pawns, promotions, knights, bishops, rooks.
        {"1n5k/P7/8/3pP3/5N2/3p4/3KR3/8 w - d6 0 1",
         "d2d3 e5d6 a7b8q a7b8r a7b8b a7b8n a7a8q a7a8r a7a8b a7a8n f4d3 f4d5"},
    };
    for (const OrderCase& c : cases) {
        setFen(c.fen);
        std::unique_ptr<MoveList> list(board->fillCaptureList(0, true));
        EXPECT_EQ(joined(*list), c.expected) << c.fen;
    }
}

// Quiet moves and castling, in the generator's order.
TEST_F(MoveGen, QuietOrder) {
    const OrderCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 b1a3 b1c3 g1f3 g1h3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
         "a7a6 b7b6 c7c6 d7d6 e7e6 f7f6 g7g6 h7h6 a7a5 b7b5 c7c5 d7d5 e7e5 f7f5 g7g5 h7h5 b8a6 b8c6 g8f6 g8h6"},
        // King steps, then castling king side first, then the rooks.
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
         "e1d1 e1f1 e1d2 e1e2 e1f2 e1g1 e1c1 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 h1f1 h1g1 h1h2 h1h3 "
         "h1h4 h1h5 h1h6 h1h7 h1h8"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1",
         "e8d7 e8e7 e8f7 e8d8 e8f8 e8g8 e8c8 a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 h8h1 h8h2 h8h3 h8h4 "
         "h8h5 h8h6 h8h7 h8f8 h8g8"},
        // f1 attacked: no king-side castling; b1 attacked only: queen side stays.
        {"4k3/8/b7/8/8/n7/8/R3K2R w KQ - 0 1",
         "e1d1 e1d2 e1f2 e1c1 a1b1 a1c1 a1d1 a1a2 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8"},
        // Occupied castling paths.
        {"4k3/8/8/8/8/8/3PPP2/RN2KB1R w KQ - 0 1",
         "e1d1 d2d3 e2e3 f2f3 d2d4 e2e4 f2f4 b1a3 b1c3 f1g2 f1h3 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 h1g1 h1h2 "
         "h1h3 h1h4 h1h5 h1h6 h1h7 h1h8"},
        // A knight pinned on the file has no moves; a rook keeps the file.
        {"4r2k/8/8/8/4N3/8/8/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1e2 e1f2"},
        {"4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1e2 e1f2 e4e2 e4e3 e4e5 e4e6 e4e7"},
        // A pawn on e2: only e2e3 when e4 is occupied, nothing when e3 is.
        {"4k3/8/8/8/4n3/8/4P3/K7 w - - 0 1", "a1b1 a1a2 a1b2 e2e3"},
        {"4k3/8/8/8/8/4n3/4P3/K7 w - - 0 1", "a1b1 a1a2 a1b2"},
        // A queen's diagonal moves come with the bishops, its straight ones with the rooks.
        {"8/7k/8/8/8/8/8/Q6K w - - 0 1",
         "h1g1 h1g2 h1h2 a1b2 a1c3 a1d4 a1e5 a1f6 a1g7 a1h8 a1b1 a1c1 a1d1 a1e1 a1f1 a1g1 a1a2 a1a3 a1a4 a1a5 a1a6 "
         "a1a7 a1a8"},
    };
    for (const OrderCase& c : cases) {
        setFen(c.fen);
        std::unique_ptr<MoveList> list(board->fillQuietList(0, true));
        EXPECT_EQ(joined(*list), c.expected) << c.fen;
    }
}

// With an en-passant square and the king on its fifth rank every move is
// tested, and the list is the same as without the square.
TEST_F(MoveGen, EnPassantTestModeChangesNoQuietMove) {
    setFen("7k/8/8/r1pPK3/8/2N5/1B6/8 w - c6 0 1");
    std::unique_ptr<MoveList> withSquare(board->fillQuietList(0, true));
    setFen("7k/8/8/r1pPK3/8/2N5/1B6/8 w - - 0 1");
    std::unique_ptr<MoveList> without(board->fillQuietList(0, true));
    EXPECT_EQ(joined(*withSquare), joined(*without));
    EXPECT_GT(withSquare->count, 10u);
}

// Check evasions, in the generator's order.
TEST_F(MoveGen, EvasionOrder) {
    const OrderCase cases[] = {
        // The worked example: the king's capture at the front, then the capture
        // of the checker, the interpositions, and the quiet king step last.
        {"r6k/8/8/1P1Q4/2N5/8/1n6/K7 w - - 0 1", "a1b2 d5a8 c4a3 c4a5 a1b1"},
        {"k7/1N6/8/2n5/1p1q4/8/8/R6K b - - 0 1", "a8b7 d4a1 c5a4 c5a6 a8b8"},
        // Double check: king moves only, a capture of a piece that is still
        // guarded refused, and a rook able to take a checker not listed.
        {"4r3/7k/8/8/8/R4n2/3n4/3bK3 w - - 0 1", "e1d1 e1f2"},
        // Several king captures stand at the front, the highest target first.
        {"7k/8/8/8/8/8/3p4/3nKn2 w - - 0 1", "e1f1 e1d1 e1e2"},
        // Promotion captures of the checker (queen, knight, rook, bishop) and
        // promotion pushes in between (queen, rook, bishop, knight).
        {"r6K/1PP5/8/8/8/8/8/k7 w - - 0 1",
         "b7a8q b7a8n b7a8r b7a8b b7b8q b7b8r b7b8b b7b8n c7c8q c7c8r c7c8b c7c8n h8g7 h8h7"},
        {"K7/8/8/8/8/8/1pp5/R6k b - - 0 1",
         "b2a1q b2a1n b2a1r b2a1b b2b1q b2b1r b2b1b b2b1n c2c1q c2c1r c2c1b c2c1n h1g2 h1h2"},
        // A pinned bishop can neither block nor capture.
        {"4r2k/8/8/8/1b6/8/3B4/4K3 w - - 0 1", "e1d1 e1f1 e1f2"},
        // An undefended checker next to the king: its capture comes in square
        // order with the other capturers, and not again among the king moves.
        {"7k/8/8/8/8/8/4q3/3B1K2 w - - 0 1", "d1e2 f1e2 f1g1"},
        {"4r2k/8/8/8/8/8/4q3/3B1K2 w - - 0 1", "d1e2 f1g1"},
        // A checking pawn taken en passant; single and double pushes between.
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "c5d4 e4d3 c5b4 c5c4 c5b5 c5d5 c5b6 c5c6 c5d6"},
        // Single and double pushes between a checking slider and the king, by
        // ascending square; a push that opens another line is refused.
        {"7k/8/8/q7/8/8/1PP5/4K3 w - - 0 1", "c2c3 b2b4 e1d1 e1f1 e1e2 e1f2"},
        {"4k3/1pp5/8/8/Q7/8/8/7K b - - 0 1", "b7b5 c7c6 e8e7 e8f7 e8d8 e8f8"},
        {"7k/8/8/8/r6K/2P3P1/8/4b3 w - - 0 1", "c3c4 h4h3 h4g5 h4h5"},
    };
    for (const OrderCase& c : cases) {
        setFen(c.fen);
        ASSERT_TRUE(board->state().inCheck) << c.fen;
        std::unique_ptr<MoveList> list(board->fillEvasionList(0, true));
        EXPECT_EQ(joined(*list), c.expected) << c.fen;
    }
}

// A capturing king move goes to position 0 of the whole list, moving the
// words already there up by one.
TEST_F(MoveGen, EvasionKingCaptureGoesToTheFrontOfTheWholeList) {
    setFen("7k/8/8/8/8/8/3p4/3nKn2 w - - 0 1");
    MoveList* list = board->appendMoveToList(0x1234, 5, false);
    ASSERT_EQ(list->count, 1u);
    board->fillEvasionList(5, false);
    ASSERT_EQ(list->count, 4u);
    EXPECT_EQ(moveText(list->slots[0]), "e1f1");
    EXPECT_EQ(moveText(list->slots[1]), "e1d1");
    EXPECT_EQ(list->slots[2], 0x1234u);
    EXPECT_EQ(moveText(list->slots[3]), "e1e2");
    list->count = 0;
}

// The generated words themselves: captured piece, en-passant flag and
// promotion index in their fields, ordering bits clear.
TEST_F(MoveGen, MoveWords) {
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(findMove(*board, "e2e4"), 0x70c1u);
    setFen("3qk3/4P3/8/1Pp5/8/8/8/4K2R w K c6 0 1");
    EXPECT_EQ(findMove(*board, "b5c6"), 0x47aa11u);
    EXPECT_EQ(findMove(*board, "e1g1"), CASTLE_WK_MOVE);
    EXPECT_EQ(findMove(*board, "e7d8q"), makeMoveWord(W_PAWN, E7, D8, B_QUEEN, 3));
    setFen("r3k2r/4p3/8/8/8/8/8/4K3 b kq - 0 1");
    EXPECT_EQ(findMove(*board, "e8g8"), CASTLE_BK_MOVE);
    EXPECT_EQ(findMove(*board, "e8c8"), CASTLE_BQ_MOVE);
}

// ---------------------------------------------------------------------------
// Fillers.

TEST_F(MoveGen, PlyListsAppendUntilTheCallerResetsThem) {
    MoveList* list = board->fillMoveList(3);
    ASSERT_EQ(list, board->plyLists[3]);
    ASSERT_EQ(list->count, 20u);
    const std::vector<Move> once(list->slots, list->slots + 20);
    board->fillMoveList(3);
    ASSERT_EQ(list->count, 40u);
    EXPECT_TRUE(std::equal(once.begin(), once.end(), list->slots + 20));

    // Filled again and again without a reset, the list stops at its size.
    for (int i = 0; i < 20; ++i) board->fillMoveList(3);
    EXPECT_EQ(list->count, u32(MAX_MOVES));
    board->appendMoveToList(0x1234, 3, false);
    EXPECT_EQ(list->count, u32(MAX_MOVES));
    list->count = 0;
    EXPECT_EQ(board->fillCaptureList(3, false)->count, 0u);
    EXPECT_EQ(board->fillQuietList(3, false)->count, 20u);
    list->count = 0;
}

TEST_F(MoveGen, FreshListsBelongToTheCaller) {
    std::unique_ptr<MoveList> all(board->fillMoveList(-1));
    EXPECT_EQ(all->count, 20u);
    for (MoveList* own : board->plyLists) EXPECT_NE(all.get(), own);
    EXPECT_EQ(joined(*all).substr(0, 9), "a2a3 b2b3");

    std::unique_ptr<MoveList> fresh(board->fillQuietList(7, true));
    EXPECT_EQ(fresh->count, 20u);
    EXPECT_EQ(board->plyLists[7]->count, 0u);

    std::unique_ptr<MoveList> single(board->appendMoveToList(0x70c1, 2, true));
    EXPECT_EQ(single->count, 1u);
    EXPECT_EQ(single->slots[0], 0x70c1u);
    std::unique_ptr<MoveList> negative(board->appendMoveToList(0x70c1, -1, false));
    EXPECT_EQ(negative->count, 1u);
    EXPECT_EQ(board->plyLists[2]->count, 0u);
}

TEST_F(MoveGen, FillMoveListInCheckGivesTheEvasions) {
    setFen("r6k/8/8/1P1Q4/2N5/8/1n6/K7 w - - 0 1");
    std::unique_ptr<MoveList> list(board->fillMoveList(-1));
    EXPECT_EQ(joined(*list), "a1b2 d5a8 c4a3 c4a5 a1b1");
}

// Out of check the full list is the captures followed by the quiet moves.
TEST_F(MoveGen, FillMoveListIsCapturesThenQuiets) {
    for (const std::string& fen : testPositions()) {
        setFen(fen);
        if (board->state().inCheck) continue;
        std::unique_ptr<MoveList> all(board->fillMoveList(-1));
        std::unique_ptr<MoveList> captures(board->fillCaptureList(-1, false));
        MoveList* both = board->fillCaptureList(0, false);
        board->fillQuietList(0, false);
        EXPECT_EQ(joined(*all), joined(*both)) << fen;
        EXPECT_EQ(joined(*all).rfind(joined(*captures), 0), 0u) << fen;
        both->count = 0;
    }
}

TEST_F(MoveGen, IsLegalMoveComparesWholeWords) {
    EXPECT_FALSE(board->isLegalMove(0));
    EXPECT_TRUE(board->isLegalMove(0x70c1));
    EXPECT_FALSE(board->isLegalMove(0x70c1 | Move(5) << 23));
    EXPECT_FALSE(board->isLegalMove(0x70c1 | Move(B_PAWN) << 16));
    EXPECT_FALSE(board->isLegalMove(makeMoveWord(W_PAWN, E2, E5)));
    EXPECT_EQ(board->plyLists[0]->count, 0u);
}

// Stored moves that no longer fit the position.
TEST_F(MoveGen, IsValidMoveRefusesStaleMoves) {
    struct Case {
        const char* fen;
        std::initializer_list<const char*> moves;
        Move stored;
        bool valid;
    };
    const Move knightTakesPawn = makeMoveWord(W_KNIGHT, F3, E5, B_PAWN);
    const Case cases[] = {
        // e1g1 after the king went away and came back: the right is gone.
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", {}, CASTLE_WK_MOVE, true},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", {"e1f1", "e8d8", "f1e1", "d8e8"}, CASTLE_WK_MOVE, false},
        // A capture whose target now holds another piece, or nothing.
        {"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", {}, knightTakesPawn, true},
        {"4k3/8/8/4n3/8/5N2/8/4K3 w - - 0 1", {}, knightTakesPawn, false},
        {"4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", {}, knightTakesPawn, false},
        // A double push over an occupied square.
        {"4k3/8/8/8/8/8/4P3/K7 w - - 0 1", {}, makeMoveWord(W_PAWN, E2, E4), true},
        {"4k3/8/8/8/8/4n3/4P3/K7 w - - 0 1", {}, makeMoveWord(W_PAWN, E2, E4), false},
        // En passant once the square has changed.
        {"4k3/8/8/1Pp5/8/8/8/4K3 w - c6 0 1", {}, 0x47aa11, true},
        {"4k3/8/8/1Pp5/8/8/8/4K3 w - - 0 1", {}, 0x47aa11, false},
        // A king step onto a square that is now attacked.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", {}, makeMoveWord(W_KING, E1, E2), true},
        {"4k3/8/8/8/8/8/8/3rK3 w - - 0 1", {}, makeMoveWord(W_KING, E1, D2), false},
        // A quiet move whose target is now occupied.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {}, makeMoveWord(W_ROOK, A1, A5), true},
        {"4k3/8/8/p7/8/8/8/R3K3 w - - 0 1", {}, makeMoveWord(W_ROOK, A1, A5), false},
        // A slider whose path is blocked, or a pinned piece.
        {"4k3/8/8/8/p7/8/8/R3K3 w - - 0 1", {}, makeMoveWord(W_ROOK, A1, A6), false},
        {"4r2k/8/8/8/4N3/8/8/4K3 w - - 0 1", {}, makeMoveWord(W_KNIGHT, E4, F6), false},
        // Queen-side castling: b1 may be attacked, c1 and d1 may not.
        {"4k3/8/8/8/8/8/1r6/R3K3 w Q - 0 1", {}, CASTLE_WQ_MOVE, true},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", {}, CASTLE_WQ_MOVE, true},
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", {}, CASTLE_WQ_MOVE, true},
        {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", {}, CASTLE_WQ_MOVE, false},
        {"2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", {}, CASTLE_WQ_MOVE, false},
        {"4k3/8/8/8/8/8/8/R3K2r w Q - 0 1", {}, CASTLE_WQ_MOVE, false},  // in check
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", {}, CASTLE_BQ_MOVE, true},
        {"r3k3/8/8/8/8/8/8/3RK3 b q - 0 1", {}, CASTLE_BQ_MOVE, false},
        // The wrong side to move.
        {"4k3/8/8/8/8/8/4P3/K7 b - - 0 1", {}, makeMoveWord(W_PAWN, E2, E3), false},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        play(*board, c.moves);
        EXPECT_EQ(board->isValidMove(c.stored), c.valid ? c.stored : 0) << c.fen << " " << moveText(c.stored);
        EXPECT_EQ(board->isLegalMove(c.stored), c.valid) << c.fen << " " << moveText(c.stored);
        // Ordering bits are carried through and not examined.
        const Move keyed = c.stored | Move(0x1ab) << 23;
        EXPECT_EQ(board->isValidMove(keyed), c.valid ? keyed : 0) << c.fen;
    }
}

// ---------------------------------------------------------------------------
// Complete move sets against the reference, over the test positions and
// random games from them.

// Checks one position: the evasions in check, otherwise captures plus quiet
// moves, are exactly the legal moves; the capture list holds exactly the
// captures and promotions; no move appears twice; the per-kind legality tests
// agree with making the move; the stored-move test agrees with membership.
void checkPosition(Board& b, const std::vector<Move>& storedElsewhere) {
    const std::string fen = b.toFen();
    const std::vector<Move> legal = bruteForceLegal(b);
    std::vector<Move> generated;
    if (b.state().inCheck) {
        std::unique_ptr<MoveList> evasions(b.fillEvasionList(-1, false));
        generated = sortedWords(*evasions);
    } else {
        std::unique_ptr<MoveList> captures(b.fillCaptureList(-1, false));
        std::unique_ptr<MoveList> quiets(b.fillQuietList(-1, false));
        for (u32 i = 0; i < captures->count; ++i) {
            const Move m = captures->slots[i];
            ASSERT_TRUE(isCapture(m) || isPromotionMove(m)) << fen << " " << moveText(m);
        }
        for (u32 i = 0; i < quiets->count; ++i) {
            const Move m = quiets->slots[i];
            ASSERT_FALSE(isCapture(m) || isPromotionMove(m)) << fen << " " << moveText(m);
        }
        generated = sortedWords(*captures);
        const std::vector<Move> q = sortedWords(*quiets);
        generated.insert(generated.end(), q.begin(), q.end());
        std::sort(generated.begin(), generated.end());
    }
    ASSERT_EQ(std::adjacent_find(generated.begin(), generated.end()), generated.end()) << fen;
    ASSERT_EQ(generated, legal) << fen;
    ASSERT_EQ(b.state().inCheck != 0, b.isInCheck()) << fen;
    ASSERT_EQ(b.isInCheck(), slowAttacked(b, slowKingSquare(b, b.sideToMove), 1 - b.sideToMove)) << fen;
    for (int s = 0; s < 64; ++s) {
        ASSERT_EQ(b.isAttackedByWhiteXrayKing(s), slowAttacked(b, s, WHITE, b.kingSquare[BLACK])) << fen << " " << s;
        ASSERT_EQ(b.isAttackedByBlackXrayKing(s), slowAttacked(b, s, BLACK, b.kingSquare[WHITE])) << fen << " " << s;
    }

    // The per-kind tests and the general one against making the move.
    const int us = b.sideToMove;
    const int k = b.kingSquare[us];
    for (Move m : pseudoMoves(b)) {
        if (PIECE_TYPE[moveMover(m)] == KING) continue;
        const bool safe = leavesKingSafe(b, m);
        ASSERT_EQ(b.isLegal(k, m), safe) << fen << " " << moveText(m);
        if (b.state().inCheck) continue;
        bool kindTest;
        if (moveIsEnPassant(m))
            kindTest = us == WHITE ? b.isLegalEnPassantWhite(m) : b.isLegalEnPassantBlack(m);
        else if (isCapture(m))
            kindTest = us == WHITE ? b.isLegalCaptureWhite(m) : b.isLegalCaptureBlack(m);
        else
            kindTest = us == WHITE ? b.isLegalQuietWhite(m) : b.isLegalQuietBlack(m);
        ASSERT_EQ(kindTest, safe) << fen << " " << moveText(m);
    }

    // Stored moves of this and of earlier positions.
    for (Move m : legal) ASSERT_EQ(b.isValidMove(m), m) << fen << " " << moveText(m);
    for (Move m : storedElsewhere) {
        const bool member = std::binary_search(legal.begin(), legal.end(), m);
        ASSERT_EQ(b.isValidMove(m), member ? m : 0) << fen << " " << moveText(m);
    }
}

TEST_F(MoveGen, TestPositionsMatchTheReference) {
    for (const std::string& fen : testPositions()) {
        setFen(fen);
        checkPosition(*board, {});
        if (HasFatalFailure()) return;
    }
}

TEST_F(MoveGen, RandomGamesMatchTheReference) {
    std::mt19937 rng(20160103);
#ifdef NDEBUG
    constexpr int GAMES_PER_POSITION = 30;
#else
    constexpr int GAMES_PER_POSITION = 6;
#endif
    int positions = 0, inCheck = 0;
    for (const std::string& fen : testPositions()) {
        for (int game = 0; game < GAMES_PER_POSITION; ++game) {
            setFen(fen);
            std::vector<Move> recent;  // moves of the last few positions, as killers would be
            for (int ply = 0; ply < 80; ++ply) {
                checkPosition(*board, recent);
                if (HasFatalFailure()) return;
                ++positions;
                inCheck += board->state().inCheck;
                std::unique_ptr<MoveList> list(board->fillMoveList(-1));
                if (list->count == 0) break;
                if (recent.size() > 120) recent.erase(recent.begin(), recent.begin() + 40);
                recent.insert(recent.end(), list->slots, list->slots + list->count);
                // Prefer captures a little, so that games reach endings.
                Move m = list->slots[rng() % list->count];
                for (u32 i = 0; i < list->count; ++i)
                    if (isCapture(list->slots[i]) && rng() % 3 == 0) m = list->slots[i];
                board->makeMove(m);
            }
        }
    }
    EXPECT_GT(inCheck, 100);
    EXPECT_GT(positions, 1000);
}

}  // namespace
