// FEN reading and writing: round trips, the values the reader derives, and
// the refusal of every text that does not describe a usable board.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/names.h"
#include "tests/board_helpers.h"

namespace {

const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

void play(Board& board, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        const Move m = findMove(board, text);
        ASSERT_NE(m, 0u) << text << " in " << board.toFen();
        board.makeMove(m);
    }
}

class Fen : public ::testing::Test {
protected:
    std::unique_ptr<Board> board = std::make_unique<Board>();
};

TEST_F(Fen, StartPosition) {
    board->setStartPosition();
    EXPECT_EQ(board->toFen(), START_FEN);
    EXPECT_EQ(board->sideToMove, WHITE);
    EXPECT_EQ(board->gamePly, 0);
    EXPECT_EQ(board->menCount, 32);
    EXPECT_EQ(board->majorCount[WHITE], 7);
    EXPECT_EQ(board->majorCount[BLACK], 7);
    EXPECT_EQ(board->kingSquare[WHITE], E1);
    EXPECT_EQ(board->kingSquare[BLACK], E8);
    EXPECT_EQ(board->state().castling, ALL_CASTLING);
    EXPECT_EQ(board->state().epSquare, NO_SQUARE);
    EXPECT_EQ(board->states->repetitionCount[board->state().key & 0x3fff], 1);
    EXPECT_TRUE(board->isConsistent());
}

TEST_F(Fen, RoundTrips) {
    std::vector<std::string> fens = PERFT_FENS;
    fens.insert(fens.end(), {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "4k3/8/8/8/8/8/8/4K3 b - - 0 1",
        "8/8/8/8/8/8/8/K6k w - - 37 60",
        "r3k3/8/8/8/8/8/8/4K2R b Kq - 12 41",
        "8/P6k/8/8/8/8/6Kp/8 b - - 0 77",
    });
    for (const std::string& fen : fens) {
        ASSERT_EQ(board->setFen(fen), 0) << fen;
        EXPECT_EQ(board->toFen(), fen);
        EXPECT_TRUE(board->isConsistent()) << fen;
        EXPECT_EQ(board->states->index, 0);
    }
}

// The values the reader derives from the fields of a text.
TEST_F(Fen, DerivedFields) {
    struct Case {
        std::string fen;
        int side, castling, epSquare, halfmoveClock, gamePly;
        std::string written;
    };
    const Case cases[] = {
        // No Black pawn can take on e3, but the square is kept.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", BLACK, ALL_CASTLING, E3, 0, 1,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        // Four fields: the game ply stays 0 with Black to move.
        {"4k3/8/8/8/8/8/8/4K3 b - -", BLACK, 0, NO_SQUARE, 0, 0, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w", WHITE, 0, NO_SQUARE, 0, 0, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        // Five fields: the clock is bounded by the game ply, which is 0.
        {"4k3/8/8/8/8/8/8/4K3 w - - 17", WHITE, 0, NO_SQUARE, 0, 0, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1", WHITE, ALL_CASTLING, NO_SQUARE, 0, 0,
         "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kx - 0 1", WHITE, CASTLE_WK, NO_SQUARE, 0, 0,
         "r3k2r/8/8/8/8/8/8/R3K2R w K - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 50 10", WHITE, 0, NO_SQUARE, 18, 18, "4k3/8/8/8/8/8/8/4K3 w - - 18 10"},
        {"4k3/8/8/8/8/8/8/4K3 w - - -3 10", WHITE, 0, NO_SQUARE, 0, 18, "4k3/8/8/8/8/8/8/4K3 w - - 0 10"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3x 0 1", BLACK, ALL_CASTLING, E3, 0, 1,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        // Unreadable counters count as 0; the full-move number is at least 1.
        {"4k3/8/8/8/8/8/8/4K3 b - - x y", BLACK, 0, NO_SQUARE, 0, 1, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 -7", WHITE, 0, NO_SQUARE, 0, 0, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        // The full-move number is clamped to 180.
        {"4k3/8/8/8/8/8/8/4K3 b - - 99 100000", BLACK, 0, NO_SQUARE, 99, 359,
         "4k3/8/8/8/8/8/8/4K3 b - - 99 180"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 2147483647", WHITE, 0, NO_SQUARE, 0, 358,
         "4k3/8/8/8/8/8/8/4K3 w - - 0 180"},
        // An EPD line: operations after the fourth field read as counters 0.
        {"4k3/8/8/8/8/8/8/4K3 b - - bm Kd7; id \"x\";", BLACK, 0, NO_SQUARE, 0, 1,
         "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(board->setFen(c.fen), 0) << c.fen;
        EXPECT_EQ(board->sideToMove, c.side) << c.fen;
        EXPECT_EQ(board->state().castling, c.castling) << c.fen;
        EXPECT_EQ(board->state().epSquare, c.epSquare) << c.fen;
        EXPECT_EQ(board->state().halfmoveClock, c.halfmoveClock) << c.fen;
        EXPECT_EQ(board->gamePly, c.gamePly) << c.fen;
        EXPECT_EQ(board->toFen(), c.written) << c.fen;
        EXPECT_TRUE(board->isConsistent()) << c.fen;
    }
}

// A right stays only with its king and rook at home; an en-passant square
// only where the board shows the double step that made it.
TEST_F(Fen, ImplausibleRightsAndSquaresAreDropped) {
    struct Case {
        std::string fen;
        int castling, epSquare;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", ALL_CASTLING, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", CASTLE_BK | CASTLE_BQ, NO_SQUARE},
        {"r3k2r/8/8/8/8/8/8/1R2K2R w KQkq - 0 1", CASTLE_WK | CASTLE_BK | CASTLE_BQ, NO_SQUARE},
        {"r3k1r1/8/8/8/8/8/8/R3K2R w KQkq - 0 1", CASTLE_WK | CASTLE_WQ | CASTLE_BQ, NO_SQUARE},
        {"r2k3r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", CASTLE_WK | CASTLE_WQ, NO_SQUARE},
        {"n3k2r/8/8/8/8/8/8/R3K2B w KQkq - 0 1", CASTLE_WQ | CASTLE_BK, NO_SQUARE},
        // White to move: the square must be on rank 6 with a Black pawn below it.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", 0, D6},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - e6 0 2", 0, NO_SQUARE},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 2", 0, NO_SQUARE},
        {"4k3/3n4/8/3pP3/8/8/8/4K3 w - d6 0 2", 0, NO_SQUARE},
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 2", 0, NO_SQUARE},
        // Black to move: rank 3 with a White pawn above it.
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 2", 0, D3},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d6 0 2", 0, NO_SQUARE},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - e3 0 2", 0, NO_SQUARE},
        {"4k3/8/8/8/3Pp3/3N4/8/4K3 b - d3 0 2", 0, NO_SQUARE},
        {"4k3/8/8/8/3Pp3/8/3N4/4K3 b - d3 0 2", 0, NO_SQUARE},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(board->setFen(c.fen), 0) << c.fen;
        EXPECT_EQ(board->state().castling, c.castling) << c.fen;
        EXPECT_EQ(board->state().epSquare, c.epSquare) << c.fen;
        EXPECT_TRUE(board->isConsistent()) << c.fen;
    }
}

// Texts that do not describe a usable board are refused before anything
// changes: the position, its record and its history stay as they were.
TEST_F(Fen, MalformedTextsAreRefused) {
    const std::string malformed[] = {
        "",
        " ",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",              // one field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1",  // side upper case
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wb KQkq - 0 1",
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // nine squares in a rank
        "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // six '/'
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",    // last rank of seven
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",  // last rank of nine
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", // nine ranks
        "rnbqkbnr/ppppppp2/7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // 9 + 7 squares
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRx w KQkq - 0 1",  // a character after h1
        "rnbqkbnr/pppxpppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w KQkq - 0 1",   // two White kings
        "rnbqqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // no Black king
        "4k3/8/8/8/8/8/8/8 w - - 0 1",                                // no White king
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                             // pawn on rank 8
        "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",                             // pawn on rank 1
        "4k3/8/8/8/8/8/8/3pK3 b - - 0 1",
        "4k3/8/8/8/P7/PPPPPPPP/8/4K3 w - - 0 1",                      // nine White pawns
        "4k3/pppppppp/p7/8/8/8/8/4K3 b - - 0 1",                      // nine Black pawns
        "4k3/8/8/8/NNNNNNNN/NNNNNNNN/8/4K3 w - - 0 1",                // seventeen White men
        "4k3/nnnnnnnn/nnnnnnnn/8/8/8/8/4K3 w - - 0 1",                // seventeen Black men
    };
    // These pass the screen; the en-passant field is refused by the reader.
    const std::string badEnPassant[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq x3 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1",
    };
    // A history with an en-passant capture and a lost castling right, ending
    // in a double step that leaves an en-passant square.
    ASSERT_EQ(board->setFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 5 20"), 0);
    play(*board, {"a2a4", "b4a3", "e1f1", "c7c5"});
    ASSERT_EQ(board->state().epSquare, C6);
    const BoardSnapshot before = snapshot(*board);
    const std::string fenBefore = board->toFen();
    for (const std::string& fen : malformed) {
        EXPECT_EQ(checkFen(fen), -1) << fen;
        EXPECT_EQ(board->setFen(fen), -1) << fen;
        EXPECT_TRUE(snapshot(*board) == before) << fen << " left " << board->toFen();
    }
    for (const std::string& fen : badEnPassant) {
        EXPECT_EQ(checkFen(fen), 0) << fen;
        EXPECT_EQ(board->setFen(fen), -1) << fen;
        EXPECT_TRUE(snapshot(*board) == before) << fen << " left " << board->toFen();
    }
    EXPECT_EQ(board->toFen(), fenBefore);
    EXPECT_TRUE(board->isConsistent());
    // Runs of digits are fine as long as each rank has eight squares.
    EXPECT_EQ(checkFen("rnbqkbnr/pppppppp/44/8/2312/8/PPPPPPPP/RNBQKBNR w"), 0);
}

// A text that passes the screen but describes an illegal position is judged
// before the board changes: the position and its whole history stay as they
// were, and acceptsFen gives the same verdict without setting anything.
TEST_F(Fen, IllegalPositionLeavesTheBoardAndItsHistory) {
    const std::string illegal[] = {
        "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",  // the side not to move is in check
        "8/8/8/8/8/8/3kK3/8 w - - 0 1",    // kings side by side
        "4k3/3P4/8/8/8/8/8/4K3 w - - 0 1",
    };
    const std::string previous[] = {
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b Kq - 7 31",
    };
    for (const std::string& prev : previous)
        for (const std::string& fen : illegal) {
            ASSERT_EQ(board->setFen(prev), 0) << prev;
            const BoardSnapshot before = snapshot(*board);
            EXPECT_EQ(checkFen(fen), 0) << fen;
            EXPECT_FALSE(board->acceptsFen(fen)) << fen;
            EXPECT_EQ(board->setFen(fen), -1) << fen;
            EXPECT_TRUE(snapshot(*board) == before) << fen << " left " << board->toFen();
            EXPECT_EQ(board->toFen(), prev);
            EXPECT_TRUE(board->acceptsFen(prev));
        }

    // After moves the history below the current position survives too, with
    // its repetition counters.
    ASSERT_EQ(board->setFen(previous[0]), 0);
    play(*board, {"d4e3", "d2e3", "e7e5"});
    const BoardSnapshot before = snapshot(*board);
    std::vector<StateRecord> records(board->states->records, board->states->records + board->states->index + 1);
    std::vector<u8> counters(std::begin(board->states->repetitionCount), std::end(board->states->repetitionCount));
    for (const std::string& fen : illegal) EXPECT_EQ(board->setFen(fen), -1) << fen;
    EXPECT_TRUE(snapshot(*board) == before);
    ASSERT_EQ(board->states->index, 3);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(board->states->records[i].key, records[size_t(i)].key) << i;
        EXPECT_EQ(board->states->records[i].castling, records[size_t(i)].castling) << i;
        EXPECT_EQ(board->states->records[i].move, records[size_t(i)].move) << i;
    }
    EXPECT_TRUE(std::equal(counters.begin(), counters.end(), std::begin(board->states->repetitionCount)));
    EXPECT_TRUE(board->isConsistent());
}

// A freshly reset stack holds zeros: no rights and square 0, which is
// written as "no en-passant square". A refused text leaves even that record
// alone; the next accepted one sets every field.
TEST_F(Fen, AfterResetStateStack) {
    ASSERT_EQ(board->setFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 4 12"), 0);
    board->resetStateStack();
    EXPECT_EQ(board->toFen(), "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 12");
    const BoardSnapshot before = snapshot(*board);
    EXPECT_EQ(board->setFen("4k2R/8/8/8/8/8/8/4K3 w - - 0 1"), -1);
    EXPECT_TRUE(snapshot(*board) == before);
    ASSERT_EQ(board->setFen(START_FEN), 0);
    EXPECT_EQ(board->toFen(), START_FEN);
    EXPECT_TRUE(board->isConsistent());
}

}  // namespace
