// The generated KRK, KQK and KPK tables, checked over every position against
// the engine's own board: its FEN reader decides legality, and its move
// generator, make and unmake supply the successors of each position.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sched.h>

#include "core/bitboard.h"
#include "core/board.h"
#include "endgame/bitbase.h"
#include "endgame/endgame_tables.h"

namespace {

struct Tables {
    std::unique_ptr<Board> board;
    std::unique_ptr<EndgameTables> tables;
    double milliseconds = 0;
};

const Tables& shared() {
    static Tables t = [] {
        Tables made;
        made.board = std::make_unique<Board>();
        const auto start = std::chrono::steady_clock::now();
        made.tables = std::make_unique<EndgameTables>(made.board.get());
        made.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return made;
    }();
    return t;
}

// A second board for the set-ups, so that the tables' own board is never moved.
Board& scratch() {
    static Board board;
    return board;
}

struct TableCase {
    const char* name;
    int pieceType;
    int whitePiece;
};
constexpr TableCase TABLES[] = {{"KRK", ROOK, W_ROOK}, {"KQK", QUEEN, W_QUEEN}, {"KPK", PAWN, W_PAWN}};

const Bitbase& tableOf(int pieceType) {
    const EndgameTables& t = *shared().tables;
    return pieceType == ROOK ? *t.krk : pieceType == QUEEN ? *t.kqk : *t.kpk;
}

// The FEN of a code with the strong side as White.
std::string fenOf(BitbaseCode code, int whitePiece) {
    char mailbox[64];
    std::fill(std::begin(mailbox), std::end(mailbox), '.');
    mailbox[codeStrongKing(code)] = 'K';
    mailbox[codeWeakKing(code)] = 'k';
    mailbox[codePieceSquare(code)] = " PNBRQ"[whitePiece];
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int run = 0;
        for (int file = 0; file < 8; ++file) {
            const char ch = mailbox[8 * rank + file];
            if (ch == '.') {
                ++run;
                continue;
            }
            if (run) fen += char('0' + run);
            run = 0;
            fen += ch;
        }
        if (run) fen += char('0' + run);
        if (rank) fen += '/';
    }
    fen += codeSide(code) == BITBASE_STRONG_TO_MOVE ? " w - - 0 1" : " b - - 0 1";
    return fen;
}

bool distinctSquares(BitbaseCode c) {
    return codeStrongKing(c) != codeWeakKing(c) && codeStrongKing(c) != codePieceSquare(c) &&
           codeWeakKing(c) != codePieceSquare(c);
}

int kingDistance(int a, int b) { return std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8)); }

// A pawn that has just promoted, with the weak side to move: a FEN cannot
// hold it, so it is judged here.
bool isPromotionCode(const TableCase& tc, BitbaseCode c) {
    return tc.pieceType == PAWN && codePieceSquare(c) >= A8 && codeSide(c) == BITBASE_WEAK_TO_MOVE;
}

// The table value of the position on a board with White as the strong side.
int valueOfBoard(const Board& b) {
    const EndgameTables& t = *shared().tables;
    const int side = b.sideToMove == WHITE ? BITBASE_STRONG_TO_MOVE : BITBASE_WEAK_TO_MOVE;
    const int wk = b.kingSquare[WHITE], bk = b.kingSquare[BLACK];
    if (b.pieceBB[W_QUEEN]) return t.kqk->value(QUEEN, wk, bk, lsb(b.pieceBB[W_QUEEN]), side);
    if (b.pieceBB[W_ROOK]) return t.krk->value(ROOK, wk, bk, lsb(b.pieceBB[W_ROOK]), side);
    if (b.pieceBB[W_PAWN]) return t.kpk->value(PAWN, wk, bk, lsb(b.pieceBB[W_PAWN]), side);
    return 0;  // the piece was taken, or a minor piece was promoted
}

// The eight symmetries of the board on file f and rank r.
int symmetric(int t, int s) {
    const int f = s % 8, r = s / 8;
    const int images[8][2] = {{f, r}, {7 - r, f}, {7 - f, 7 - r}, {r, 7 - f},
                              {r, f}, {7 - f, r}, {7 - r, 7 - f}, {f, 7 - r}};
    return 8 * images[t][1] + images[t][0];
}

TEST(Bitbase, GenerationTime) {
    const Tables& t = shared();
    std::printf("[ info     ] generation %.1f ms (KRK %u ms, KQK %u ms, KPK %u ms)\n", t.milliseconds,
                t.tables->krk->generationMs, t.tables->kqk->generationMs, t.tables->kpk->generationMs);
    EXPECT_GT(t.tables->krk->passes, 0);
    EXPECT_GT(t.tables->kpk->passes, 0);
}

// Every legal position has a decided value and every other one stays -127.
TEST(Bitbase, EveryLegalPositionIsDecided) {
    Board& board = scratch();
    for (const TableCase& tc : TABLES) {
        const Bitbase& table = tableOf(tc.pieceType);
        int legal = 0;
        for (int index = 0; index < table.tableSize(); ++index) {
            const BitbaseCode code = table.codeOfIndex(index);
            bool isLegal = distinctSquares(code);
            if (isLegal && isPromotionCode(tc, code))
                isLegal = kingDistance(codeStrongKing(code), codeWeakKing(code)) > 1;
            else if (isLegal)
                isLegal = board.setFen(fenOf(code, tc.whitePiece)) == 0;
            const int v = table.table[index];
            legal += isLegal;
            if (isLegal) {
                ASSERT_NE(v, BITBASE_ILLEGAL) << tc.name << " " << fenOf(code, tc.whitePiece);
                ASSERT_NE(v, BITBASE_UNKNOWN) << tc.name << " " << fenOf(code, tc.whitePiece);
            } else {
                ASSERT_EQ(v, BITBASE_ILLEGAL) << tc.name << " " << fenOf(code, tc.whitePiece);
            }
        }
        EXPECT_GT(legal, table.tableSize() / 2) << tc.name;
    }
}

// With the rook or queen the strong side always wins when it is to move; the
// weak side to move is lost unless it can take the piece or is stalemated.
TEST(Bitbase, RookAndQueenAlwaysWin) {
    Board& board = scratch();
    for (const TableCase& tc : TABLES) {
        if (tc.pieceType == PAWN) continue;
        const Bitbase& table = tableOf(tc.pieceType);
        for (int index = 0; index < table.tableSize(); ++index) {
            const int v = table.table[index];
            if (v == BITBASE_ILLEGAL) continue;
            const BitbaseCode code = table.codeOfIndex(index);
            if (codeSide(code) == BITBASE_STRONG_TO_MOVE) {
                ASSERT_GT(v, 0) << tc.name << " " << fenOf(code, tc.whitePiece);
                continue;
            }
            ASSERT_LE(v, 0) << tc.name << " " << fenOf(code, tc.whitePiece);
            if (v < 0) continue;
            ASSERT_EQ(board.setFen(fenOf(code, tc.whitePiece)), 0);
            MoveList* moves = board.fillMoveList(0);
            bool capture = false;
            for (u32 i = 0; i < moves->count; ++i) capture |= isCapture(moves->slots[i]);
            const bool stalemate = moves->count == 0 && !board.state().inCheck;
            moves->count = 0;
            EXPECT_TRUE(capture || stalemate) << tc.name << " " << fenOf(code, tc.whitePiece);
        }
    }
}

// The longest mates are the known ones: 10 moves with the queen, 16 with
// the rook, and the weak side's longest defence equals them.
TEST(Bitbase, LongestMates) {
    const struct {
        int pieceType;
        int moves;
    } cases[] = {{QUEEN, 10}, {ROOK, 16}};
    for (const auto& c : cases) {
        const Bitbase& table = tableOf(c.pieceType);
        int longestWin = 0, longestLoss = 0;
        for (int index = 0; index < table.tableSize(); ++index) {
            const int v = table.table[index];
            if (v > 0 && v < BITBASE_UNKNOWN) longestWin = std::max(longestWin, 126 - v);
            if (v < 0 && v > BITBASE_ILLEGAL) longestLoss = std::max(longestLoss, v + 126);
        }
        EXPECT_EQ(longestWin, c.moves) << c.pieceType;
        EXPECT_EQ(longestLoss, c.moves) << c.pieceType;
    }
}

// Every image of a position under the symmetries of the table has its value.
// With the strong king on a1, b2, c3 or d4 the a1-h8 reflection is a second,
// separately computed entry, so this compares two results of the generation.
TEST(Bitbase, SymmetricPositionsAgree) {
    int diagonalPairs = 0;
    for (const TableCase& tc : TABLES) {
        const Bitbase& table = tableOf(tc.pieceType);
        const int symmetries = tc.pieceType == PAWN ? 2 : 8;
        for (int index = 0; index < table.tableSize(); ++index) {
            const BitbaseCode code = table.codeOfIndex(index);
            const int v = table.table[index];
            for (int s = 0; s < symmetries; ++s) {
                const int t = tc.pieceType == PAWN ? s * 5 : s;  // identity, file mirror
                const int image = table.value(tc.pieceType, symmetric(t, codeStrongKing(code)),
                                              symmetric(t, codeWeakKing(code)),
                                              symmetric(t, codePieceSquare(code)), codeSide(code));
                ASSERT_EQ(image, v) << tc.name << " " << fenOf(code, tc.whitePiece) << " symmetry " << t;
            }
            const int sk = codeStrongKing(code);
            if (tc.pieceType != PAWN && sk % 9 == 0 && v != BITBASE_ILLEGAL) {
                const BitbaseCode reflected =
                    makeBitbaseCode(tc.pieceType, sk, symmetric(4, codeWeakKing(code)),
                                    symmetric(4, codePieceSquare(code)), codeSide(code));
                if (table.symIndex(reflected) == index) continue;  // its own reflection
                EXPECT_EQ(table.table[table.symIndex(reflected)], v);
                ++diagonalPairs;
            }
        }
    }
    EXPECT_GT(diagonalPairs, 0);
}

// A weak king next to an unguarded piece takes it: a draw.
TEST(Bitbase, HangingPieceIsDraw) {
    for (const TableCase& tc : TABLES) {
        const Bitbase& table = tableOf(tc.pieceType);
        int found = 0;
        for (int index = 0; index < table.tableSize(); ++index) {
            const BitbaseCode code = table.codeOfIndex(index);
            if (codeSide(code) != BITBASE_WEAK_TO_MOVE || table.table[index] == BITBASE_ILLEGAL) continue;
            const int ps = codePieceSquare(code);
            if (kingDistance(codeWeakKing(code), ps) == 1 && kingDistance(codeStrongKing(code), ps) > 1) {
                EXPECT_EQ(table.table[index], 0) << tc.name << " " << fenOf(code, tc.whitePiece);
                ++found;
            }
        }
        EXPECT_GT(found, 0) << tc.name;
    }
}

// The retrograde values agree with a forward look at every position: a win
// in n has a move to a loss in n - 1 and none to a faster one, a loss in n
// has only moves to wins of at most n and one of exactly n, a draw has no
// winning move for the side to move, and a position without moves is mate
// (-126) or stalemate (0).
TEST(Bitbase, ValuesAgreeWithSuccessors) {
    Board& board = scratch();
    for (const TableCase& tc : TABLES) {
        const Bitbase& table = tableOf(tc.pieceType);
        int checked = 0;
        for (int index = 0; index < table.tableSize(); ++index) {
            const int v = table.table[index];
            if (v == BITBASE_ILLEGAL) continue;
            const BitbaseCode code = table.codeOfIndex(index);
            if (isPromotionCode(tc, code)) {
                const int sk = codeStrongKing(code), wk = codeWeakKing(code), ps = codePieceSquare(code);
                const bool taken = kingDistance(wk, ps) == 1 && kingDistance(sk, ps) > 1;
                const int expected = taken ? 0
                                           : std::min(tableOf(QUEEN).value(QUEEN, sk, wk, ps, 1),
                                                      tableOf(ROOK).value(ROOK, sk, wk, ps, 1));
                ASSERT_EQ(v, expected) << fenOf(code, tc.whitePiece);
                continue;
            }
            const std::string fen = fenOf(code, tc.whitePiece);
            ASSERT_EQ(board.setFen(fen), 0) << tc.name << " " << fen;
            MoveList* moves = board.fillMoveList(0);
            const u32 count = moves->count;
            int best = 1000;
            for (u32 i = 0; i < count; ++i) {
                const Move m = moves->slots[i];
                board.makeMove(m);
                const int after = valueOfBoard(board);
                board.unmakeMove(m);
                ASSERT_NE(after, BITBASE_ILLEGAL) << tc.name << " " << fen;
                best = std::min(best, after);
            }
            const bool inCheck = board.state().inCheck;
            moves->count = 0;
            ++checked;

            if (count == 0) {
                ASSERT_EQ(v, inCheck ? BITBASE_MATED : 0) << tc.name << " " << fen;
            } else if (v > 0) {
                // best is the weak side's lowest value among the successors.
                ASSERT_EQ(best, -v - 1) << tc.name << " " << fen;
            } else if (v < 0) {
                // Every successor is a win, the slowest one of exactly -v.
                ASSERT_GT(best, 0) << tc.name << " " << fen;
                ASSERT_EQ(best, -v) << tc.name << " " << fen;
            } else if (codeSide(code) == BITBASE_STRONG_TO_MOVE) {
                ASSERT_GE(best, 0) << tc.name << " " << fen;
            } else {
                ASSERT_EQ(best, 0) << tc.name << " " << fen;
            }
        }
        EXPECT_GT(checked, 0) << tc.name;
    }
}

// Promotion takes the weaker of a queen and a rook: with the kings on f6 and
// h7 a queen on f8 stalemates, a rook there wins.
TEST(Bitbase, PromotionToRookWhenQueenStalemates) {
    const int rook = tableOf(ROOK).value(ROOK, F6, H7, F8, BITBASE_WEAK_TO_MOVE);
    EXPECT_EQ(tableOf(QUEEN).value(QUEEN, F6, H7, F8, BITBASE_WEAK_TO_MOVE), 0);
    EXPECT_LT(rook, 0);
    EXPECT_EQ(tableOf(PAWN).value(PAWN, F6, H7, F8, BITBASE_WEAK_TO_MOVE), rook);
    EXPECT_EQ(tableOf(PAWN).value(PAWN, F6, H7, F7, BITBASE_STRONG_TO_MOVE), -rook - 1);
}

// A table that could not be built reports it and reads as a draw.
TEST(Bitbase, PawnTableNeedsItsPromotionTables) {
    Bitbase kpk(shared().board.get(), nullptr, nullptr);
    EXPECT_FALSE(kpk.isReady());
    EXPECT_EQ(kpk.value(PAWN, E6, E8, E5, BITBASE_STRONG_TO_MOVE), 0);
    EXPECT_TRUE(shared().tables->kpk->isReady());
}

// The threads that build a table take its entries in whatever order they
// get to them; the tables must not depend on it. Built again with the
// process narrowed to 1, 2, 4 and 8 processors, which changes how many
// threads share each table (down to none), every table equals the one
// built with all of them.
TEST(Bitbase, SameTablesOnAnyNumberOfProcessors) {
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
    const EndgameTables& reference = *shared().tables;
    for (const int wanted : {1, 2, 4, 8}) {
        if (wanted > CPU_COUNT(&original)) break;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu)
            if (CPU_ISSET(cpu, &original)) {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof(narrowed), &narrowed), 0);
        Board board;
        EndgameTables tables(&board);
        ASSERT_EQ(sched_setaffinity(0, sizeof(original), &original), 0);
        const Bitbase* const built[3] = {tables.krk, tables.kqk, tables.kpk};
        const Bitbase* const expected[3] = {reference.krk, reference.kqk, reference.kpk};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("table " + std::to_string(i) + " on " + std::to_string(wanted) + " processors");
            ASSERT_TRUE(built[i]->isReady());
            EXPECT_TRUE(std::equal(built[i]->table, built[i]->table + built[i]->tableSize(), expected[i]->table));
            EXPECT_EQ(built[i]->passes, expected[i]->passes);
        }
    }
}

// Positions whose values are common chess knowledge.
TEST(Bitbase, KnownPawnEndings) {
    const Bitbase& kpk = tableOf(PAWN);
    const struct {
        int strongKing, weakKing, pawn, side;
        bool win;
    } cases[] = {
        {E5, E7, E4, BITBASE_STRONG_TO_MOVE, false},  // the defender keeps the opposition
        {E5, E7, E4, BITBASE_WEAK_TO_MOVE, true},     // the defender must give way
        {E6, E8, E5, BITBASE_STRONG_TO_MOVE, true},   // the king on the sixth in front of its pawn
        {E6, E8, E5, BITBASE_WEAK_TO_MOVE, true},
        {A6, A8, A5, BITBASE_STRONG_TO_MOVE, false},  // a rook's pawn with the king in the corner
        {G6, A1, H5, BITBASE_WEAK_TO_MOVE, true},     // the king too far away
        {D6, D8, E6, BITBASE_WEAK_TO_MOVE, true},     // king and pawn side by side on the sixth
    };
    for (const auto& c : cases) {
        const int v = kpk.value(PAWN, c.strongKing, c.weakKing, c.pawn, c.side);
        if (c.win)
            EXPECT_NE(v, 0) << c.strongKing << " " << c.weakKing << " " << c.pawn;
        else
            EXPECT_EQ(v, 0) << c.strongKing << " " << c.weakKing << " " << c.pawn;
    }
}

}  // namespace
