// "bench": the built-in positions, the report's rows and columns, and the
// command through the real binary, where it ends the program by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/notation.h"
#include "tests/engine_process.h"
#include "tools/bench.h"
#include "tools/test_positions.h"

namespace {

const std::string RULE_78(78, '-');
const std::string TABLE_RULE = " ----------------------------------------------------------";

// Every position sets up, and every expected move names a legal move of it as
// the report writes moves.
TEST(BenchPositions, ExpectedMovesAreLegal) {
    Board board;
    for (const BenchPosition& position : BENCH_POSITIONS) {
        SCOPED_TRACE(position.fen);
        EXPECT_EQ(position.depth, 15);
        ASSERT_EQ(checkFen(position.fen), 0);
        ASSERT_EQ(board.setFen(position.fen), 0);
        MoveList* moves = board.fillMoveList(0);
        std::vector<std::string> legal;
        for (u32 k = 0; k < moves->count; ++k) legal.push_back(moveToShortSan(moves->slots[k]));
        moves->count = 0;
        std::istringstream expected(position.bestMoves);
        int count = 0;
        for (std::string san; expected >> san; ++count)
            EXPECT_NE(std::find(legal.begin(), legal.end(), san), legal.end()) << san;
        EXPECT_GE(count, 1);
    }
}

TEST(BenchReport, SolvedIsASubstringTest) {
    Board board;
    ASSERT_EQ(board.setFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"), 0);
    const Move castle = board.parseMoveText("e1g1");
    ASSERT_EQ(board.setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 0);
    const struct {
        Move move;
        const char* expected;
        bool solved;
    } cases[] = {
        {board.parseMoveText("e2e4"), "d4 e4 Nf3", true},
        {board.parseMoveText("g1f3"), "d4 e4 Nf3", true},
        {board.parseMoveText("f2f3"), "d4 e4 Nf3", true},  // "f3" lies inside "Nf3"
        {board.parseMoveText("b1c3"), "d4 e4 Nf3", false},
        {castle, "Kg1", true},
        {castle, "O-O", false},
        {0, "d4 e4 Nf3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isBenchSolved(c.move, c.expected), c.solved) << moveToString(c.move);
}

// The columns end under the header: nodes at 20, time at 32, the move from
// 39, the score at 51 and "Yes"/"No " at 59.
TEST(BenchReport, RowColumns) {
    Board board;
    ASSERT_EQ(board.setFen("1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b"), 0);
    const Move qd1 = board.parseMoveText("d6d1");
    const std::string header = " #          nodes           time      move    score  solved";
    const std::string row = benchRowText(2, 1234567, 2345, qd1, 125, true);
    EXPECT_EQ(row, " #   2     1.234.567       2.345 ms   Qd1       125     Yes");
    EXPECT_EQ(row.find("1.234.567") + 9, 20u);
    EXPECT_EQ(row.find("2.345") + 5, 32u);
    EXPECT_EQ(row.find("Qd1"), 38u);
    EXPECT_EQ(row.find("125") + 3, 51u);
    EXPECT_EQ(row.size(), 59u);
    EXPECT_EQ(header.size(), 59u);
    EXPECT_EQ(TABLE_RULE.size(), 59u);

    EXPECT_EQ(benchRowText(30, 5, 0, qd1, -35, false), " #  30             5           0 ms   Qd1       -35     No ");
    EXPECT_EQ(benchRowText(9, 5, 0, qd1, 1250, false), " #   9             5           0 ms   Qd1     1.250     No ");
    EXPECT_EQ(benchTotalText(9160097, 10632, 861478, 22),
              " Total     9.160.097      10.632 ms     861.478 nps   22/30");
}

// The rows, in order, of the report that follows the title line.
std::vector<std::string> reportRows(const std::vector<std::string>& lines, size_t title) {
    std::vector<std::string> rows;
    for (size_t k = title + 5; k < lines.size() && lines[k].rfind(" #  ", 0) == 0; ++k) rows.push_back(lines[k]);
    return rows;
}

u64 digitsOf(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? 0 : std::stoull(digits);
}

// Each position's search is stopped at its first poll: the run goes on with
// the next position, prints the full report and ends the program without a
// "quit". Each row holds the nodes of its own search.
TEST(BenchCommand, StoppedSearchesStillGiveTheFullReport) {
    std::string input = "bench\n";
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) input += "stop\n";
    const EngineRun run = runEngine(input, false, 240000);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = splitLines(run.output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Running Qel benchmark...");

    // Per position: an empty line, a rule, the heading and a rule, then the
    // search's own output ending in the totals line.
    std::vector<u64> searchNodes;
    size_t k = 2;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        ASSERT_LT(k + 3, lines.size());
        EXPECT_EQ(lines[k], "");
        EXPECT_EQ(lines[k + 1], RULE_78);
        EXPECT_EQ(lines[k + 2], "Pos. " + std::to_string(i + 1) + "/30  " + BENCH_POSITIONS[i].fen + "  depth : 15");
        EXPECT_EQ(lines[k + 3], RULE_78);
        k += 4;
        while (k < lines.size() && lines[k].rfind("info time ", 0) != 0) ++k;
        ASSERT_LT(k, lines.size());
        std::istringstream totals(lines[k]);
        std::string word;
        u64 nodes = 0;
        while (totals >> word)
            if (word == "nodes") totals >> nodes;
        searchNodes.push_back(nodes);
        ++k;
    }

    ASSERT_LT(k + 5, lines.size());
    EXPECT_EQ(lines[k], "");
    EXPECT_EQ(lines[k + 1], "Benchmark results for Qel 3.0 v658 x32");
    EXPECT_EQ(lines[k + 2], "");
    EXPECT_EQ(lines[k + 3], TABLE_RULE);
    EXPECT_EQ(lines[k + 4], " #          nodes           time      move    score  solved");
    EXPECT_EQ(lines[k + 5], TABLE_RULE);
    const std::vector<std::string> rows = reportRows(lines, k + 1);
    ASSERT_EQ(rows.size(), size_t(BENCH_POSITION_COUNT));
    const std::regex rowPattern(R"( #  [ \d]\d   [ .\d]{11}     [ .\d]{7} ms   .{5}  [ .\d-]{6}     (Yes|No ))");
    u64 total = 0;
    int solved = 0;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        SCOPED_TRACE(rows[i]);
        EXPECT_TRUE(std::regex_match(rows[i], rowPattern));
        EXPECT_EQ(digitsOf(rows[i].substr(4, 2)), u64(i + 1));
        EXPECT_EQ(digitsOf(rows[i].substr(9, 11)), searchNodes[i]);
        total += searchNodes[i];
        solved += rows[i].substr(56) == "Yes";
    }
    const size_t end = k + 6 + rows.size();
    ASSERT_EQ(lines.size(), end + 3);
    EXPECT_EQ(lines[end], TABLE_RULE);
    const std::string& totalRow = lines[end + 1];
    EXPECT_TRUE(
        std::regex_match(totalRow, std::regex(R"( Total   [ .\d]{11}     [ .\d]{7} ms  [ .\d]{10} nps  [ \d]{3}/30)")))
        << totalRow;
    EXPECT_EQ(digitsOf(totalRow.substr(9, 11)), total);
    EXPECT_EQ(digitsOf(totalRow.substr(54, 3)), u64(solved));
    EXPECT_EQ(lines[end + 2], TABLE_RULE);
}

// A "quit" ends the run at once: the running search sends its best move and
// the program ends without a report.
TEST(BenchCommand, QuitEndsTheRun) {
    const EngineRun run = runEngine("bench\nquit\n", false, 60000);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("\nbestmove "), std::string::npos);
    EXPECT_EQ(run.output.find("Benchmark results"), std::string::npos);
    EXPECT_EQ(run.output.find("Pos. 2/30"), std::string::npos);
}

}  // namespace
