// Search statistics and the principal-variation store: the counters of a
// depth and of a whole search, the merge of a depth, and the write-back and
// rebuild of the principal variation through the transposition table.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/engine_fixture.h"
#include "core/board.h"
#include "core/notation.h"
#include "engine/engine.h"
#include "search/stats.h"
#include "search/tt.h"

namespace {

TEST(SearchStats, ResetStartsAFreshSearch) {
    SearchStats stats;
    stats.nodes = 123;
    stats.depth = 9;
    stats.seldepth = 14;
    stats.bestMove = 0x1234;
    const u32 before = statsTick();
    stats.reset();
    const u32 after = statsTick();
    EXPECT_EQ(stats.nodes, 0u);
    EXPECT_EQ(stats.depth, 0);
    EXPECT_EQ(stats.seldepth, 0);
    EXPECT_EQ(stats.bestMove, 0u);
    EXPECT_EQ(stats.startTick, stats.endTick);
    EXPECT_LE(stats.startTick - before, after - before);

    const SearchStats fresh;
    EXPECT_EQ(fresh.nodes, 0u);
    EXPECT_EQ(fresh.bestMove, 0u);
    EXPECT_EQ(fresh.startTick, fresh.endTick);
}

TEST(SearchStats, IterationCountersStartAtTheirDepth) {
    IterationCounters counters;
    counters.nodes = 77;
    counters.seldepth = 5;
    counters.start(7);
    EXPECT_EQ(counters.nodes, 0u);
    EXPECT_EQ(counters.depth, 7);
    EXPECT_EQ(counters.seldepth, 0);
    EXPECT_EQ(counters.startTick, counters.lastTick);
}

// A merge keeps the largest depths, sums the nodes, takes the last score,
// and notes the time only when the best move really changes: a word that
// differs only in its ordering bits is the same move.
TEST(SearchStats, MergeKeepsMaximaSumsNodesAndTimesMoveChanges) {
    constexpr u32 E2E4 = makeMoveWord(W_PAWN, E2, E4);
    constexpr u32 D2D4 = makeMoveWord(W_PAWN, D2, D4);
    constexpr u32 ORDERING_BITS = 0x1ffu << 23;

    SearchStats stats;
    stats.startTick = statsTick() - 100000;
    stats.merge(5, 1, 100, E2E4 | ORDERING_BITS, 30);
    EXPECT_EQ(stats.seldepth, 5);
    EXPECT_EQ(stats.depth, 1);
    EXPECT_EQ(stats.nodes, 100u);
    EXPECT_EQ(stats.bestMove, E2E4);
    EXPECT_EQ(stats.bestScore, 30);
    EXPECT_GE(stats.bestMoveTick, 100000u);

    stats.bestMoveTick = 4242;
    stats.merge(3, 2, 50, E2E4 | (5u << 23), -10);
    EXPECT_EQ(stats.seldepth, 5);
    EXPECT_EQ(stats.depth, 2);
    EXPECT_EQ(stats.nodes, 150u);
    EXPECT_EQ(stats.bestMove, E2E4);
    EXPECT_EQ(stats.bestScore, -10);
    EXPECT_EQ(stats.bestMoveTick, 4242u);

    stats.merge(8, 1, 25, D2D4, 12);
    EXPECT_EQ(stats.seldepth, 8);
    EXPECT_EQ(stats.depth, 2);
    EXPECT_EQ(stats.nodes, 175u);
    EXPECT_EQ(stats.bestMove, D2D4);
    EXPECT_EQ(stats.bestScore, 12);
    EXPECT_GE(stats.bestMoveTick, 100000u);
}

TEST(PvLine, MovesPrefersALiveLineUnlessTheRebuiltOneIsAsked) {
    auto store = std::make_unique<PvLine>();
    for (u32& w : store->ttPv) w = 0xdead;
    store->ttPvLength = 2;

    // An empty live line gives the rebuilt one, cut at its length.
    const u32* moves = store->moves(false);
    EXPECT_EQ(moves, store->ttPv);
    EXPECT_EQ(moves[2], 0u);

    store->pv[0] = 0x11;
    store->pv[1] = 0;
    EXPECT_EQ(store->moves(false), store->pv);
    EXPECT_EQ(store->moves(true), store->ttPv);

    // A full rebuilt buffer has no room for a terminator and is left alone.
    store->ttPvLength = PvLine::LENGTH;
    EXPECT_EQ(store->moves(true), store->ttPv);
    EXPECT_EQ(store->ttPv[PvLine::LENGTH - 1], 0xdeadu);
}

// The store and rebuild run on one engine object of this process.
class PvStore : public EngineSuite {
protected:
    void SetUp() override {
        board().resetStateStack();
        board().setStartPosition();
        engine->tt.clear();
        *engine->pv = PvLine();
        startFen = board().toFen();
        startKey = board().state().key;
        startIndex = board().states->index;
    }
    // Every walk must leave the position as it found it.
    void TearDown() override {
        EXPECT_EQ(board().toFen(), startFen);
        EXPECT_EQ(board().state().key, startKey);
        EXPECT_EQ(board().states->index, startIndex);
    }

    static Board& board() { return *engine->board; }

    // The move words of a line of coordinate moves from the current
    // position, 0-terminated; each must be legal where it is played.
    static std::vector<u32> lineOf(const std::vector<std::string>& texts) {
        std::vector<u32> line;
        for (const std::string& t : texts) {
            const Move m = board().parseMoveText(t);
            EXPECT_TRUE(board().isLegalMove(m)) << t;
            line.push_back(m);
            board().makeMove(m);
        }
        for (auto it = line.rbegin(); it != line.rend(); ++it) board().unmakeMove(*it);
        line.push_back(0);
        return line;
    }

    // The exact entries along a line, as the probe reads them.
    static std::vector<TTProbe> entriesAlong(const std::vector<u32>& line) {
        std::vector<TTProbe> entries;
        std::vector<u32> made;
        for (u32 m : line) {
            entries.push_back(engine->tt.probe(board().state().key, &board().gamePly));
            if (m == 0) break;
            board().makeMove(m & MOVE_MASK);
            made.push_back(m & MOVE_MASK);
        }
        for (auto it = made.rbegin(); it != made.rend(); ++it) board().unmakeMove(*it);
        return entries;
    }

    static std::vector<u32> rebuilt() {
        return std::vector<u32>(engine->pv->ttPv, engine->pv->ttPv + engine->pv->ttPvLength);
    }

    std::string startFen;
    u64 startKey = 0;
    int startIndex = 0;
};


const std::vector<std::string> RUY_LOPEZ = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"};

// The i-th position of the line gets the depth max(d - i, 0) and the score
// seen from its own side to move; ordering bits in the live words do not
// reach the table.
TEST_F(PvStore, StoreWritesExactEntriesWithFallingDepthAndAlternatingScore) {
    struct Case {
        int depth;
        int score;
        std::vector<int> depths;
    };
    const Case cases[] = {
        {9, 37, {9, 8, 7, 6, 5}},
        {2, -120, {2, 1, 0, 0, 0}},
        {0, 32760, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        engine->tt.clear();
        std::vector<u32> line = lineOf(RUY_LOPEZ);
        line[1] |= 0x155u << 23;
        line[3] |= 0x0ffu << 23;
        engine->storePv(c.score, 0, c.depth, line.data());
        const std::vector<TTProbe> entries = entriesAlong(line);
        ASSERT_EQ(entries.size(), 6u);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE("depth " + std::to_string(c.depth) + " move " + std::to_string(i));
            EXPECT_EQ(entries[i].bound, BOUND_EXACT);
            EXPECT_EQ(entries[i].move, line[i] & MOVE_MASK);
            EXPECT_EQ(entries[i].depth, c.depths[i]);
            EXPECT_EQ(entries[i].score, i % 2 == 0 ? c.score : -c.score);
        }
        EXPECT_EQ(entries[5].bound, BOUND_NONE);
    }
}

TEST_F(PvStore, StoreFromALaterIndexStartsThere) {
    std::vector<u32> line = lineOf(RUY_LOPEZ);
    const u32 first = line[0];
    board().makeMove(first);
    engine->storePv(15, 1, 4, line.data());
    board().unmakeMove(first);

    EXPECT_EQ(engine->tt.probe(board().state().key, &board().gamePly).bound, BOUND_NONE);
    const std::vector<TTProbe> entries = entriesAlong(line);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(entries[i].bound, BOUND_EXACT) << i;
        EXPECT_EQ(entries[i].depth, 5 - i) << i;
        EXPECT_EQ(entries[i].score, i % 2 == 1 ? 15 : -15) << i;
    }
}

// A damaged live line is stored up to its first word that is not a move of
// the position it reaches; the board is never touched by such a word.
TEST_F(PvStore, StoreStopsAtAWordThatIsNoMoveThere) {
    // Nf3 after 1.e4, with Black to move, then a legal-looking reply.
    const u32 line[] = {makeMoveWord(W_PAWN, E2, E4), makeMoveWord(W_KNIGHT, G1, F3),
                        makeMoveWord(B_PAWN, E7, E5), 0};
    engine->storePv(20, 0, 6, line);
    const std::vector<TTProbe> entries = entriesAlong({line[0], 0});
    EXPECT_EQ(entries[0].bound, BOUND_EXACT);
    EXPECT_EQ(entries[1].bound, BOUND_NONE);
}

// Storing the live line and reading it back gives the same line, also after
// the live line has been cleared.
TEST_F(PvStore, ExtractRebuildsTheStoredLine) {
    const std::vector<u32> line = lineOf(RUY_LOPEZ);
    engine->storePv(37, 0, 9, line.data());
    engine->extractPv(0);
    EXPECT_EQ(rebuilt(), std::vector<u32>(line.begin(), line.end() - 1));

    engine->pv->pv[0] = 0;
    const u32* shown = engine->pv->moves(false);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shown[i], line[i]) << i;
    EXPECT_EQ(shown[5], 0u);
}

// An exact entry whose move cannot be played in its position ends the
// rebuilt line there; so does an entry that is not exact. Each bad word is
// stored for the position after the first three moves.
TEST_F(PvStore, ExtractStopsAtAnEntryThatIsNoLegalMove) {
    struct Case {
        const char* what;
        u32 move;
        int bound;
    };
    const Case cases[] = {
        {"a White move with Black to move", makeMoveWord(W_KNIGHT, B1, C3), BOUND_EXACT},
        {"a rook move through its own pawn", makeMoveWord(B_ROOK, A8, A6), BOUND_EXACT},
        {"a knight move that is no knight jump", makeMoveWord(B_KNIGHT, B8, D5), BOUND_EXACT},
        {"a capture of a piece that is not there", makeMoveWord(B_QUEEN, D8, H4, W_PAWN), BOUND_EXACT},
        {"a pawn push onto an occupied square", makeMoveWord(B_PAWN, E5, E4), BOUND_EXACT},
        {"a move from an empty square", makeMoveWord(B_PAWN, E7, E6), BOUND_EXACT},
        {"a legal move under a lower bound", makeMoveWord(B_KNIGHT, B8, C6), BOUND_LOWER},
        {"a legal move under an upper bound", makeMoveWord(B_KNIGHT, B8, C6), BOUND_UPPER},
    };
    const std::vector<u32> line = lineOf(RUY_LOPEZ);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->tt.clear();
        engine->storePv(40, 0, 8, line.data());
        for (int i = 0; i < 3; ++i) board().makeMove(line[i]);
        engine->tt.store(c.move, board().state().key, board().gamePly, 10, c.bound, 40);
        for (int i = 2; i >= 0; --i) board().unmakeMove(line[i]);

        engine->extractPv(0);
        EXPECT_EQ(rebuilt(), std::vector<u32>(line.begin(), line.begin() + 3));
    }
}

// A walk that finds nothing at its first position keeps the previous line.
TEST_F(PvStore, ExtractWithoutAnEntryKeepsThePreviousLine) {
    const std::vector<u32> line = lineOf(RUY_LOPEZ);
    engine->storePv(37, 0, 9, line.data());
    engine->extractPv(0);
    engine->tt.clear();
    engine->extractPv(0);
    EXPECT_EQ(engine->pv->ttPvLength, 5);
    EXPECT_EQ(rebuilt(), std::vector<u32>(line.begin(), line.end() - 1));
}

// Knights out and back: the table leads round in a circle, and the rebuilt
// line ends where the first position would come again.
TEST_F(PvStore, ExtractStopsAtACycleInTheTable) {
    const std::vector<u32> cycle = lineOf({"g1f3", "g8f6", "f3g1", "f6g8"});
    engine->storePv(0, 0, 12, cycle.data());
    board().makeMove(cycle[0]);
    board().makeMove(cycle[1]);
    board().makeMove(cycle[2]);
    board().makeMove(cycle[3]);
    EXPECT_EQ(board().state().key, startKey);
    board().unmakeMove(cycle[3]);
    board().unmakeMove(cycle[2]);
    board().unmakeMove(cycle[1]);
    board().unmakeMove(cycle[0]);

    engine->extractPv(0);
    EXPECT_EQ(rebuilt(), std::vector<u32>(cycle.begin(), cycle.end() - 1));
    for (int i = 0; i < 4; ++i) EXPECT_NE(engine->pv->keys[i], 0u) << i;
}

// A cycle that closes after an opening move ends at its first repeat too.
TEST_F(PvStore, ExtractStopsAtACycleBehindTheFirstMove) {
    const std::vector<u32> line = lineOf({"e2e3", "g8f6", "g1f3", "f6g8", "f3g1", "g8f6"});
    engine->storePv(0, 0, 12, line.data());
    engine->extractPv(0);
    // After e3 Nf6 Nf3 Ng8 Ng1 the position after e3 is back; its move
    // Nf6 is not taken a second time.
    EXPECT_EQ(rebuilt(), std::vector<u32>(line.begin(), line.begin() + 5));
}

// A line that never repeats is rebuilt to 101 moves and no further.
TEST_F(PvStore, ExtractStopsAfterOneHundredAndOneMoves) {
    // A walk of 127 moves that never meets a position twice: at every step
    // the first legal move that leads somewhere new.
    std::vector<u32> line;
    std::set<u64> seen = {board().state().key};
    while (line.size() < 127) {
        std::unique_ptr<MoveList> list(board().fillMoveList(-1));
        u32 chosen = 0;
        for (u32 i = 0; i < list->count && chosen == 0; ++i) {
            board().makeMove(list->slots[i]);
            if (!seen.count(board().state().key)) chosen = list->slots[i];
            board().unmakeMove(list->slots[i]);
        }
        ASSERT_NE(chosen, 0u) << "the walk ran into a dead end after " << line.size() << " moves";
        board().makeMove(chosen);
        seen.insert(board().state().key);
        line.push_back(chosen);
    }
    for (auto it = line.rbegin(); it != line.rend(); ++it) board().unmakeMove(*it);
    line.push_back(0);

    engine->storePv(0, 0, 127, line.data());
    EXPECT_EQ(entriesAlong(line)[126].bound, BOUND_EXACT);
    engine->extractPv(0);
    EXPECT_EQ(engine->pv->ttPvLength, PvLine::MAX_REBUILT);
    EXPECT_EQ(rebuilt(), std::vector<u32>(line.begin(), line.begin() + 101));
}

}  // namespace
