// The "evaltest" command, run in the real engine binary: its report lines,
// its log, and that over the fixed file of positions it finds no asymmetry
// other than the evaluation's deliberate ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/board.h"
#include "eval/evaluator.h"
#include "eval/weights.h"
#include "tests/engine_process.h"
#include "tests/test_eval_symmetry_rules.h"
#include "tools/test_positions.h"

namespace {

namespace fs = std::filesystem;

TEST(EvalTestCommand, BuiltInSetWritesNoLog) {
    const std::string dir = makeWorkDir("evaltest_builtin");
    EngineRun run = runEngine("evaltest\nquit\n", true, 20000, dir);
    const std::vector<std::string> out = splitLines(run.output);
    EXPECT_TRUE(contains(out, "usage: evaltest <filename.epd>"));
    EXPECT_TRUE(contains(out, "No filename specified. Using internal set of 10 positions"));
    EXPECT_TRUE(contains(out, "10 valid FEN records read"));
    EXPECT_TRUE(contains(out, "0 positions failed"));
    // Two of the ten lines carry castling rights.
    EXPECT_TRUE(contains(out, "2 positions could not be flopped (casteling rights present)"));
    // The refused mirrors are judged on the first two scores alone.
    EXPECT_TRUE(contains(out, "10 positions correct"));
    EXPECT_FALSE(fs::exists(fs::path(dir) / "evaltest.log"));
    fs::remove_all(dir);
}

TEST(EvalTestCommand, MissingFile) {
    const std::string dir = makeWorkDir("evaltest_missing");
    EngineRun run = runEngine("evaltest no_such_file.epd\nquit\n", true, 20000, dir);
    const std::vector<std::string> out = splitLines(run.output);
    EXPECT_TRUE(contains(out, "File no_such_file.epd not found"));
    EXPECT_FALSE(fs::exists(fs::path(dir) / "evaltest.log"));

    // A directory opens like a file but cannot be read.
    fs::create_directory(fs::path(dir) / "folder");
    run = runEngine("evaltest folder\nquit\n", true, 20000, dir);
    EXPECT_EQ(splitLines(run.output).back(), "Error reading file folder");
    EXPECT_FALSE(fs::exists(fs::path(dir) / "evaltest.log"));
    fs::remove_all(dir);
}

// A line that passes the FEN screen but that the board refuses (the kings
// stand side by side) is reported and skipped, and a line that fails the
// screen is not read at all.
TEST(EvalTestCommand, RefusedLineIsSkipped) {
    const std::string dir = makeWorkDir("evaltest_refused");
    {
        std::ofstream file(fs::path(dir) / "few.epd");
        file << "4k3/8/8/8/8/8/8/4K2R w - - 0 1\n";
        file << "8/8/8/8/8/8/8/Kk6 w - - 0 1\n";
        file << "not a fen\n";
        file << "4k3/8/8/8/8/8/8/4K2R w K - 0 1\n";
    }
    EngineRun run = runEngine("evaltest few.epd\nquit\n", true, 20000, dir);
    const std::vector<std::string> out = splitLines(run.output);
    EXPECT_TRUE(contains(out, "Reading FEN positions from epd file few.epd ..."));
    EXPECT_TRUE(contains(out, "3 valid FEN records read"));
    EXPECT_TRUE(contains(out, "Position refused, skipped : 8/8/8/8/8/8/8/Kk6 w - - 0 1"));
    EXPECT_TRUE(contains(out, "2 positions correct"));
    EXPECT_TRUE(contains(out, "0 positions failed"));
    EXPECT_TRUE(contains(out, "1 positions could not be flopped (casteling rights present)"));
    EXPECT_TRUE(contains(out, "Writing results to evaltest.log"));
    EXPECT_TRUE(contains(out, "3  entries written to logfile"));

    const std::vector<std::string> log = splitLines(readFile((fs::path(dir) / "evaltest.log").string()));
    const std::string rule(74, '*');
    const std::vector<std::string> expected = {
        rule,
        " Evaluation Test on epd file few.epd",
        rule,
        "",
        log.size() > 4 ? log[4] : "",
        "",
        " Eval Errors : 0",
        "",
        "",
        " Correct Evaluations : 2",
        "",
        log.size() > 11 ? log[11] : "",
        log.size() > 12 ? log[12] : "",
        "",
        " Failed flop positions : 1",
        "",
        "   1  4k3/8/8/8/8/8/8/4K2R w K - 0 1   flop failed",
    };
    EXPECT_EQ(log, expected);
    ASSERT_GE(log.size(), 13u);
    EXPECT_EQ(log[4].rfind("Wins : ", 0), 0u);
    EXPECT_EQ(log[11].rfind("   1  4k3/8/8/8/8/8/8/4K2R w - - 0 1  score = cp ", 0), 0u);
    EXPECT_EQ(log[12].rfind("   2  4k3/8/8/8/8/8/8/4K2R w K - 0 1  score = cp ", 0), 0u);
    fs::remove_all(dir);
}

// A log that cannot be created (a directory stands in its place) or not
// written (it leads to a full device) is reported, not counted as written.
TEST(EvalTestCommand, LogThatCannotBeWrittenIsReported) {
    const std::string dir = makeWorkDir("evaltest_log_fails");
    std::ofstream(fs::path(dir) / "one.epd") << "4k3/8/8/8/8/8/8/4K2R w - - 0 1\n";
    fs::create_directory(fs::path(dir) / "evaltest.log");
    std::vector<std::string> out = splitLines(runEngine("evaltest one.epd\nquit\n", true, 20000, dir).output);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "Output File evaltest.log could not be opend");
    EXPECT_FALSE(contains(out, "Writing results to evaltest.log"));

    fs::remove(fs::path(dir) / "evaltest.log");
    fs::create_symlink("/dev/full", fs::path(dir) / "evaltest.log");
    out = splitLines(runEngine("evaltest one.epd\nquit\n", true, 20000, dir).output);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "Output File evaltest.log could not be written");
    EXPECT_FALSE(contains(out, "1  entries written to logfile"));
    fs::remove_all(dir);
}

// Positions that the search decides (a skewer, a pinned piece, a capture or
// a promotion pending) can score exactly 0 without any draw claim: the
// endgame-only evaluation lets no side without mating material be ahead, or
// its terms cancel. The rook-and-pawn scorer reads the defending rook's
// lines on the empty board.
TEST(EvalTestCommand, ScoresOfDecidedEndings) {
    const std::string dir = makeWorkDir("evaltest_endings");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"8/8/8/8/8/1R2k2n/8/7K b - - 0 1", "cp 0"}, {"3b4/8/8/8/8/3R1k2/7K/8 b - - 0 1", "cp 0"},
        {"2R5/8/8/2b5/8/8/2k5/K7 b - - 0 1", "cp 0"},  {"K7/8/8/p7/Pk6/7P/8/8 b - - 0 1", "cp 0"},
        {"8/3B4/7K/7P/8/8/2pk4/8 w - - 0 1", "cp 0"},  {"rk6/4P3/4K3/8/2R5/8/8/8 b - - 0 1", "cp -93"},
    };
    {
        std::ofstream file(fs::path(dir) / "endings.epd");
        for (const auto& c : cases) file << c.first << "\n";
    }
    const std::vector<std::string> out = splitLines(runEngine("evaltest endings.epd\nquit\n", true, 20000, dir).output);
    EXPECT_TRUE(contains(out, "Wins : 0  Losses : 1  Draws : 5"));
    EXPECT_TRUE(contains(out, "6 positions correct"));
    const std::vector<std::string> log = splitLines(readFile((fs::path(dir) / "evaltest.log").string()));
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_TRUE(contains(log, "   " + std::to_string(k + 1) + "  " + cases[k].first + "  score = " + cases[k].second))
            << cases[k].first;
    fs::remove_all(dir);
}

// Over the fixed file every position is logged with its score, and every
// error entry comes from one of the evaluation's deliberate asymmetries.
TEST(EvalTestCommand, FileOfPositionsReportsOnlyKnownAsymmetries) {
    const std::string dir = makeWorkDir("evaltest_file");
    const std::string path = evalPositionsPath();
    EngineRun run = runEngine("evaltest " + path + "\nquit\n", true, 60000, dir);
    const std::vector<std::string> out = splitLines(run.output);
    const std::vector<std::string> fens = readEvalPositions();
    EXPECT_TRUE(contains(out, std::to_string(fens.size()) + " valid FEN records read"));

    const std::vector<std::string> log = splitLines(readFile((fs::path(dir) / "evaltest.log").string()));
    ASSERT_GT(log.size(), fens.size());
    EXPECT_EQ(log[1], " Evaluation Test on epd file " + path);

    // Every position appears once as a correct or an error entry.
    std::set<std::string> logged;
    std::vector<std::string> errorFens;
    for (const std::string& line : log) {
        if (line.size() < 6 || line[4] != ' ' || line[5] != ' ') continue;
        const std::string entry = line.substr(6);
        size_t at = entry.find("  score = cp ");
        if (at != std::string::npos) {
            logged.insert(entry.substr(0, at));
            continue;
        }
        at = entry.find("     scores = ");
        if (at != std::string::npos) {
            logged.insert(entry.substr(0, at));
            errorFens.push_back(entry.substr(0, at));
        }
    }
    EXPECT_EQ(logged.size(), fens.size());
    for (const std::string& fen : fens) EXPECT_TRUE(logged.count(fen)) << fen;

    // Each error is explained by a rule that is asymmetric by design.
    loadDefaultEvalWeights();
    initEvalTables();
    static int history[13][64];
    Board board;
    Evaluator evaluator(&board, nullptr, history);
    for (const std::string& fen : errorFens) {
        ASSERT_EQ(board.setFen(fen), 0) << fen;
        const SymmetryProbe original = probeEvaluation(board, evaluator);
        board.flip();
        const SymmetryProbe flipped = probeEvaluation(board, evaluator);
        bool differs = original.score != flipped.score;
        bool explained = !differs || asymmetryExplained(original, flipped, true);
        if (board.flop(false)) {
            const SymmetryProbe mirrored = probeEvaluation(board, evaluator);
            if (flipped.score != mirrored.score) {
                differs = true;
                explained = explained && asymmetryExplained(flipped, mirrored, false);
            }
        }
        EXPECT_TRUE(differs) << fen;
        EXPECT_TRUE(explained) << fen;
    }
    fs::remove_all(dir);
}

}  // namespace
