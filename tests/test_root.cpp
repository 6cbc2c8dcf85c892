// The root of the search: the root move list and its order, the root move
// ordering, the root search with its table shortcut and MultiPV window, and
// iterative deepening's limits (book entries, a lone move, no move at all).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine_fixture.h"
#include "core/board.h"
#include "core/notation.h"
#include "engine/engine.h"
#include "eval/evaluator.h"
#include "search/root.h"
#include "search/time_control.h"
#include "search/tt.h"

namespace {

// A list of root moves with the given scores, moves 1, 2, 3 ... in order.
RootMoveList listWithScores(const std::vector<int>& scores) {
    RootMoveList list;
    list.count = u32(scores.size());
    for (u32 i = 0; i < list.count; ++i) {
        list.entries[i].move = i + 1;
        list.entries[i].score = scores[i];
        list.entries[i].prevScore = NO_SCORE;
        list.entries[i].pv[0] = 0;
    }
    return list;
}

std::vector<u32> movesOf(const RootMoveList& list) {
    std::vector<u32> moves;
    for (u32 i = 0; i < list.count; ++i) moves.push_back(list.entries[i].move);
    return moves;
}

TEST(RootMoveList, FillKeepsListOrderWithoutScores) {
    MoveList* moves = new MoveList;
    moves->add(0x81000123);
    moves->add(0x00000456);
    RootMoveList list;
    list.fill(moves);  // deletes the list
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.entries[0].move, 0x81000123u);
    EXPECT_EQ(list.entries[1].move, 0x456u);
    for (u32 i = 0; i < list.count; ++i) {
        EXPECT_EQ(list.entries[i].score, NO_SCORE);
        EXPECT_EQ(list.entries[i].pv[0], 0u);
    }
}

// Equal scores keep their order and moves without a score sink to the end
// in their order, so a depth cut short keeps the searched moves in front.
TEST(RootMoveList, SortByScoreIsStableAndSinksMissingScores) {
    struct Case {
        std::vector<int> scores;
        std::vector<u32> order;
    };
    const std::vector<Case> cases = {
        {{10, 30, 20}, {2, 3, 1}},
        {{NO_SCORE, 5, NO_SCORE, 5, 7}, {5, 2, 4, 1, 3}},
        {{0, 0, 0}, {1, 2, 3}},
        {{NO_SCORE, NO_SCORE, -40}, {3, 1, 2}},
        {{-MATE_SCORE, 32000, 32000}, {2, 3, 1}},
    };
    for (const Case& c : cases) {
        RootMoveList list = listWithScores(c.scores);
        list.sortByScore();
        EXPECT_EQ(movesOf(list), c.order);
    }
}

TEST(RootMoveList, MoveToFrontShiftsTheEntriesBefore) {
    RootMoveList list = listWithScores({1, 2, 3, 4});
    // The ordering bits of the word asked for do not matter.
    list.moveToFront(0x1f800000u | 3);
    EXPECT_EQ(movesOf(list), (std::vector<u32>{3, 1, 2, 4}));
    list.moveToFront(99);  // not in the list
    EXPECT_EQ(movesOf(list), (std::vector<u32>{3, 1, 2, 4}));
    list.moveToFront(3);  // already first
    EXPECT_EQ(movesOf(list), (std::vector<u32>{3, 1, 2, 4}));
}

TEST(RootMoveList, ScoresAndLinesByMultiPvLine) {
    RootMoveList list = listWithScores({50, 40, 30});
    list.resetScores();
    EXPECT_EQ(list.entries[0].prevScore, 50);
    EXPECT_EQ(list.entries[0].score, NO_SCORE);
    list.setScore(1, 45);
    list.setScore(7, 1);   // outside the list: ignored
    list.setScore(-1, 1);

    EXPECT_FALSE(list.hasScore(1));
    EXPECT_EQ(list.scoreOrPrevious(1), 50);
    EXPECT_TRUE(list.hasScore(2));
    EXPECT_EQ(list.scoreOrPrevious(2), 45);
    // A line beyond the list reads its last entry.
    EXPECT_EQ(list.scoreOrPrevious(9), 30);

    Board board;
    const Move e2e4 = board.parseMoveText("e2e4");
    const Move e7e5 = board.parseMoveText("e7e5");
    const Move g1f3 = board.parseMoveText("g1f3");
    list.entries[2].move = e2e4;
    const u32 child[] = {e7e5, g1f3, 0};
    list.setPv(e2e4, child);
    EXPECT_EQ(pvLineText(&list, 3), "e2e4 e7e5 g1f3");
    EXPECT_EQ(pvLineText(&list, 64), "e2e4 e7e5 g1f3");
    EXPECT_EQ(pvLineText(&list, 1), "");
}

// A line longer than the entry's buffer is cut and still terminated.
TEST(RootMoveList, SetPvCutsAnOverlongLine) {
    RootMoveList list = listWithScores({0});
    std::vector<u32> child(300, 7);
    child.push_back(0);
    list.setPv(1, child.data());
    EXPECT_EQ(list.entries[0].pv[0], 1u);
    EXPECT_EQ(list.entries[0].pv[RootMove::PV_LENGTH - 1], 0u);
    EXPECT_EQ(list.entries[0].pv[RootMove::PV_LENGTH - 2], 7u);
}

// The searches run on one engine object of this process, silenced.
class RootSearch : public EngineSuite {
protected:
    static void SetUpTestSuite() {
        EngineSuite::SetUpTestSuite();
        engine->quiet = 1;
    }
    void SetUp() override {
        engine->tt.clear();
        engine->multiPv = 1;
        engine->stop = 1;
        setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    }
    void TearDown() override {
        engine->timeControl = nullptr;
        control.reset();
    }

    static void setPosition(const std::string& fen) {
        engine->board->resetStateStack();
        ASSERT_EQ(engine->board->setFen(fen), 0) << fen;
    }

    // An untimed search to the given depth, set up as the go handler does.
    void limitDepth(int depth) {
        control = std::make_unique<TimeControl>(0, 0, engine->board->sideToMove, 0, 0, 0, -1, depth, false, false);
        engine->timeControl = control.get();
        engine->pollInterval = engine->pollCountdown = control->pollInterval();
        engine->stats.reset();
    }

    static Move move(const std::string& text) { return engine->board->parseMoveText(text); }

    std::unique_ptr<TimeControl> control;
};


// A move that loses material by exchange gets key 0; every other move is
// keyed by the square root of the evaluation after it, from the mover's view.
TEST_F(RootSearch, OrderRootMovesPutsLosingExchangesLast) {
    // White's queen can take a pawn on d5 defended by the e6 pawn.
    setPosition("4k3/8/4p3/3p4/8/8/3Q4/4K3 w - - 0 1");
    Board& board = *engine->board;
    std::unique_ptr<MoveList> list(board.fillMoveList(-1));
    const u32 count = list->count;
    engine->orderRootMoves(list.get());
    ASSERT_EQ(list->count, count);

    for (u32 i = 0; i + 1 < list->count; ++i) EXPECT_GT(list->slots[i], list->slots[i + 1]);
    const Move losing = move("d2d5");
    const u32 last = list->slots[list->count - 1];
    EXPECT_LT(board.see(losing), 0);
    bool found = false;
    for (u32 i = 0; i < list->count; ++i) {
        const Move m = list->slots[i] & MOVE_MASK;
        const int key = int(list->slots[i] >> 23);
        if (board.see(m) < 0) {
            EXPECT_EQ(key, 0) << moveToString(m);
            if (sameMove(m, losing)) found = true;
            continue;
        }
        board.makeMove(m);
        const int v = -engine->evaluator->evaluate();
        board.unmakeMove(m);
        const int expected =
            v >= 0 ? 256 + std::min(255, int(std::sqrt(double(v)))) : 256 - std::min(256, int(std::sqrt(double(-v))));
        EXPECT_EQ(key, expected) << moveToString(m);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(last >> 23, 0u);
}

TEST_F(RootSearch, NoLegalMoveReturnsNothingAndLeavesTheEngineIdle) {
    const std::vector<std::string> fens = {
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // mated
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",                                 // stalemate
    };
    for (const std::string& fen : fens) {
        setPosition(fen);
        limitDepth(5);
        int score = 12345;
        EXPECT_EQ(engine->iterativeDeepening(&score), 0u) << fen;
        EXPECT_EQ(score, 12345);
        EXPECT_EQ(engine->stop, 1);
    }
}

// A book entry of the root is played at the first depth (the depth limit,
// below the book's depth) without searching a node, even when a search would
// choose otherwise.
TEST_F(RootSearch, BookEntryAnswersAtOnce) {
    struct Case {
        int depthLimit;
        int answeredDepth;
    };
    const std::vector<Case> cases = {{6, 6}, {100, BOOK_DEPTH}};
    for (const Case& c : cases) {
        Board& board = *engine->board;
        const Move book = move("a2a3");
        engine->tt.clear();
        engine->tt.store(book, board.state().key, 1, BOOK_DEPTH, BOUND_EXACT, 0);
        limitDepth(c.depthLimit);
        int score = NO_SCORE;
        const u32 best = engine->iterativeDeepening(&score);
        EXPECT_TRUE(sameMove(best, book));
        EXPECT_EQ(score, 0);
        EXPECT_EQ(engine->stats.depth, c.answeredDepth);
        EXPECT_EQ(engine->stats.nodes, 0u);
        EXPECT_EQ(engine->stop, 1);
    }
}

// An exact root entry whose move is not a legal move here (a collision, a
// broken book) is never trusted: the search runs to its limit instead.
TEST_F(RootSearch, UntrustworthyRootEntryIsIgnored) {
    Board& board = *engine->board;
    const Move notHere = makeMoveWord(W_KNIGHT, 12, 29);  // no knight on e2
    engine->tt.store(notHere, board.state().key, 1, BOOK_DEPTH, BOUND_EXACT, 0);
    limitDepth(3);
    int score = NO_SCORE;
    const u32 best = engine->iterativeDeepening(&score);
    EXPECT_TRUE(board.isLegalMove(best & MOVE_MASK));
    EXPECT_EQ(engine->stats.depth, 3);
}

// A lone legal move ends the search after depth 7; two moves never do.
TEST_F(RootSearch, LoneMoveStopsAfterDepthSeven) {
    struct Case {
        std::string fen;
        u32 legalMoves;
        int expectedDepth;
    };
    const std::vector<Case> cases = {
        // The white king in the corner has a single square.
        {"k7/8/8/8/8/8/6r1/7K w - - 0 1", 1, 7},
        // Two king moves.
        {"k7/8/8/8/8/8/r7/6K1 w - - 0 1", 2, 9},
    };
    for (const Case& c : cases) {
        setPosition(c.fen);
        std::unique_ptr<MoveList> list(engine->board->fillMoveList(-1));
        ASSERT_EQ(list->count, c.legalMoves) << c.fen;
        limitDepth(9);
        int score = NO_SCORE;
        EXPECT_NE(engine->iterativeDeepening(&score), 0u);
        EXPECT_EQ(engine->stats.depth, c.expectedDepth) << c.fen;
    }
}

// With MultiPV 3 the first three moves get full windows and scores, best
// first; the live line starts with the first entry's move.
TEST_F(RootSearch, MultiPvScoresTheFirstLines) {
    const std::vector<int> lineCounts = {1, 3};
    for (int lines : lineCounts) {
        engine->tt.clear();
        engine->multiPv = lines;
        limitDepth(4);
        engine->stop = 0;
        MoveList* moves = engine->board->fillMoveList(-1);
        engine->orderRootMoves(moves);
        auto list = std::make_unique<RootMoveList>();
        list->fill(moves);
        IterationCounters counters;
        counters.start(4);
        engine->iteration = &counters;
        int score = NO_SCORE;
        for (int depth = 1; depth <= 4; ++depth) engine->searchRoot(list.get(), depth, &score);
        engine->iteration = nullptr;
        engine->stop = 1;

        for (int k = 1; k <= lines; ++k) EXPECT_TRUE(list->hasScore(k)) << lines << " " << k;
        for (int k = 1; k < lines; ++k) EXPECT_GE(list->entries[k - 1].score, list->entries[k].score);
        EXPECT_EQ(score, list->entries[0].score);
        EXPECT_TRUE(sameMove(engine->pv->pv[0], list->entries[0].move));
        EXPECT_TRUE(sameMove(list->entries[0].pv[0], list->entries[0].move));
        EXPECT_GT(counters.nodes, 0u);
    }
}

// The root writes its static evaluation into its record before its moves are
// searched, so the gain of a root move (the change of the evaluation it
// causes, from the mover's view) is measured against the root's true
// evaluation, not against what an earlier search left in the record. At
// depth 2 each quiet root move is scored once by its child node (gains start
// at 0, so the entry is the larger of the gain and -1). A root in check has
// no evaluation, and its moves' gains stay untouched.
TEST_F(RootSearch, RootMovesGainAgainstTheRootEvaluation) {
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
        "r2q1rk1/1b2bppp/p2ppn2/1p6/3BP3/1BN2Q2/PPP2PPP/R4RK1 b - - 0 13",
        "rnb1kbnr/pppp1ppp/8/4p3/4P2q/5P2/PPPP2PP/RNBQKBNR w KQkq - 1 3",
    };
    const int STALE = 12345;
    Board& board = *engine->board;
    for (const char* fen : fens) {
        setPosition(fen);
        engine->clearHashTables();
        const bool inCheck = board.state().inCheck;
        const int rootEval = inCheck ? NO_SCORE : engine->evaluator->evaluate();
        ASSERT_NE(rootEval, 0) << fen;

        // The gain each quiet root move should get, keyed by piece and
        // target; a pair that two root moves share is left out.
        std::unique_ptr<MoveList> moves(board.fillMoveList(-1));
        std::vector<std::pair<Move, int>> expected;
        std::vector<int> uses(13 * 64, 0);
        for (u32 i = 0; i < moves->count; ++i) {
            const Move m = moves->slots[i] & MOVE_MASK;
            if (isCapture(m)) continue;
            ++uses[moveMover(m) * 64 + moveTo(m)];
            board.makeMove(m);
            int gain = 0;
            if (!inCheck && !board.state().inCheck)
                gain = std::max(-(rootEval + engine->evaluator->evaluate()), -1);
            board.unmakeMove(m);
            expected.push_back({m, gain});
        }

        board.state().staticEval = STALE;
        limitDepth(2);
        int score = NO_SCORE;
        EXPECT_NE(engine->iterativeDeepening(&score), 0u);
        EXPECT_EQ(board.state().staticEval, rootEval) << fen;
        for (const auto& [m, gain] : expected) {
            if (uses[moveMover(m) * 64 + moveTo(m)] > 1) continue;
            EXPECT_EQ(engine->gains[moveMover(m)][moveTo(m)], gain) << fen << " " << moveToString(m);
        }
    }
}

// The finished depth's root entry and principal variation are written back
// as exact entries of that depth (never beyond what the field holds), so the
// next search of the same position starts from them.
TEST_F(RootSearch, FinishedDepthIsStoredAtTheRoot) {
    const std::vector<int> limits = {0, 1, 5};
    for (int limit : limits) {
        engine->tt.clear();
        limitDepth(limit);
        int score = NO_SCORE;
        const u32 best = engine->iterativeDeepening(&score);
        const int searched = std::max(limit, 1);
        const TTProbe entry = engine->tt.probe(engine->board->state().key, &engine->board->gamePly);
        EXPECT_EQ(entry.bound, BOUND_EXACT);
        EXPECT_EQ(entry.depth, searched);
        EXPECT_TRUE(sameMove(entry.move, best));
        EXPECT_EQ(entry.score, score);
        EXPECT_EQ(engine->stats.depth, searched);
    }
}

// A depth limit beyond what a table entry can hold stops the deepening at
// the entry's largest depth; two bare kings make every depth instant.
TEST_F(RootSearch, DeepeningStopsAtTheLargestStorableDepth) {
    setPosition("k7/8/8/8/8/8/8/7K w - - 0 1");
    limitDepth(500);
    int score = NO_SCORE;
    EXPECT_NE(engine->iterativeDeepening(&score), 0u);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(engine->stats.depth, TranspositionTable::MAX_DEPTH);
    const TTProbe entry = engine->tt.probe(engine->board->state().key, &engine->board->gamePly);
    EXPECT_EQ(entry.bound, BOUND_EXACT);
    EXPECT_EQ(entry.depth, TranspositionTable::MAX_DEPTH);
}

// A depth cut short by the clock never leaves an exact entry of that depth at
// the root: its partial line is not written back, and the root keeps the
// depth before it. A depth finished before the clock ran out is stored whole.
TEST_F(RootSearch, InterruptedDepthIsNotStoredAsFinished) {
    const std::vector<int> moveTimes = {20, 60, 150};
    for (int moveTime : moveTimes) {
        engine->tt.clear();
        control = std::make_unique<TimeControl>(0, 0, WHITE, 0, 0, 0, moveTime, 100, false, false);
        engine->timeControl = control.get();
        engine->pollInterval = engine->pollCountdown = control->pollInterval();
        engine->stats.reset();
        int score = NO_SCORE;
        const u32 best = engine->iterativeDeepening(&score);
        EXPECT_TRUE(engine->board->isLegalMove(best & MOVE_MASK));
        const TTProbe entry = engine->tt.probe(engine->board->state().key, &engine->board->gamePly);
        if (engine->rootInterrupted)
            EXPECT_LT(entry.depth, engine->stats.depth) << moveTime;
        else
            EXPECT_EQ(entry.depth, engine->stats.depth) << moveTime;
    }
}

}  // namespace
