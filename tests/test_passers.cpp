// The passed-pawn test: the generator's recurrence from seed 6, the random
// pawn endings it builds, the evaluation's verdict, and the search of one
// test position under its own time control.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>

#include "core/bitboard.h"
#include "core/board.h"
#include "core/random.h"
#include "engine/engine.h"
#include "eval/evaluator.h"
#include "tests/engine_fixture.h"
#include "tools/passers.h"

namespace {

// state = state * 214013 + 2531011 (mod 2^32), value (state >> 16) mod 32768.
TEST(RandomGenerator, RecurrenceFromSeedSix) {
    RandomGenerator random;
    random.seed(6);
    const int expected[] = {58, 6673, 30119, 15745};
    for (int value : expected) EXPECT_EQ(random.next(), value);

    // Reseeding starts the same sequence again; every value is in range.
    random.seed(6);
    EXPECT_EQ(random.next(), 58);
    for (int i = 0; i < 100000; ++i) {
        const int v = random.next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, RandomGenerator::MAX_VALUE);
    }
}

std::string pairFen(Board& board, RandomGenerator& random) {
    PieceListSetup setup;
    drawPasserPosition(random, board, setup);
    board.setupFromPieceLists(setup);
    return board.toFen();
}

TEST(PasserPositions, FirstPairsFromSeedSix) {
    Board board;
    RandomGenerator random;
    random.seed(6);
    EXPECT_EQ(pairFen(board, random), "2K5/4pP2/p1p5/8/p5PP/1k6/1P6/8 w - - 0 1");

    // The same seed gives the same positions.
    const std::string second = pairFen(board, random);
    random.seed(6);
    pairFen(board, random);
    EXPECT_EQ(pairFen(board, random), second);
}

// No pawn gives check, the kings never stand side by side, every man has a
// square of its own, pawns stand on ranks 2 to 7, and the position is legal
// with either side to move.
TEST(PasserPositions, EveryPositionIsALegalPawnEnding) {
    Board board;
    RandomGenerator random;
    random.seed(6);
    std::set<std::string> distinct;
    for (int k = 0; k < 3000; ++k) {
        PieceListSetup setup;
        drawPasserPosition(random, board, setup);
        std::set<int> squares;
        for (int i = 0; i < 5; ++i) {
            squares.insert(setup.whiteSquares[i]);
            squares.insert(setup.blackSquares[i]);
        }
        ASSERT_EQ(squares.size(), 10u) << k;
        ASSERT_EQ(setup.whiteSquares[5], NO_SQUARE);
        ASSERT_EQ(setup.blackSquares[5], NO_SQUARE);
        for (int side = WHITE; side <= BLACK; ++side) {
            setup.side = side;
            board.setupFromPieceLists(setup);
            const std::string fen = board.toFen();
            distinct.insert(fen);
            ASSERT_EQ(board.pieceCount[W_PAWN], 4) << fen;
            ASSERT_EQ(board.pieceCount[B_PAWN], 4) << fen;
            ASSERT_EQ(board.pieceBB[W_PAWN] & (RANK_BB[1] | RANK_BB[8]), 0u) << fen;
            ASSERT_EQ(board.pieceBB[B_PAWN] & (RANK_BB[1] | RANK_BB[8]), 0u) << fen;
            const int wk = board.kingSquare[WHITE], bk = board.kingSquare[BLACK];
            ASSERT_FALSE(std::abs(wk % 8 - bk % 8) <= 1 && std::abs(wk / 8 - bk / 8) <= 1) << fen;
            ASSERT_FALSE(board.isInCheck()) << fen;
            ASSERT_TRUE(board.isLegalPosition()) << fen;
        }
    }
    EXPECT_GT(distinct.size(), 5900u);
}

class PasserSearch : public EngineSuite {
protected:
    void SetUp() override {
        engine->tt.clear();
        engine->board->resetStateStack();
    }
    static int verdict(const std::string& fen) {
        EXPECT_EQ(engine->board->setFen(fen), 0) << fen;
        return passerTestScore(*engine->evaluator);
    }
};

// A passer on its sixth rank that the enemy king cannot catch is named for
// its side; a pawn the king stands in front of is not.
TEST_F(PasserSearch, VerdictNamesTheSideWithTheRunawayPawn) {
    EXPECT_LT(verdict("k7/8/8/8/8/7P/8/K7 w - - 0 1"), 0);
    EXPECT_GT(verdict("k7/8/p7/8/8/8/8/7K b - - 0 1"), 0);
    EXPECT_EQ(verdict("k7/8/8/8/8/8/P7/K7 w - - 0 1"), 0);
}

// The search has a time control it reads: a short move time ends it, the
// engine keeps no pointer to the control and is idle afterwards; a
// stalemate scores 0.
TEST_F(PasserSearch, SearchEndsByItsMoveTimeAndScoresStalemate) {
    engine->outputMask = 0;
    // The first test position: without a time control its depth-99 search
    // would not end.
    ASSERT_EQ(engine->board->setFen("2K5/4pP2/p1p5/8/p5PP/1k6/1P6/8 w - - 0 1"), 0);
    const auto start = std::chrono::steady_clock::now();
    const int score = searchPasserPosition(*engine, 100);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(ms.count(), 5000);
    EXPECT_GT(score, 500);
    EXPECT_EQ(engine->timeControl, nullptr);
    EXPECT_EQ(engine->stop, 1);

    // Black to move and boxed in by its own pawns: no legal move.
    ASSERT_EQ(engine->board->setFen("7k/7P/6PK/8/8/8/8/8 b - - 0 1"), 0);
    EXPECT_EQ(searchPasserPosition(*engine, 100), 0);
    EXPECT_EQ(engine->timeControl, nullptr);
    engine->outputMask = OUTPUT_SEARCH_DEPTH_INFO | OUTPUT_TOTAL_TIME_AND_NODES;
}

}  // namespace
