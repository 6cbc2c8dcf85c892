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
