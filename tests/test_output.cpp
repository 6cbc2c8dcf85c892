// The search output: score texts, the info and totals lines, the principal
// variation and ponder texts, and the filter of Engine::send by output
// category and quiet mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/engine_fixture.h"
#include "core/board.h"
#include "core/format.h"
#include "engine/engine.h"
#include "engine/output.h"
#include "search/stats.h"

namespace {

// Pins the exact text a search prints, byte for byte. The first tests call the formatting
// functions directly with tables of hand-made scores, ticks and move words, so nearly every
// expected string can be worked out on paper. The later ones go through the SearchOutput fixture,
// which sends fixed lines through the shared engine while stdout is captured and compares what
// came out. Those tests change the engine's quiet flag and output mask, so the fixture puts both
// back around each test.
constexpr u32 E2E4 = makeMoveWord(W_PAWN, E2, E4);
constexpr u32 E7E5 = makeMoveWord(B_PAWN, E7, E5);
constexpr u32 G1F3 = makeMoveWord(W_KNIGHT, G1, F3);
constexpr u32 B8C6 = makeMoveWord(B_KNIGHT, B8, C6);
constexpr u32 D2D4 = makeMoveWord(W_PAWN, D2, D4);
constexpr u32 D7D5 = makeMoveWord(B_PAWN, D7, D5);

TEST(ScoreText, CentipawnsAndMateDistances) {
    struct Case {
        int score;
        int ply;
        const char* text;
    };
    // A mate score is 32767 minus the plies to mate counted from the start of the game, so the ply
    // is taken off first and the rest is rounded up to moves. For 32760 at ply 2, 7 - 2 = 5 plies,
    // which gives mate 3. The threshold itself still prints as centipawns; one point above it is
    // 1023 plies, or mate 512. NO_SCORE lies far below the negative mate range, yet prints as
    // centipawns.
    const Case cases[] = {
        {0, 0, "cp 0"},
        {-35, 0, "cp -35"},
        {32766, 0, "mate 1"},
        {32764, 0, "mate 2"},
        {-32765, 0, "mate -1"},
        {32756, 10, "mate 1"},
        {NO_SCORE, 0, "cp -1000000"},
        {MATE_THRESHOLD, 0, "cp 31743"},
        {-MATE_THRESHOLD, 0, "cp -31743"},
        {MATE_THRESHOLD + 1, 0, "mate 512"},
        {-32763, 0, "mate -2"},
        {-32755, 10, "mate -1"},
        {32767 - 7, 2, "mate 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(scoreTextAtPly(c.score, c.ply), c.text) << c.score << " at " << c.ply;
}

TEST(ScoreText, ReadsTheRootPlyFromTheBoard) {
    auto board = std::make_unique<Board>();
    board->gamePly = 10;
    // With gamePly 10 the 11 plies of 32756 shrink to 1, hence mate 1; a ply of 0 would give mate
    // 6.
    EXPECT_EQ(scoreText(32756, *board), "mate 1");
    EXPECT_EQ(scoreText(-32755, *board), "mate -1");
    EXPECT_EQ(scoreText(-35, *board), "cp -35");
    board->gamePly = 0;
    EXPECT_EQ(scoreText(32764, *board), "mate 2");
}

// The speed is the node count per second in 64-bit integers, with a time
// of 0 ms counted as 1 ms.
TEST(SearchSpeed, IsSaneForZeroTimesAndLargeCounts) {
    struct Case {
        u64 nodes;
        u32 ms;
        u64 nps;
    };
    // The expected value is nodes * 1000 / ms, rounded down: 4294967295 nodes in 3600000 ms give
    // 1193046. The product must be formed in 64 bits, since 4294967295 * 1000 does not fit in 32.
    const Case cases[] = {
        {20, 0, 20000},
        {1, 0, 1000},
        {0, 0, 0},
        {0, 5000, 0},
        {3, 3, 1000},
        {1500, 1000, 1500},
        {3000000, 1500, 2000000},
        {4294967295u, 0, 4294967295000u},
        {4294967295u, 3600000, 1193046},
        {4294967295u, 4294967295u, 1000},
    };
    for (const Case& c : cases) EXPECT_EQ(nodesPerSecond(c.nodes, c.ms), c.nps) << c.nodes << " in " << c.ms;
}

// Builds counters with chosen values and without reading the clock, so a case can fix the elapsed
// time through its own "now" tick.
IterationCounters countersOf(u32 nodes, u32 startTick, int depth, int seldepth) {
    IterationCounters counters;
    counters.nodes = nodes;
    counters.startTick = counters.lastTick = startTick;
    counters.depth = depth;
    counters.seldepth = seldepth;
    return counters;
}

TEST(InfoLine, LayoutsOfDepthAndMultiPvLines) {
    struct Case {
        const char* what;
        u32 now;
        IterationCounters counters;
        const char* score;
        const char* pv;
        const char* tbhits;
        const char* hashfull;
        int multipv;
        // When false, the line reports the depth before the current one: counters at depth 7 print
        // as depth 6, while seldepth, nodes and time stay as they are.
        bool completed;
        const char* line;
    };
    // Elapsed time is an unsigned 32-bit difference, so a wrapped tick count still works: 0x100 -
    // 0xffffff00 is 0x200, or 512 ms. An empty variation leaves two spaces after "pv". The node
    // count of 4000000000 would turn negative if it were printed as a signed 32-bit number.
    const Case cases[] = {
        {"a depth under 1 ms", 1000, countersOf(20, 1000, 5, 9), "cp 13", "e2e4 e7e5", "3", "12", 1, true,
         "info depth 5 seldepth 9 score cp 13 nodes 20 nps 20000 time 0 multipv 1 pv e2e4 e7e5 hashfull 12 tbhits 3"},
        {"one node under 1 ms", 50, countersOf(1, 50, 1, 1), "cp 0", "e2e4", "0", "0", 1, true,
         "info depth 1 seldepth 1 score cp 0 nodes 1 nps 1000 time 0 multipv 1 pv e2e4 hashfull 0 tbhits 0"},
        {"a longer depth", 11500, countersOf(3000000, 10000, 12, 18), "mate 3", "d2d4 d7d5", "0", "431", 1, true,
         "info depth 12 seldepth 18 score mate 3 nodes 3000000 nps 2000000 time 1500 multipv 1 pv d2d4 d7d5 "
         "hashfull 431 tbhits 0"},
        {"a MultiPV line not searched at this depth", 2000, countersOf(5000, 1000, 7, 11), "cp -20", "g1f3",
         "0", "5", 3, false,
         "info depth 6 seldepth 11 score cp -20 nodes 5000 nps 5000 time 1000 multipv 3 pv g1f3 hashfull 5 "
         "tbhits 0"},
        {"an empty principal variation", 0, countersOf(0, 0, 1, 0), "cp -1000000", "", "0", "0", 1, true,
         "info depth 1 seldepth 0 score cp -1000000 nodes 0 nps 0 time 0 multipv 1 pv  hashfull 0 tbhits 0"},
        {"a tick count that wrapped", 0x100, countersOf(512, 0xffffff00u, 3, 4), "cp 7", "e2e4", "0", "0", 1,
         true, "info depth 3 seldepth 4 score cp 7 nodes 512 nps 1000 time 512 multipv 1 pv e2e4 hashfull 0 tbhits 0"},
        {"a count past two billion", 1000, countersOf(4000000000u, 0, 30, 40), "cp 1", "e2e4", "0", "999", 1,
         true,
         "info depth 30 seldepth 40 score cp 1 nodes 4000000000 nps 4000000000 time 1000 multipv 1 pv e2e4 "
         "hashfull 999 tbhits 0"},
    };
    // The call takes tbhits before hashfull, but the line prints hashfull first; the cases use
    // different values for the two where a swap should show.
    for (const Case& c : cases)
        EXPECT_EQ(formatInfoLineAt(c.now, c.counters, c.score, c.pv, c.tbhits, c.hashfull, c.multipv, c.completed),
                  c.line)
            << c.what;
}

// The form that reads the clock: with no nodes the speed is 0 whatever the
// time, so only the time field depends on the clock.
TEST(InfoLine, ReadsTheClockForTheTime) {
    IterationCounters counters;
    counters.start(3);
    const std::string line = formatInfoLine(counters, "cp 1", "e2e4", "0", "0", 1, true);
    const std::string head = "info depth 3 seldepth 0 score cp 1 nodes 0 nps 0 time ";
    // Fatal on mismatch, because the time is cut out below by the length of this head.
    ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
    const std::string tail = " multipv 1 pv e2e4 hashfull 0 tbhits 0";
    // Strictly greater, so at least one character is left for the time. This keeps the subtraction
    // below from wrapping, and the digit check from passing on an empty string.
    ASSERT_GT(line.size(), head.size() + tail.size());
    EXPECT_EQ(line.compare(line.size() - tail.size(), tail.size(), tail), 0) << line;
    const std::string time = line.substr(head.size(), line.size() - head.size() - tail.size());
    EXPECT_EQ(time.find_first_not_of("0123456789"), std::string::npos) << line;
}

TEST(TotalsLine, TimeNodesAndSpeedOfTheWholeSearch) {
    struct Case {
        u32 start;
        u32 end;
        u32 nodes;
        const char* text;
    };
    // The last case starts 1000 ticks before the 32-bit counter wraps and ends at 1000, so 2000 ms
    // have passed. The fourth needs a 64-bit speed: 4000000000 nodes in 1 ms are 4000000000000 per
    // second.
    const Case cases[] = {
        {5000, 7000, 3000000, "time 2000 nodes 3000000 nps 1500000"},
        {5000, 5000, 20, "time 0 nodes 20 nps 20000"},
        {5000, 5000, 1, "time 0 nodes 1 nps 1000"},
        {100, 101, 4000000000u, "time 1 nodes 4000000000 nps 4000000000000"},
        {0xfffffc18u, 1000, 2000, "time 2000 nodes 2000 nps 1000"},
    };
    for (const Case& c : cases) {
        SearchStats stats;
        stats.startTick = c.start;
        stats.endTick = c.end;
        stats.nodes = c.nodes;
        EXPECT_EQ(timeNodesNpsText(stats), c.text);
    }
}

TEST(PvTexts, LiveLineOrRebuiltLine) {
    auto store = std::make_unique<PvLine>();
    // make_unique zeroes the store, so there is neither a live move nor a stored length, and the
    // text is empty.
    EXPECT_EQ(pvToString(store.get()), "");

    store->ttPv[0] = D2D4;
    store->ttPv[1] = D7D5;
    store->ttPv[2] = G1F3;
    // The length decides where the rebuilt line ends: the third word is set but must not be
    // printed. This line is used here because the first live word is still zero.
    store->ttPvLength = 2;
    EXPECT_EQ(pvToString(store.get()), "d2d4 d7d5");

    // Ordering bits in the live words do not show.
    store->pv[0] = E2E4 | (0x1a5u << 23);
    store->pv[1] = E7E5;
    store->pv[2] = G1F3 | (1u << 31);
    // The live line now wins although the rebuilt one is still stored. It ends at the zero word
    // after the third move, and bits 23 and up of a word do not change the move's text.
    EXPECT_EQ(pvToString(store.get()), "e2e4 e7e5 g1f3");
}

TEST(PvTexts, AtMostOneHundredAndTwentyEightMoves) {
    auto store = std::make_unique<PvLine>();
    // Fills every slot, so no zero word ends the line and the conversion has to stop at LENGTH by
    // itself.
    for (int i = 0; i < PvLine::LENGTH; ++i) store->pv[i] = i % 2 == 0 ? G1F3 : B8C6;
    const std::string text = pvToString(store.get());
    // Each move takes four letters plus a separating space, with none after the last: 128 * 5 - 1
    // = 639.
    EXPECT_EQ(text.size(), std::size_t(PvLine::LENGTH) * 5 - 1);
    EXPECT_EQ(text.substr(0, 14), "g1f3 b8c6 g1f3");
    EXPECT_EQ(movesToText(store->pv), text);
}

// The filter runs on one engine object of this process.
class SearchOutput : public EngineSuite {
protected:
    // The engine outlives a single test, so each one starts from quiet off and the mask of depth
    // and total lines, which equals 10.
    void SetUp() override {
        engine->quiet = 0;
        engine->outputMask = OUTPUT_SEARCH_DEPTH_INFO | OUTPUT_TOTAL_TIME_AND_NODES;
    }
    // Restores the same state afterwards, so later tests that use the engine do not inherit a
    // silenced one.
    void TearDown() override { SetUp(); }

    // The lines of a short search, each sent with its category, and what
    // got printed.
    static std::string sendSearchLines() {
        ::testing::internal::CaptureStdout();
        engine->send(OUTPUT_SEARCH_DEPTH_INFO, "info depth 1");
        engine->send(OUTPUT_CURRENT_MOVE_INFO, "info currmove e2e4 currmovenumber 1");
        engine->send(OUTPUT_ALWAYS, "bestmove e2e4");
        engine->send(OUTPUT_TOTAL_TIME_AND_NODES, "info time 0 nodes 20 nps 20000");
        return ::testing::internal::GetCapturedStdout();
    }

    // Returns whatever the command printed while it ran. GoogleTest allows one stdout capture at a
    // time, so this helper and sendSearchLines each close theirs before returning and must not be
    // nested.
    static std::string run(const std::string& line) {
        ::testing::internal::CaptureStdout();
        engine->dispatchCommand(line);
        return ::testing::internal::GetCapturedStdout();
    }

};


// The expected pieces end in a newline that the strings given to send lack, because send adds it.
const std::string DEPTH = "info depth 1\n";
const std::string CURRMOVE = "info currmove e2e4 currmovenumber 1\n";
const std::string BEST = "bestmove e2e4\n";
const std::string TOTALS = "info time 0 nodes 20 nps 20000\n";

TEST_F(SearchOutput, CategoriesDropTheirLines) {
    struct Case {
        int mask;
        std::string printed;
    };
    // The best move appears even with mask 0, so its category does not depend on a mask bit;
    // setting OUTPUT_ALWAYS alone lets no other line through.
    const Case cases[] = {
        {10, DEPTH + BEST + TOTALS},
        {0, BEST},
        {OUTPUT_ALWAYS, BEST},
        {OUTPUT_CURRENT_MOVE_INFO, CURRMOVE + BEST},
        {OUTPUT_TOTAL_TIME_AND_NODES, BEST + TOTALS},
        {15, DEPTH + CURRMOVE + BEST + TOTALS},
    };
    for (const Case& c : cases) {
        engine->outputMask = c.mask;
        EXPECT_EQ(sendSearchLines(), c.printed) << "mask " << c.mask;
    }
}

// The options switch the categories one by one.
TEST_F(SearchOutput, OptionsSwitchTheCategories) {
    // The steps below build on each other from this starting mask, so their order matters.
    EXPECT_EQ(engine->outputMask, 10);
    EXPECT_EQ(sendSearchLines(), DEPTH + BEST + TOTALS);

    EXPECT_EQ(run("setoption name Output Current Move Info value true"), "");
    EXPECT_EQ(sendSearchLines(), DEPTH + CURRMOVE + BEST + TOTALS);
    // Switched off again, so the next check sees only the effect of the depth option.
    EXPECT_EQ(run("setoption name Output Current Move Info value false"), "");

    EXPECT_EQ(run("setoption name Output Search Depth Info value false"), "");
    EXPECT_EQ(sendSearchLines(), BEST + TOTALS);

    EXPECT_EQ(run("setoption name Output Total Time and Nodes value false"), "");
    EXPECT_EQ(sendSearchLines(), BEST);
}

// Quiet mode drops everything that goes through send, the best move too;
// the flag counts only when it is exactly 1.
TEST_F(SearchOutput, QuietModeDropsEverything) {
    for (int mask : {0, 10, 15}) {
        engine->outputMask = mask;
        engine->quiet = 1;
        EXPECT_EQ(sendSearchLines(), "") << "mask " << mask;
    }
    // The loop leaves the mask at 15, which would let the current-move line through as well.
    engine->outputMask = 10;
    engine->quiet = 2;
    EXPECT_EQ(sendSearchLines(), DEPTH + BEST + TOTALS);
}

// Replies and messages are written directly and always appear.
TEST_F(SearchOutput, SendLineIsNeverFiltered) {
    // Both filters are at their strictest here: through send, not even the best move would appear.
    engine->quiet = 1;
    engine->outputMask = 0;
    ::testing::internal::CaptureStdout();
    sendLine("bestmove (none) ponder (none)");
    sendLine("readyok");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "bestmove (none) ponder (none)\nreadyok\n");
    // The reply to a dispatched command gets past the filters too, so a quiet engine still answers
    // isready.
    EXPECT_EQ(run("isready"), "readyok\n");
}

}  // namespace
