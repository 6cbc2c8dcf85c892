// Making and taking back moves: the incremental keys and fields against
// their values from scratch, repetitions, castling, en passant, promotions,
// null moves and a game longer than the history stack.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "tests/board_helpers.h"
#include "core/names.h"

namespace {

// The repetition counters recounted from the records 0..index.
bool countersMatchRecords(const Board& b) {
    std::vector<u8> counts(16384, 0);
    for (int j = 0; j <= b.states->index; ++j) ++counts[b.states->records[j].key & 0x3fff];
    return std::equal(counts.begin(), counts.end(), b.states->repetitionCount);
}

std::string moveText(Move m) {
    std::string text = SQUARE_NAMES[moveFrom(m)] + SQUARE_NAMES[moveTo(m)];
    if (isPromotionMove(m)) text += "nbrq"[movePromotionIndex(m)];
    return text;
}


void play(Board& board, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        const Move m = findMove(board, text);
        ASSERT_NE(m, 0u) << text << " in " << board.toFen();
        board.makeMove(m);
    }
}

class MakeMove : public ::testing::Test {
protected:
    std::unique_ptr<Board> board = std::make_unique<Board>();
};

// Walks the whole tree of legal moves to the given depth: after every move
// the incremental state must equal the state from scratch, and after every
// take-back everything must be exactly as before. Returns the leaf count.
u64 walk(Board& board, int depth, int ply) {
    if (depth == 0) return 1;
    MoveList* list = board.fillMoveList(ply);
    u64 leaves = 0;
    const BoardSnapshot before = snapshot(board);
    for (u32 i = 0; i < list->count; ++i) {
        const Move m = list->slots[i];
        board.makeMove(m);
        EXPECT_TRUE(board.isConsistent()) << moveText(m) << " in " << board.toFen();
        EXPECT_EQ(board.state().move, m);
        EXPECT_EQ(board.states->index, before.index + 1);
        EXPECT_EQ(board.gamePly, before.gamePly + 1);
        leaves += walk(board, depth - 1, ply + 1);
        board.unmakeMove(m);
        if (!(snapshot(board) == before)) {
            ADD_FAILURE() << "unmake of " << moveText(m) << " left " << board.toFen();
            break;
        }
    }
    list->count = 0;
    return leaves;
}

TEST_F(MakeMove, TreeWalksRestoreEverything) {
    // The standard perft positions with their published leaf counts.
    struct Case {
        std::string fen;
        int depth;
        u64 leaves;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(board->setFen(c.fen), 0) << c.fen;
        std::vector<u8> counters(board->states->repetitionCount, board->states->repetitionCount + 16384);
        EXPECT_EQ(walk(*board, c.depth, 0), c.leaves) << c.fen;
        EXPECT_EQ(board->toFen(), c.fen);
        EXPECT_TRUE(std::equal(counters.begin(), counters.end(), board->states->repetitionCount)) << c.fen;
    }
}

// Two knight tours back to the start position; the second one repeats the
// record of e7e5, the oldest record within the window.
TEST_F(MakeMove, Repetitions) {
    play(*board, {"g1f3", "g8f6", "f3g1"});
    EXPECT_EQ(board->state().repetition, 0);
    play(*board, {"f6g8"});
    EXPECT_EQ(board->state().repetition, 1);
    EXPECT_EQ(board->states->records[0].key, board->state().key);

    board->setStartPosition();
    play(*board, {"e2e4", "e7e5", "g1f3", "b8c6", "f3g1"});
    EXPECT_EQ(board->state().repetition, 0);
    play(*board, {"c6b8"});
    EXPECT_EQ(board->state().repetition, 1);
    EXPECT_EQ(board->states->index, 6);
    EXPECT_EQ(board->state().halfmoveClock, 4);
    EXPECT_EQ(board->states->records[2].key, board->state().key);
    EXPECT_TRUE(countersMatchRecords(*board));
}

// The scan looks back no further than the last pawn move or capture: an
// equal key planted before the pawn move of record 2 is not found.
TEST_F(MakeMove, RepetitionWindowEndsAtPawnMove) {
    play(*board, {"e2e4", "e7e5", "g1f3", "g8f6", "f3g1"});
    const Move last = findMove(*board, "f6g8");
    board->makeMove(last);
    const u64 repeated = board->state().key;
    ASSERT_EQ(board->state().repetition, 1);
    board->unmakeMove(last);

    StateRecord* records = board->states->records;
    const u64 saved0 = records[0].key, saved2 = records[2].key;
    records[0].key = repeated;
    records[2].key = ~repeated;
    board->makeMove(last);
    EXPECT_EQ(board->state().repetition, 0);
    board->unmakeMove(last);
    records[0].key = saved0;
    records[2].key = saved2;
}

TEST_F(MakeMove, EnPassantSquare) {
    play(*board, {"e2e4"});
    EXPECT_EQ(board->state().epSquare, NO_SQUARE);

    ASSERT_EQ(board->setFen("rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 3"), 0);
    play(*board, {"e2e4"});
    EXPECT_EQ(board->state().epSquare, E3);
    EXPECT_EQ(board->state().key, board->computeHashKey());
    play(*board, {"b8c6"});
    EXPECT_EQ(board->state().epSquare, NO_SQUARE);
    EXPECT_EQ(board->state().key, board->computeHashKey());
}

// The captured pawn stands beside the target square, not on it.
TEST_F(MakeMove, EnPassantCapture) {
    const std::string fen = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";
    ASSERT_EQ(board->setFen(fen), 0);
    const BoardSnapshot before = snapshot(*board);
    const Move m = findMove(*board, "e5f6");
    ASSERT_NE(m, 0u);
    EXPECT_TRUE(moveIsEnPassant(m));
    board->makeMove(m);
    EXPECT_EQ(board->squares[F5], EMPTY);
    EXPECT_EQ(board->squares[F6], W_PAWN);
    EXPECT_EQ(board->squares[E5], EMPTY);
    EXPECT_EQ(board->pieceCount[B_PAWN], 7);
    EXPECT_EQ(board->state().halfmoveClock, 0);
    EXPECT_TRUE(board->isConsistent());
    board->unmakeMove(m);
    EXPECT_EQ(board->squares[F5], B_PAWN);
    EXPECT_EQ(board->squares[F6], EMPTY);
    EXPECT_TRUE(snapshot(*board) == before);
    EXPECT_EQ(board->toFen(), fen);
}

TEST_F(MakeMove, CastlingRights) {
    const std::string fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    struct Case {
        std::string move;
        int rights;
        std::string after;
    };
    const Case cases[] = {
        {"e1g1", CASTLE_BK | CASTLE_BQ, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
        {"e1c1", CASTLE_BK | CASTLE_BQ, "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1"},
        {"e1f1", CASTLE_BK | CASTLE_BQ, "r3k2r/8/8/8/8/8/8/R4K1R b kq - 1 1"},
        {"h1h2", CASTLE_WQ | CASTLE_BK | CASTLE_BQ, "r3k2r/8/8/8/8/8/7R/R3K3 b Qkq - 1 1"},
        {"a1a8", CASTLE_WK | CASTLE_BK, "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1"},
        {"h1h8", CASTLE_WQ | CASTLE_BQ, "r3k2R/8/8/8/8/8/8/R3K3 b Qq - 0 1"},
        {"e1d2", CASTLE_BK | CASTLE_BQ, "r3k2r/8/8/8/8/8/3K4/R6R b kq - 1 1"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(board->setFen(fen), 0);
        const BoardSnapshot before = snapshot(*board);
        const Move m = findMove(*board, c.move);
        ASSERT_NE(m, 0u) << c.move;
        board->makeMove(m);
        EXPECT_EQ(board->state().castling, c.rights) << c.move;
        EXPECT_EQ(board->toFen(), c.after) << c.move;
        EXPECT_TRUE(board->isConsistent()) << c.move;
        board->unmakeMove(m);
        EXPECT_TRUE(snapshot(*board) == before) << c.move;
    }
    // Black castles too, and unmaking puts the rook back in its corner.
    ASSERT_EQ(board->setFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1"), 0);
    play(*board, {"e8c8"});
    EXPECT_EQ(board->toFen(), "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 2");
    board->unmakeMove(board->state().move);
    EXPECT_EQ(board->toFen(), "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
}

// A pawn takes on the last rank and promotes: both changes reach the counts
// and the material key, and the new material classifies the position.
TEST_F(MakeMove, PromotionWithCapture) {
    const std::string fen = "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1";
    ASSERT_EQ(board->setFen(fen), 0);
    const BoardSnapshot before = snapshot(*board);
    for (const char* text : {"e7d8q", "e7d8n", "e7e8r", "e7e8b"}) {
        const Move m = findMove(*board, text);
        ASSERT_NE(m, 0u) << text;
        board->makeMove(m);
        EXPECT_EQ(board->pieceCount[W_PAWN], 0) << text;
        EXPECT_EQ(board->majorCount[WHITE], 1) << text;
        EXPECT_TRUE(board->isConsistent()) << text;
        board->unmakeMove(m);
        EXPECT_TRUE(snapshot(*board) == before) << text;
    }
    play(*board, {"e7d8q"});
    EXPECT_EQ(board->pieceCount[W_QUEEN], 1);
    EXPECT_EQ(board->pieceCount[B_ROOK], 0);
    EXPECT_EQ(board->majorCount[BLACK], 0);
    EXPECT_EQ(board->menCount, 3);
    EXPECT_EQ(board->state().materialKey, materialKeyFromName(board->zobrist, "KQK"));
    EXPECT_EQ(board->state().endgameId, KQK);
    EXPECT_EQ(board->state().inCheck, 1);
}

TEST_F(MakeMove, CheckFlag) {
    struct Case {
        std::string fen, move;
        int inCheck;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 1},          // rook
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", 0},
        {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", "d1a4", 1},          // bishop
        {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", "c3d5", 0},
        {"4k3/8/8/3N4/8/8/8/4K3 w - - 0 1", "d5f6", 1},         // knight
        {"4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7", 1},         // pawn
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", -1},      // pinned: no such move
        {"4k3/8/8/8/8/8/3R4/4K2R w K - 0 1", "e1g1", 0},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},          // the castled rook checks
        {"4k3/8/8/8/8/8/4B3/4R1K1 w - - 0 1", "e2d3", 1},       // discovered check
    };
    for (const Case& c : cases) {
        ASSERT_EQ(board->setFen(c.fen), 0) << c.fen;
        const Move m = findMove(*board, c.move);
        if (c.inCheck < 0) {
            EXPECT_EQ(m, 0u) << c.fen;
            continue;
        }
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        board->makeMove(m);
        EXPECT_EQ(board->state().inCheck, c.inCheck) << c.fen << " " << c.move;
        EXPECT_TRUE(board->isConsistent()) << c.fen;
    }
}

TEST_F(MakeMove, NullMove) {
    ASSERT_EQ(board->setFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 3 5"), 0);
    const BoardSnapshot before = snapshot(*board);
    board->makeNullMove();
    EXPECT_EQ(board->sideToMove, WHITE);
    EXPECT_EQ(board->state().move, 0u);
    EXPECT_EQ(board->state().epSquare, NO_SQUARE);
    EXPECT_EQ(board->state().halfmoveClock, 4);
    EXPECT_EQ(board->state().inCheck, 0);
    EXPECT_EQ(board->gamePly, before.gamePly + 1);
    EXPECT_TRUE(board->isConsistent());
    board->makeNullMove();
    board->makeNullMove();
    board->makeNullMove();
    // Four passes give the position without the en-passant square: not the
    // set-up key, so no repetition.
    EXPECT_EQ(board->state().repetition, 0);
    board->makeNullMove();
    board->makeNullMove();
    EXPECT_EQ(board->state().repetition, 1);
    for (int i = 0; i < 6; ++i) board->unmakeNullMove();
    EXPECT_TRUE(snapshot(*board) == before);
    EXPECT_TRUE(countersMatchRecords(*board));
}

// A game far longer than the 1,024 records: the stack never grows past its
// last record, the counters keep counting exactly the records on the stack,
// repetitions are still found, and recent moves can still be taken back.
TEST_F(MakeMove, HistoryStaysInsideTheStack) {
    const std::string tour[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<Move> moves;
    std::vector<u64> keys = {board->state().key};
    for (int ply = 0; ply < 3000; ++ply) {
        const Move m = findMove(*board, tour[ply % 4]);
        ASSERT_NE(m, 0u);
        board->makeMove(m);
        moves.push_back(m);
        keys.push_back(board->state().key);
        ASSERT_LT(board->states->index, STATE_STACK_SIZE);
        ASSERT_EQ(board->state().repetition, ply >= 3 ? 1 : 0) << ply;
        if (ply % 97 == 0) {
            ASSERT_TRUE(countersMatchRecords(*board)) << ply;
        }
    }
    EXPECT_EQ(board->gamePly, 3000);
    EXPECT_EQ(board->state().halfmoveClock, 3000);
    EXPECT_TRUE(board->isConsistent());
    EXPECT_TRUE(countersMatchRecords(*board));
    for (int i = 0; i < 500; ++i) {
        board->unmakeMove(moves.back());
        moves.pop_back();
        keys.pop_back();
        ASSERT_EQ(board->state().key, keys.back());
    }
    EXPECT_EQ(board->gamePly, 2500);
    EXPECT_TRUE(board->isConsistent());
    EXPECT_TRUE(countersMatchRecords(*board));

    // Null moves share the push and its bound.
    for (int i = 0; i < 2000; ++i) {
        board->makeNullMove();
        ASSERT_LT(board->states->index, STATE_STACK_SIZE);
    }
    EXPECT_TRUE(board->isConsistent());
    EXPECT_TRUE(countersMatchRecords(*board));
}

}  // namespace
