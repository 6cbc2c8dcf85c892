// "benchmark" through the real binary: a run with its rows, summary and the
// two files, reading and comparing those files, the options that only show
// lines, and every way of asking for the usage text. The searches are ended
// by "stop" at their first poll, so a run takes moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/format.h"
#include "core/notation.h"
#include "tests/engine_process.h"
#include "tools/benchmark.h"
#include "tools/test_positions.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> USAGE = {
    "usage: benchmark [options] | -show <number> | -info | -read <fn> | -compare <fn1 fn2>",
    "  options:",
    "  -cnt  <number>      number of benchmark positions (default all)",
    "  -idx  <from to>     use benchmark positions from - to",
    "  -time <number>      time per position in ms (default 10.000 ms",
    "  -depth <number>\t   use depth instead of time",
    "  -nosave             don't save the results to a file",
    "  -show <number>      tell the stored EPD for that position",
    "  -showall <count>    tell the stored EPDs that are processed",
    "  -info               tell the number of stored positions",
    "  -read <filename>    read/display a previous benchmark summary",
    "  -compare <fn1 fn2>  compare two filed benchmarks",
    "  -quiet              output only the total points",
};

std::string stops(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "stop\n";
    return text;
}

// The output lines after the banner.
std::vector<std::string> replyOf(const EngineRun& run) {
    std::vector<std::string> lines = splitLines(run.output);
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

std::vector<std::string> slice(const std::vector<std::string>& lines, size_t from, size_t count) {
    if (from >= lines.size()) return {};
    return std::vector<std::string>(lines.begin() + from, lines.begin() + std::min(lines.size(), from + count));
}

size_t indexOf(const std::vector<std::string>& lines, const std::string& wanted) {
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == wanted) return k;
    return lines.size();
}

class BenchmarkCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeWorkDir("benchmark_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void TearDown() override { fs::remove_all(dir); }

    EngineRun run(const std::string& input) {
        EngineRun result = runEngine(input, true, 120000, dir);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0);
        return result;
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string path(const std::string& name) const { return (fs::path(dir) / name).string(); }

    std::string dir;
};

// Three positions are lines 0, 3 and 6. The console shows the header, the
// rows, the summary and the modules; the report file holds the same lines,
// the ".bin" file three records of 28 bytes that decode to the rows shown.
// Read back, the file gives the same summary; compared with itself, no
// difference.
TEST_F(BenchmarkCommand, RunFilesReadAndCompare) {
    const std::vector<std::string> out = replyOf(run("benchmark -cnt 3\n" + stops(3)));
    ASSERT_GE(out.size(), 27u);
    EXPECT_TRUE(
        std::regex_match(out[0], std::regex(R"(Benchmark run \d+-\d+-\d+-\d+-\d+ with engine Qel 3\.0 v658 x32)")));
    EXPECT_EQ(slice(out, 1, 4), (std::vector<std::string>{
                                    "Running benchmark on 3 positions for 10.000 ms", "Estimated running time 00:00:30",
                                    "", " Pos EPD bm   qel  Y/N      ms  ply      nodes   pts  score"}));
    const std::vector<std::string> rows = slice(out, 5, 3);
    const std::regex rowPattern(
        R"(   (\d)  (\w{4})   ([\w ]{5}) (Yes |No  )[ .\d]{7}  [ \d]{2}\d [ .\d]{7} kN  [ \d]{3}\d  (cp|mate) -?\d+)");
    const char* const bestMoves[] = {"f4f5", "b4b5", "h5h4"};
    for (int i = 0; i < 3; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(rows[i], m, rowPattern)) << rows[i];
        EXPECT_EQ(m[1].str(), std::to_string(i));
        EXPECT_EQ(m[2].str(), bestMoves[i]);
    }
    const size_t summary = 8;
    EXPECT_EQ(slice(out, summary, 5), (std::vector<std::string>{"", "Summary:", std::string(42, '-'), "",
                                                                "Benchmark run on 3 positions for 10.000 ms"}));
    const std::vector<std::string> modules = slice(out, summary + 14, 5);
    EXPECT_EQ(modules[0], "Sub Totals per Module");
    EXPECT_EQ(modules[1].rfind("Modul 3   Solved : ", 0), 0u);
    EXPECT_EQ(modules[2].rfind("Modul 6   Solved : ", 0), 0u);
    EXPECT_EQ(modules[3].rfind("Modul 9   Solved : ", 0), 0u);
    EXPECT_EQ(modules[4], "");
    EXPECT_EQ(out.size(), summary + 19);

    EXPECT_EQ(files(), (std::vector<std::string>{"bm_v30-658_p3_t10000.bin", "bm_v30-658_p3_t10000.txt"}));
    const std::vector<std::string> report = splitLines(readFile(path("bm_v30-658_p3_t10000.txt")));
    std::vector<std::string> expected = slice(out, 1, 3);
    const std::vector<std::string> after = slice(out, summary, 19);
    expected.insert(expected.end(), after.begin(), after.end());
    expected.push_back(out[4]);
    expected.insert(expected.end(), rows.begin(), rows.end());
    ASSERT_EQ(report.size(), expected.size() + 1);
    EXPECT_EQ(slice(report, 1, expected.size()), expected);

    const std::string bin = readFile(path("bm_v30-658_p3_t10000.bin"));
    ASSERT_EQ(bin.size(), 84u);
    for (int i = 0; i < 3; ++i) {
        const BenchResult r = decodeBenchResult(reinterpret_cast<const unsigned char*>(bin.data()) + 28 * i);
        EXPECT_EQ(rows[i].substr(13, 5).find(moveToString(r.move)), 0u) << rows[i];
        EXPECT_EQ(rows[i].substr(19, 4) == "Yes ", moveToString(r.move) == bestMoves[i]);
        EXPECT_EQ(std::stoi(rows[i].substr(32, 3)), int(r.depth));
        EXPECT_EQ(std::stoi(rows[i].substr(48, 4)), int(r.points));
        EXPECT_LE(r.points, 10u);
        EXPECT_LE(r.bestMoveMs, r.elapsedMs);
    }

    const std::vector<std::string> back =
        replyOf(run("benchmark -read bm_v30-658_p3_t10000.bin\n"
                    "benchmark -compare bm_v30-658_p3_t10000.bin bm_v30-658_p3_t10000.bin\n"));
    ASSERT_GE(back.size(), 19u);
    // The time per position is the first time rounded down to 500 ms.
    EXPECT_TRUE(std::regex_match(back[4], std::regex(R"(Benchmark run on 3 positions for (0|[.\d]*[05]00) ms)")))
        << back[4];
    EXPECT_EQ(slice(back, 0, 4), slice(out, summary, 4));
    EXPECT_EQ(slice(back, 5, 14), slice(out, summary + 5, 14));

    const std::vector<std::string> compare = slice(back, 19, back.size());
    const size_t gained = indexOf(compare, "additional positions solved:");
    ASSERT_LT(gained + 3, compare.size());
    EXPECT_EQ(compare[gained + 1], "");
    EXPECT_EQ(compare[gained + 2], "positions solved not any longer:");
    EXPECT_EQ(compare[gained + 3], "");
    EXPECT_EQ(compare.back(), "Speed Differenz    : 0 nps");
    // Both columns hold the summary's figures.
    const size_t columns = indexOf(compare, "\t\t     BM-1                BM-2");
    ASSERT_LT(columns + 7, compare.size());
    for (size_t k = 0; k < 7; ++k) {
        const std::string& figure = back[6 + k];
        const std::string value = figure.substr(21);
        EXPECT_EQ(compare[columns + 1 + k], figure.substr(0, 21) + padRight(value, 20) + value);
    }
}

// Depth runs are searched, described and named by their depth; a terse run
// prints only its points and still saves, unless told not to.
TEST_F(BenchmarkCommand, DepthTerseAndNosaveRuns) {
    // The input stays open until the report is out: its searches take every
    // line at once, and closing the input would send them a "quit".
    EngineRun full = runEngineUntil("benchmark -cnt 2 -depth 2\n", "Sub Totals per Module", dir);
    EXPECT_FALSE(full.timedOut);
    EXPECT_EQ(full.exitCode, 0);
    std::vector<std::string> out = replyOf(full);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(slice(out, 1, 3),
              (std::vector<std::string>{"Running benchmark on 2 positions with depth 2", "",
                                        " Pos EPD bm   qel  Y/N      ms  ply      nodes   pts  score"}));
    EXPECT_TRUE(contains(out, "Benchmark run on 2 positions with depth 2"));
    for (const std::string& row : slice(out, 4, 2)) EXPECT_EQ(row.substr(32, 3), "  2") << row;
    EXPECT_EQ(files(), (std::vector<std::string>{"bm_v30-658_p2_t2.bin", "bm_v30-658_p2_t2.txt"}));

    const struct {
        std::string command;
        std::vector<std::string> files;
    } terse[] = {
        {"benchmark -quiet -depth 1 -cnt 1", {"bm_v30-658_p1_t1.bin", "bm_v30-658_p1_t1.txt"}},
        {"benchmark -depth 1 -quiet -nosave -idx 2 5 -cnt", {}},
    };
    for (const auto& c : terse) {
        SCOPED_TRACE(c.command);
        fs::remove_all(dir);
        fs::create_directories(dir);
        out = replyOf(run(c.command + "\n"));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(std::regex_match(out[0], std::regex(R"(\d+)"))) << out[0];
        EXPECT_EQ(files(), c.files);
    }
}

// A time of 0 is run, described and named as the default 10,000 ms; the
// "stop" ends its one search.
TEST_F(BenchmarkCommand, ZeroTimeTakesTheDefault) {
    const std::vector<std::string> out = replyOf(run("benchmark -cnt 1 -time 0 -nosave\n" + stops(1)));
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[1], "Running benchmark on 1 positions for 10.000 ms");
    EXPECT_EQ(out[2], "Estimated running time 00:00:10");
}

// A range run names its lines; all of them fall into module 0.
TEST_F(BenchmarkCommand, RangeRun) {
    const std::vector<std::string> out = replyOf(run("benchmark -idx 2 5 -depth 1\n"));
    EXPECT_EQ(files(), (std::vector<std::string>{"bm_v30-658_pidx2-5_t1.bin", "bm_v30-658_pidx2-5_t1.txt"}));
    const size_t modules = indexOf(out, "Sub Totals per Module");
    ASSERT_LT(modules + 2, out.size());
    EXPECT_EQ(out[modules + 1].rfind("Modul 0   Solved : ", 0), 0u);
    EXPECT_EQ(out[modules + 1].find("/4   ("), 20u);
    EXPECT_EQ(out[modules + 2], "");
}

TEST_F(BenchmarkCommand, ShowingLines) {
    auto line = [](int k) { return std::string(BENCHMARK_EPDS[k]); };
    const struct {
        std::string command;
        std::vector<std::string> reply;
    } cases[] = {
        {"benchmark -info", {"10 positions on file"}},
        {"benchmark foo -info -cnt 3", {"10 positions on file"}},
        {"benchmark -show 3", {"Pos 3: " + line(3)}},
        {"benchmark -cnt 3 -show", {"Pos 3: " + line(3)}},
        {"benchmark -show 0", {"Pos 0: " + line(0)}},
        {"benchmark -show 9", {"Pos 9: " + line(9)}},
        {"benchmark -showall 3", {"Pos 0: " + line(0), "Pos 1: " + line(3), "Pos 2: " + line(6)}},
        {"benchmark -showall 0", {"Usage: benchmark -showall <count>"}},
        {"benchmark -showall -2", {"Usage: benchmark -showall <count>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(replyOf(run(c.command + "\n")), c.reply) << c.command;
    // A count beyond the ten stored lines shows the ten a run of that count
    // takes, and builds no more than it shows.
    std::vector<std::string> all;
    for (int j = 0; j < 10; ++j) all.push_back("Pos " + std::to_string(j) + ": " + line(j));
    EXPECT_EQ(replyOf(run("benchmark -showall 20\n")), all);
    EXPECT_EQ(replyOf(run("benchmark -showall 2000000000\n")), all);
    EXPECT_TRUE(files().empty());
}

// Every malformed line gets the thirteen usage lines and runs nothing.
TEST_F(BenchmarkCommand, UsageCases) {
    const char* const commands[] = {
        "benchmark foo",          "benchmark -idx 3",  "benchmark -idx",    "benchmark -idx -2 4",
        "benchmark -idx 1 -3",    "benchmark -cnt -2", "benchmark -cnt -1", "benchmark -show 10",
        "benchmark -show -1",     "benchmark -show",   "benchmark -read",   "benchmark -compare a.bin",
        "benchmark -cnt 3 -read",
    };
    for (const char* command : commands) EXPECT_EQ(replyOf(run(std::string(command) + "\n")), USAGE) << command;
    EXPECT_TRUE(files().empty());
}

// A missing file is named, and reads as no record: one position at 1 ms with
// every figure 0. Files of different sizes are not compared.
TEST_F(BenchmarkCommand, MissingAndMismatchedFiles) {
    const std::vector<std::string> out = replyOf(run("benchmark -read nofile.bin\n"));
    const std::vector<std::string> expected = {
        "File nofile.bin not found",
        "",
        "Summary:",
        std::string(42, '-'),
        "",
        "Benchmark run on 1 positions for 1 ms",
        "Total Benchmark Time 0 sec",
        "Solved positions   : 0/1  (0%)",
        "Awarded points     : 0/10  (0%)",
        "Good moves (1+ pts): 0/1  (0%)",
        "Avg. solution time : 0 sec",
        "Total Nodes        : 0 kN",
        "Avg. speed         : 0 nps",
        "Avg. reached ply   : 0 ply",
        "",
        "Sub Totals per Module",
        "",
    };
    EXPECT_EQ(out, expected);

    std::string ten(10 * BENCH_RESULT_BYTES, '\0'), three(3 * BENCH_RESULT_BYTES, '\0');
    std::ofstream(path("ten.bin"), std::ios::binary) << ten;
    std::ofstream(path("three.bin"), std::ios::binary) << three;
    EXPECT_EQ(replyOf(run("benchmark -compare ten.bin three.bin\n")),
              (std::vector<std::string>{"", "Number of positions do not match!. Benchmarks are not comparable!"}));
    EXPECT_EQ(replyOf(run("benchmark -compare nofile.bin three.bin\n")),
              (std::vector<std::string>{"File nofile.bin not found", "",
                                        "Number of positions do not match!. Benchmarks are not comparable!"}));
}

// While a search runs, "benchmark" and "bench" are refused like every other
// command that would disturb it.
TEST_F(BenchmarkCommand, RefusedWhileSearching) {
    const std::vector<std::string> out = replyOf(run("go infinite\nbenchmark -info\nbench\nstop\n"));
    EXPECT_TRUE(contains(out, "Command benchmark not supported when engine is searching ! Send stop first !"));
    EXPECT_TRUE(contains(out, "Command bench not supported when engine is searching ! Send stop first !"));
    EXPECT_FALSE(contains(out, "10 positions on file"));
    EXPECT_FALSE(contains(out, "Running Qel benchmark..."));
}

}  // namespace
