// The benchmark runner and its reports: which lines a run takes and how its
// files are named, the report lines against worked figures, the result-file
// record and reading it back, and comparisons of two runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/notation.h"
#include "tests/engine_process.h"
#include "tools/benchmark.h"

namespace {

namespace fs = std::filesystem;

// Turns the rows of a run back into indexes of BENCHMARK_EPDS, so that a test can state the
// expected choice as plain numbers. The outer loop goes over the rows, so the result keeps the
// order of the run. A row whose text matches no stored line adds nothing and shows up as a result
// that is too short.
std::vector<int> linesTaken(const BenchmarkRunner& runner) {
    std::vector<int> taken;
    for (int i = 0; i < runner.positionCount; ++i)
        for (int k = 0; k < BENCHMARK_EPD_COUNT; ++k)
            if (runner.rows[i].info.epd == BENCHMARK_EPDS[k]) taken.push_back(k);
    return taken;
}

// Finds a legal move of the row's position by its coordinate text.
u32 moveIn(const BenchRecord& row, const std::string& text) {
    // A board of its own keeps the caller's board as it was.
    Board board;
    // Called only for its effect on the board, which must hold the row's position before the move
    // text can be read; the returned value is not needed.
    parseEpdBestMove(board, row.info.epd);
    const Move move = board.parseMoveText(text);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. A bad text
    // marks the test as failed, but the move is still returned and the caller goes on.
    EXPECT_TRUE(move != 0 && board.isLegalMove(move)) << text;
    return move;
}

TEST(BenchmarkRunner, CountRunsSpreadOverTheLines) {
    Board board;
    const struct {
        int count;
        std::vector<int> lines;
        std::string name;
    } cases[] = {
        {3, {0, 3, 6}, "bm_v30-658_p3_t10000"},
        {4, {0, 2, 4, 6}, "bm_v30-658_p4_t10000"},
        {7, {0, 1, 2, 3, 4, 5, 6}, "bm_v30-658_p7_t10000"},
        {1, {0}, "bm_v30-658_p1_t10000"},
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "bm_v30-658_p10_t10000"},
        {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "bm_v30-658_p10_t10000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The time of 0 stands for the default, which is why the expected names end in t10000.
        BenchmarkRunner runner(&board, c.count, 0);
        EXPECT_EQ(linesTaken(runner), c.lines);
        EXPECT_EQ(runner.name, c.name);
        // A count run has no range, which both indexes show as -1; a range run holds its first and
        // last line there.
        EXPECT_EQ(runner.fromIndex, -1);
        EXPECT_EQ(runner.toIndex, -1);
        // The board ends at the last line taken, whose key the row keeps.
        EXPECT_EQ(runner.rows[runner.positionCount - 1].key, board.state().key);
    }
}

TEST(BenchmarkRunner, RangeRunsAndTheirNames) {
    Board board;
    const struct {
        int from, to;
        std::vector<int> lines;
        std::string name;
    } cases[] = {
        {2, 5, {2, 3, 4, 5}, "bm_v30-658_pidx2-5_t10000"},
        {7, 3, {3}, "bm_v30-658_pidx3-3_t10000"},
        {5, 12, {5, 6, 7, 8, 9}, "bm_v30-658_pidx5-9_t10000"},
        {0, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "bm_v30-658_pidx0-9_t10000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BenchmarkRunner runner = BenchmarkRunner::forRange(&board, c.from, c.to, 0);
        EXPECT_EQ(linesTaken(runner), c.lines);
        EXPECT_EQ(runner.name, c.name);
        EXPECT_EQ(runner.fromIndex, c.lines.front());
        EXPECT_EQ(runner.toIndex, c.lines.back());
    }
}

// The limit each position is searched with is the one the reports state: a
// time of 0 or less takes the default time, a depth run searches at least
// one ply, and a small time stays a time.
TEST(BenchmarkRunner, SearchLimitMatchesTheReport) {
    // One value goes through three outputs here: the search command, the file name and the header
    // line. The name puts t before the value in timed runs and depth runs alike.
    Board board;
    const struct {
        int value;
        bool byDepth;
        std::string go, name, running;
    } cases[] = {
        {0, false, "go movetime 10000", "bm_v30-658_p1_t10000", "Running benchmark on 1 positions for 10.000 ms"},
        {-5, false, "go movetime 10000", "bm_v30-658_p1_t10000", "Running benchmark on 1 positions for 10.000 ms"},
        {15, false, "go movetime 15", "bm_v30-658_p1_t15", "Running benchmark on 1 positions for 15 ms"},
        {25, true, "go depth 25", "bm_v30-658_p1_t25", "Running benchmark on 1 positions with depth 25"},
        {8, true, "go depth 8", "bm_v30-658_p1_t8", "Running benchmark on 1 positions with depth 8"},
        {0, true, "go depth 1", "bm_v30-658_p1_t1", "Running benchmark on 1 positions with depth 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        const BenchmarkRunner runner(&board, 1, c.value, c.byDepth);
        EXPECT_EQ(runner.goCommand(), c.go);
        EXPECT_EQ(runner.name, c.name);
        std::vector<std::string> lines;
        // A fixed date text is passed, so the header does not depend on the clock.
        runner.headerLines(lines, "3-1-2016-14-5");
        // Must stop the test if it fails, as lines[1] is read next. Three is the length of a depth
        // run's header; a timed run has one line more, the estimate.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], c.running);
    }
}

// The same spacing as in a count run, but with a different meaning of 0: here a count of 0 or less
// lists nothing, while the runner takes every line for a count of 0.
TEST(BenchmarkRunner, SpacedLineLists) {
    std::vector<std::string> list;
    listSpacedEpds(3, list);
    EXPECT_EQ(list, (std::vector<std::string>{BENCHMARK_EPDS[0], BENCHMARK_EPDS[3], BENCHMARK_EPDS[6]}));
    list.clear();
    // A run of more positions than are stored takes each stored line once.
    listSpacedEpds(20, list);
    EXPECT_EQ(list, std::vector<std::string>(BENCHMARK_EPDS, BENCHMARK_EPDS + BENCHMARK_EPD_COUNT));
    // Without this the ten lines of the call before would still be in the list, and the check for
    // an empty list could not pass. Both calls below share the one check.
    list.clear();
    listSpacedEpds(0, list);
    listSpacedEpds(-4, list);
    EXPECT_TRUE(list.empty());
}

TEST(BenchmarkRunner, StoredResultsAndTheirRows) {
    Board board;
    BenchmarkRunner runner(&board, 3, 10000);
    EXPECT_EQ(runner.epdText(1), BENCHMARK_EPDS[3]);
    EXPECT_EQ(runner.epdText(3), "");

    // The arguments after the move are the whole time, the time to the best move, the nodes, the
    // ply and the score. The mask cuts the stored solution down to its move bits, the form in
    // which a searched move is handed over.
    runner.storeResult(0, runner.rows[0].info.bestMove & MOVE_MASK, 5000, 1234, 2345678, 15, 35);
    runner.storeResult(1, moveIn(runner.rows[1], "g2g3"), 10000, 300, 999, 9, -12);
    runner.storeResult(5, 1, 1, 1, 1, 1, 1);  // beyond the run: ignored
    // The rows array has room beyond the three positions of the run, so row 5 can be read to show
    // that nothing was written to it.
    EXPECT_EQ(runner.rows[5].result.nodes, 0u);
    // The points come from comparing the move with the row's own data: 10 for the solution, 4 for
    // the credited alternative g2g3, together 14.
    EXPECT_EQ(runner.rows[0].result.points, 10u);
    EXPECT_EQ(runner.rows[1].result.points, 4u);
    EXPECT_EQ(runner.totalPoints(), 14);

    EXPECT_EQ(benchmarkTableHeader(), " Pos EPD bm   qel  Y/N      ms  ply      nodes   pts  score");
    // A solved row shows the time to the best move, an unsolved one the
    // whole time.
    EXPECT_EQ(runner.resultLine(0), "   0  f4f5   f4f5  Yes   1.234   15   2.345 kN    10  cp 35");
    // Nodes are shown in whole thousands, rounded down, so 999 becomes 0 kN. The first column is
    // the row number in the run, not the index of the stored line, which is 3 here.
    EXPECT_EQ(runner.resultLine(1), "   1  b4b5   g2g3  No   10.000    9       0 kN     4  cp -12");
    EXPECT_EQ(runner.resultLine(3), "");
}

TEST(BenchmarkReport, HeaderLines) {
    Board board;
    // The old entry must be gone afterwards: headerLines replaces the content of the list instead
    // of adding to it.
    std::vector<std::string> lines = {"stale"};
    BenchmarkRunner(&board, 10, 10000).headerLines(lines, "3-1-2016-14-5");
    // The estimate is positions times time per position: 10 x 10,000 ms = 100 s, or 00:01:40.
    EXPECT_EQ(lines, (std::vector<std::string>{"Benchmark run 3-1-2016-14-5 with engine Qel 3.0 v658 x32",
                                               "Running benchmark on 10 positions for 10.000 ms",
                                               "Estimated running time 00:01:40", ""}));
    // 3 x 3,600,000 ms = 3 hours.
    BenchmarkRunner(&board, 3, 3600000).headerLines(lines, "d");
    EXPECT_EQ(lines[2], "Estimated running time 03:00:00");
    // A search by depth has no known duration, so the estimate line is left out and three lines
    // remain.
    BenchmarkRunner(&board, 10, 8, true).headerLines(lines, "d");
    EXPECT_EQ(lines, (std::vector<std::string>{"Benchmark run d with engine Qel 3.0 v658 x32",
                                               "Running benchmark on 10 positions with depth 8", ""}));
}

TEST(BenchmarkReport, DateText) {
    // Day, month, year, hour and minute, without leading zeros.
    EXPECT_EQ(utcDateText(UtcTime{2016, 1, 3, 14, 5}), "3-1-2016-14-5");
    EXPECT_EQ(utcDateText(UtcTime{1999, 12, 31, 0, 0}), "31-12-1999-0-0");

    // The clock agrees with the C library's UTC calendar (read on both sides,
    // in case a minute turns in between).
    auto libraryText = [] {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        gmtime_r(&now, &t);
        // The C library counts years from 1900 and months from 0, hence the two corrections.
        return utcDateText(UtcTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min});
    };
    const std::string before = libraryText();
    const std::string ours = utcDateText();
    const std::string after = libraryText();
    EXPECT_TRUE(ours == before || ours == after) << ours;
}

TEST(BenchmarkReport, EpdIds) {
    const char* const ids[] = {"Undermine.001", "Undermine.002", "Undermine.003", "Undermine.004", "Undermine.005",
                               "Undermine.006", "Undermine.007", "Undermine.008", "Undermine.009", "Undermine.010"};
    for (int i = 0; i < BENCHMARK_EPD_COUNT; ++i) EXPECT_EQ(epdId(BENCHMARK_EPDS[i]), ids[i]);
    // A line without an id gives an empty text.
    EXPECT_EQ(epdId("8/8/8/8/8/8/8/8 w - - bm e4;"), "");
    // When the closing quote is missing, the id runs to the end of the line.
    EXPECT_EQ(epdId("x id \"open"), "open");
}

// A run of ten rows with worked figures: seven solved (5 s to the move of
// 20 s), two credited alternatives (2 and 5 points), one move of no credit.
class TenRowRun : public ::testing::Test {
protected:
    // Points add up to 7 x 10 + 2 + 5 + 0 = 77. The stored whole time of 20,000 ms differs on
    // purpose from the run's 1,000 ms per position, so the tests can tell which of the two a
    // report line uses.
    void SetUp() override {
        for (int i = 0; i < 10; ++i) {
            const BenchRecord& row = run.rows[i];
            if (i < 7)
                run.storeResult(i, row.info.bestMove & MOVE_MASK, 20000, 5000, 1500000, 12, 30);
            else if (i < 9)
                run.storeResult(i, row.info.alternatives[0] & MOVE_MASK, 20000, 15000, 1000000, 10, 0);
            else
                run.storeResult(i, moveIn(row, "h2h4"), 20000, 15000, 500000, 8, -40);
        }
    }

    // Must be declared before the runner, which takes its address; members are built in the order
    // of their declaration.
    Board board;
    BenchmarkRunner run{&board, 10, 1000};
};

// The figures come from the stored rows. Total time is 10 x 20 s = 200 s, and 13,000,000 nodes
// over it give 65,000 nps. An unsolved row counts with its whole time in the average solution
// time: (7 x 5 + 3 x 20) / 10 = 9.5, shown as 9 sec. The plies are (7 x 12 + 2 x 10 + 8) / 10 =
// 11.2.
TEST_F(TenRowRun, SummaryLines) {
    std::vector<std::string> lines = {"stale"};
    run.summaryLines(lines);
    const std::vector<std::string> expected = {
        "",
        "Summary:",
        "------------------------------------------",
        "",
        "Benchmark run on 10 positions for 1.000 ms",
        "Total Benchmark Time 200 sec",
        "Solved positions   : 7/10  (70%)",
        "Awarded points     : 77/100  (77%)",
        "Good moves (1+ pts): 9/10  (90%)",
        "Avg. solution time : 9 sec",
        "Total Nodes        : 13.000 kN",
        "Avg. speed         : 65.000 nps",
        "Avg. reached ply   : 11.2 ply",
        "",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(TenRowRun, ModuleLinesOfACountRun) {
    std::vector<std::string> lines;
    run.moduleLines(lines);
    // The title, ten modules and an empty closing line. Module k therefore stands at index k + 1.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front(), "Sub Totals per Module");
    EXPECT_EQ(lines[1], "Modul 0   Solved : 1/1   (100%)");
    // Row 7 earned 2 points for its alternative, but only the solution itself counts as solved.
    EXPECT_EQ(lines[8], "Modul 7   Solved : 0/1   (0%)");
    EXPECT_EQ(lines.back(), "");
}

TEST_F(TenRowRun, ComparisonWithAnotherRun) {
    BenchRecord other[BENCHMARK_MAX_ROWS];
    for (int i = 0; i < 10; ++i) other[i] = run.rows[i];
    // Row 0 plays a 3-point move instead of its solution (5 s to it of 20 s),
    // row 7 the solution instead of a 2-point move (at 15 s).
    other[0].result.move = other[0].info.alternatives[1] & MOVE_MASK;
    // Only the moves are changed, and the points stored in the copied rows stay as they were. The
    // expected 78 = 77 - 10 + 3 - 2 + 10 thus holds only if the comparison works out the points
    // from the moves again.
    other[7].result.move = other[7].info.bestMove & MOVE_MASK;
    // Raises the total to 13,200,000 nodes in the same 200 s, which is 66,000 nps and a difference
    // of 1,000.
    other[9].result.nodes += 200000;

    std::vector<std::string> lines;
    // The runner's own rows are BM-1 and the rows passed in are BM-2. Row 7 is newly solved and
    // row 0 is lost, so both still have 7 solved. The average solution time of BM-2 is (6 x 5 + 15
    // + 3 x 20) / 10 = 10.5, shown as 10 sec.
    run.compareLines(other, 10, lines);
    const std::vector<std::string> expected = {
        "",
        "Positional Differences:",
        "------------------------------------------",
        "",
        "additional positions solved:",
        "Undermine.008",
        "",
        "positions solved not any longer:",
        "Undermine.001",
        "",
        "Comparison Summary:",
        "------------------------------------------",
        "",
        "Benchmark run on 10 positions for 1.000 ms",
        "",
        "\t\t     BM-1                BM-2",
        "Solved positions   : 7/10  (70%)         7/10  (70%)",
        "Awarded points     : 77/100  (77%)       78/100  (78%)",
        "Good moves (1+ pts): 9/10  (90%)         9/10  (90%)",
        "Avg. solution time : 9 sec               10 sec",
        "Total Nodes        : 13.000 kN           13.200 kN",
        "Avg. speed         : 65.000 nps          66.000 nps",
        "Avg. reached ply   : 11.2 ply            11.2 ply",
        "",
        "Speed Differenz    : 1.000 nps",
    };
    EXPECT_EQ(lines, expected);

    // With itself: no differences at all.
    run.compareLines(run.rows, 10, lines);
    // Index 4 is the heading of the newly solved positions. With none to list, the empty line
    // follows at once and the next heading moves up to index 6.
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "positions solved not any longer:");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines.back(), "Speed Differenz    : 0 nps");

    // Runs of different sizes are not compared.
    run.compareLines(other, 3, lines);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"", "Number of positions do not match!. Benchmarks are not comparable!"}));
}

// The worked fractions: 2 of 3 solved in one module, 38 plies over 3 rows.
TEST(BenchmarkReport, FractionalFigures) {
    Board board;
    BenchmarkRunner range = BenchmarkRunner::forRange(&board, 0, 2, 1000);
    for (int i = 0; i < 3; ++i) {
        const u32 move =
            i < 2 ? range.rows[i].info.bestMove & MOVE_MASK : range.rows[i].info.alternatives[0] & MOVE_MASK;
        range.storeResult(i, move, 1000, 500, 10000, i == 0 ? 12 : 13, 0);
    }
    std::vector<std::string> lines;
    range.moduleLines(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Sub Totals per Module", "Modul 0   Solved : 2/3   (66.6667%)", ""}));
    range.summaryLines(lines);
    // (12 + 13 + 13) / 3, printed with its fraction.
    EXPECT_EQ(lines[12], "Avg. reached ply   : 12.6667 ply");
    // The summary rounds 2/3 down to a whole percentage, while the module line above shows
    // 66.6667%.
    EXPECT_EQ(lines[6], "Solved positions   : 2/3  (66%)");

    // A count run of three spreads its rows over modules 3, 6 and 9.
    BenchmarkRunner count(&board, 3, 1000);
    // No result has been stored in this runner, so its rows count as unsolved.
    count.moduleLines(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Sub Totals per Module", "Modul 3   Solved : 0/1   (0%)",
                                               "Modul 6   Solved : 0/1   (0%)", "Modul 9   Solved : 0/1   (0%)", ""}));
}

// Runs of no time and of no rows show 0 where a figure would divide by zero.
TEST(BenchmarkReport, EmptyFiguresAreZero) {
    Board board;
    BenchmarkRunner fast(&board, 2, 1, true);
    // The whole time is 0 in both rows, so 120 nodes would be divided by 0 seconds. The move 0
    // stands for no move.
    fast.storeResult(0, 0, 0, 0, 50, 1, 0);
    fast.storeResult(1, 0, 0, 0, 70, 1, 0);
    std::vector<std::string> lines;
    fast.summaryLines(lines);
    EXPECT_EQ(lines[4], "Benchmark run on 2 positions with depth 1");
    EXPECT_EQ(lines[11], "Avg. speed         : 0 nps");

    BenchmarkRunner empty(&board, 1, 1);
    // Set by hand, because a count of 0 given to the constructor would take all ten lines. Loading
    // a missing or empty result file leaves a runner in this state too.
    empty.positionCount = 0;
    empty.summaryLines(lines);
    EXPECT_EQ(lines[4], "Benchmark run on 1 positions for 1 ms");
    // The summary shows 1 position for a run without rows, so its fractions have a divisor other
    // than 0.
    EXPECT_EQ(lines[6], "Solved positions   : 0/1  (0%)");
    EXPECT_EQ(lines[11], "Avg. speed         : 0 nps");
    empty.moduleLines(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Sub Totals per Module", ""}));
    BenchRecord none[BENCHMARK_MAX_ROWS];
    // The count of 0 equals the runner's own, so the comparison gets past the size check and
    // reaches the speed line.
    empty.compareLines(none, 0, lines);
    EXPECT_EQ(lines.back(), "Speed Differenz    : 0 nps");
}

TEST(BenchmarkFiles, RecordLayout) {
    // Seven fields of four bytes: the move, the whole time, the time to the best move, the nodes,
    // the ply, the score and the points. Values with four different bytes reveal a wrong byte
    // order, and the negative score tests the sign.
    const BenchResult result{0x11223344, 1, 2, 0x01020304, 4, -2, 10};
    unsigned char bytes[BENCH_RESULT_BYTES];
    encodeBenchResult(result, bytes);
    // The lowest byte comes first in every field, and -2 is stored in two's complement as fe ff ff
    // ff. Result files already written can only be read back while this layout stays the same.
    const unsigned char expected[BENCH_RESULT_BYTES] = {
        0x44, 0x33, 0x22, 0x11, 1, 0, 0, 0, 2, 0, 0, 0, 4, 3, 2, 1, 4, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 10, 0, 0, 0};
    for (int k = 0; k < BENCH_RESULT_BYTES; ++k) EXPECT_EQ(bytes[k], expected[k]) << "byte " << k;
    const BenchResult back = decodeBenchResult(bytes);
    EXPECT_EQ(back.move, result.move);
    EXPECT_EQ(back.nodes, result.nodes);
    EXPECT_EQ(back.score, -2);
    EXPECT_EQ(back.points, 10u);
}

class ResultFiles : public ::testing::Test {
protected:
    // Saving writes to the current directory under the runner's name, so the tests move into a
    // directory of their own. The old path has to be read before the change.
    void SetUp() override {
        dir = makeWorkDir("benchmark_files");
        previous = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        // Leave the directory before deleting it, or the process would be left with a current
        // directory that no longer exists.
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    // A file of count records, record i with move i + 1 and 1,750 + i ms,
    // and extra bytes after them.
    static void writeRecords(const std::string& name, int count, int extra = 0) {
        std::ofstream out(name, std::ios::binary);
        unsigned char bytes[BENCH_RESULT_BYTES];
        for (int i = 0; i < count; ++i) {
            // Moves start at 1, so a record read from the file differs from an empty row and its
            // move tells its place in the file.
            encodeBenchResult(BenchResult{u32(i + 1), u32(1750 + i), 3, 4000, 5, 6, 7}, bytes);
            out.write(reinterpret_cast<const char*>(bytes), BENCH_RESULT_BYTES);
        }
        // Fewer than 28 extra bytes form the start of a record that is cut off.
        for (int i = 0; i < extra; ++i) out.put('x');
    }

    // Reads the file into a fresh one-position runner, with what it prints.
    static int load(BenchmarkRunner& runner, const std::string& name, std::string& printed) {
        ::testing::internal::CaptureStdout();
        // Whatever the load prints is caught, so the tests can check the message as well as the
        // count.
        const int count = runner.loadResults(name);
        printed = ::testing::internal::GetCapturedStdout();
        return count;
    }

    std::string dir;
    fs::path previous;
    Board board;
};

TEST_F(ResultFiles, SavedRunReadsBack) {
    BenchmarkRunner run(&board, 3, 10000);
    for (int i = 0; i < 3; ++i)
        run.storeResult(i, run.rows[i].info.bestMove & MOVE_MASK, 9876 + i, 100, 123456, 14, 20 * i);
    run.saveBinary();
    run.saveReport();
    // 3 records x 28 bytes; the file has no header.
    EXPECT_EQ(fs::file_size("bm_v30-658_p3_t10000.bin"), 84u);

    // The report holds the header, summary, modules, table header and rows.
    const std::vector<std::string> report = splitLines(readFile("bm_v30-658_p3_t10000.txt"));
    std::vector<std::string> lines, expected;
    run.headerLines(lines);
    // The first header line holds the date, which may have changed since the report was saved. It
    // is left out here and checked below by its beginning only.
    expected.insert(expected.end(), lines.begin() + 1, lines.end());
    run.summaryLines(lines);
    expected.insert(expected.end(), lines.begin(), lines.end());
    run.moduleLines(lines);
    expected.insert(expected.end(), lines.begin(), lines.end());
    expected.push_back(benchmarkTableHeader());
    for (int i = 0; i < 3; ++i) expected.push_back(run.resultLine(i));
    // The one line more in the report is the title with the date.
    ASSERT_EQ(report.size(), expected.size() + 1);
    EXPECT_EQ(report[0].rfind("Benchmark run ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(report.begin() + 1, report.end()), expected);

    // Read back, the rows are lines 0, 3 and 6 again with their results, and
    // the time per position is the first time rounded down to 500 ms.
    BenchmarkRunner back(&board, 1, 1);
    std::string printed;
    EXPECT_EQ(load(back, "bm_v30-658_p3_t10000.bin", printed), 3);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(back.positionCount, 3);
    // The first row took 9,876 ms, which holds 19 whole steps of 500 ms.
    EXPECT_EQ(back.perPosition, 9500);
    EXPECT_EQ(linesTaken(back), (std::vector<int>{0, 3, 6}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.rows[i].result.move, run.rows[i].result.move);
        EXPECT_EQ(back.rows[i].result.elapsedMs, run.rows[i].result.elapsedMs);
        EXPECT_EQ(back.rows[i].result.score, run.rows[i].result.score);
        // A record has no field for the position or its solution, so equal solutions and keys show
        // that the rows were set up again from the stored lines.
        EXPECT_EQ(back.rows[i].info.bestMove, run.rows[i].info.bestMove);
        EXPECT_EQ(back.rows[i].key, run.rows[i].key);
    }
    run.summaryLines(lines);
    std::vector<std::string> backLines;
    back.summaryLines(backLines);
    // Starts after index 4, the line with the time per position: it says 10.000 ms for the saved
    // run and 9.500 ms for the loaded one. The other figures depend on the stored results alone.
    for (size_t k = 5; k < lines.size(); ++k) EXPECT_EQ(backLines[k], lines[k]);
}

TEST_F(ResultFiles, ShortLongMissingAndEmptyFiles) {
    std::string printed;
    const struct {
        int records, extra;
        int read;
        std::string message;
    } cases[] = {
        {3, 5, 3, "File f.bin ends inside a record: 3 whole records read\n"},
        {0, 27, 0, "File f.bin ends inside a record: 0 whole records read\n"},
        {2, 0, 2, ""},
        {11, 0, 10, ""},
        {0, 0, 0, ""},
    };
    // A cut-off record at the end is dropped with a message, and the whole ones before it are
    // kept. Of eleven records only ten are read, one per stored line, without a message. An empty
    // file is no error and prints nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records * 28 + c.extra);
        writeRecords("f.bin", c.records, c.extra);
        BenchmarkRunner runner(&board, 1, 1);
        EXPECT_EQ(load(runner, "f.bin", printed), c.read);
        EXPECT_EQ(printed, c.message);
        EXPECT_EQ(runner.positionCount, c.read);
        // 1,750 ms rounds down to 1,500. With no record to take a time from, the 1 given to the
        // constructor stays.
        EXPECT_EQ(runner.perPosition, c.read ? 1500 : 1);
        // With nothing read the index would be -1.
        if (c.read) {
            // Record i holds move i + 1, so the last row read must hold the count itself. For the
            // file of eleven this is 10, which shows that the surplus record is the last one.
            EXPECT_EQ(runner.rows[c.read - 1].result.move, u32(c.read));
        }
    }

    BenchmarkRunner runner(&board, 1, 1);
    EXPECT_EQ(load(runner, "missing.bin", printed), 0);
    EXPECT_EQ(printed, "File missing.bin not found\n");
    // The runner was built with one position; a failed load empties it instead of leaving the old
    // row in place.
    EXPECT_EQ(runner.positionCount, 0);
}

}  // namespace
