// "loadepd" and "runepd" through the real binary: the solved and failed
// files, the switches, the stored list, and files that are missing or
// cannot be read. The retry of an opening that fails is checked on the
// reader itself, without its pauses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine_process.h"
#include "tools/text_file.h"

namespace {

namespace fs = std::filesystem;

// Mates in one, found by a depth-1 search.
const std::string MATE_ROOK = "6k1/5ppp/8/8/8/8/8/3R2K1 w - - bm Rd8#; id \"rook\";";
const std::string MATE_CORNER = "k7/8/1K6/8/8/8/8/7R w - - bm Rh8#; id \"corner\";";
// The same position with a move the search does not play.
const std::string WRONG_MOVE = "6k1/5ppp/8/8/8/8/8/3R2K1 w - - bm Kf1; id \"wrong\";";
// A valid FEN whose first operation is not "bm": no best move, so it is
// never solved (its position is not even set up).
const std::string NO_BEST_MOVE = "6k1/5ppp/8/8/8/8/8/3R2K1 w - - id \"nobm\"; bm Rd8#;";
// A mate in two whose first move, a knight sacrifice, a depth-1 search does
// not see and a depth-9 search finds.
const std::string MATE_IN_TWO = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - bm Nf6+; id \"deep\";";

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Five lines, one of them invalid and one ending in CR LF.
std::string suite() {
    return MATE_ROOK + "\n" + "not a position at all\n" + WRONG_MOVE + "\n" + MATE_CORNER + "\r\n" + NO_BEST_MOVE +
           "\n";
}

class EpdRuns : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeWorkDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        writeText(fs::path(dir) / "suite.epd", suite());
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> run(const std::string& commands) {
        return splitLines(runEngine(commands + "quit\n", true, 60000, dir).output);
    }
    std::string file(const std::string& name) { return readFile((fs::path(dir) / name).string()); }
    bool exists(const std::string& name) { return fs::exists(fs::path(dir) / name); }

    std::string dir;
};

// The time line closes every run that is not quiet.
bool isTimeLine(const std::string& line) { return std::regex_match(line, std::regex(R"(Time: +\d+\.\d{3} sec)")); }

// The lines of a transcript are the expected ones and then a time line.
void expectReportThenTime(const std::vector<std::string>& out, const std::vector<std::string>& expected) {
    ASSERT_EQ(out.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.end() - 1), expected);
    EXPECT_TRUE(isTimeLine(out.back())) << out.back();
}

TEST_F(EpdRuns, FailedAndSolvedFiles) {
    std::vector<std::string> out = run("runepd suite.epd -f\n");
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[1], "Reading FEN positions from epd file suite.epd ...");
    EXPECT_EQ(out[2], "4 valid FEN records read");
    EXPECT_EQ(out[3], "2");
    EXPECT_TRUE(isTimeLine(out[4])) << out[4];
    // Written with LF line ends; the invalid line is dropped silently.
    EXPECT_EQ(file("failed.epd"), WRONG_MOVE + "\n" + NO_BEST_MOVE + "\n");
    EXPECT_FALSE(exists("solved.epd"));

    out = run("runepd suite.epd -s\n");
    EXPECT_EQ(out[3], "2");
    EXPECT_EQ(file("solved.epd"), MATE_ROOK + "\n" + MATE_CORNER + "\n");
}

// With -q the solved count is all that is printed.
TEST_F(EpdRuns, QuietRunPrintsOnlyTheCount) {
    for (const char* q : {"-q", "-q0", "-q1"}) {
        const std::vector<std::string> out = run(std::string("runepd suite.epd ") + q + "\n");
        EXPECT_EQ(out, (std::vector<std::string>{"Qel 3.0 v658 x32 [2016.1.3]", "2"})) << q;
    }
}

// A position without a legal move is searched like any other, and with -q
// its empty answer is not printed either.
TEST_F(EpdRuns, QuietRunOverAPositionWithoutMoves) {
    writeText(fs::path(dir) / "stalemate.epd", "7k/7P/6PK/8/8/8/8/8 b - - bm Kg8;\n" + MATE_ROOK + "\n");
    EXPECT_EQ(run("runepd stalemate.epd -q\n"), (std::vector<std::string>{"Qel 3.0 v658 x32 [2016.1.3]", "1"}));
}

// Only the third word is a switch: later ones write no file.
TEST_F(EpdRuns, SwitchesCountOnlyAsThirdWord) {
    const std::vector<std::string> out = run("runepd suite.epd -d1 -f\nrunepd suite.epd -x -s\n");
    EXPECT_TRUE(contains(out, "2"));
    EXPECT_FALSE(exists("failed.epd"));
    EXPECT_FALSE(exists("solved.epd"));
}

// The depth is the highest -dN anywhere on the line, a file name included.
TEST_F(EpdRuns, DepthFromAnywhereOnTheLine) {
    writeText(fs::path(dir) / "deep.epd", MATE_IN_TWO + "\n");
    writeText(fs::path(dir) / "deep-d9.epd", MATE_IN_TWO + "\n");
    // The solved count, the line before the time; "quit" is typed only once
    // the run is over, since a search takes it from the input.
    auto solved = [&](const std::string& command) {
        const std::vector<std::string> out =
            splitLines(runEngineDialog({{command, "Time:"}, {"quit", ""}}, 60000, dir).output);
        return out.size() >= 2 ? out[out.size() - 2] : std::string();
    };
    EXPECT_EQ(solved("runepd deep.epd"), "0");
    EXPECT_EQ(solved("runepd deep.epd -s -d9"), "1");
    EXPECT_EQ(solved("runepd deep.epd -s -d2 -d9"), "1");
    EXPECT_EQ(solved("runepd deep-d9.epd"), "1");
}

// A "quit" that a search of the run takes from the input ends the run and
// the program, without the report.
TEST_F(EpdRuns, QuitDuringARunEndsIt) {
    // Middlegames whose depth-9 searches reach the first input poll.
    const std::string line = "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - bm f5;\n";
    writeText(fs::path(dir) / "middlegames.epd", line + line + line);
    EngineRun result = runEngine("runepd middlegames.epd -d9\nquit\n", true, 60000, dir);
    const std::vector<std::string> out = splitLines(result.output);
    EXPECT_EQ(out.back(), "3 valid FEN records read");
    EXPECT_EQ(result.exitCode, 0);
}

// "loadepd" keeps the valid lines; "runepd stored" searches them; a later
// "loadepd" that fails leaves them as they were.
TEST_F(EpdRuns, StoredListAndFailedLoads) {
    fs::create_directory(fs::path(dir) / "folder");
    const std::vector<std::string> out = run(
        "loadepd suite.epd\nloadepd\nloadepd missing.epd\nloadepd folder\nrunepd stored -s\n");
    const std::vector<std::string> expected = {
        "Qel 3.0 v658 x32 [2016.1.3]",
        "4 positions loaded",
        "usage: loadEPD <filename.epd>",
        "File missing.epd not found",
        "Error reading file folder",
        "4 valid FEN records read",
        "2",
    };
    expectReportThenTime(out, expected);
    EXPECT_EQ(file("solved.epd"), MATE_ROOK + "\n" + MATE_CORNER + "\n");
}

TEST_F(EpdRuns, UsageAndFilesThatCannotBeUsed) {
    fs::create_directory(fs::path(dir) / "folder");
    std::vector<std::string> out = run("runepd\nrunepd missing.epd\nrunepd folder\nrunepd stored\n");
    const std::vector<std::string> expected = {
        "Qel 3.0 v658 x32 [2016.1.3]",
        "usage: runEPD <filename.epd | stored> [-q|-f|-s] [-dx]",
        "  -q: quiet  -f: output failed  -s: output solved",
        "     dx: search depth x",
        "File missing.epd not found",
        "Error reading file folder",
        "0 valid FEN records read",
        "0",
    };
    expectReportThenTime(out, expected);

    // An output file that cannot be written stops the run before it starts.
    fs::create_directory(fs::path(dir) / "failed.epd");
    out = run("runepd suite.epd -f\n");
    EXPECT_EQ(out.back(), "Output File failed.epd could not be opend");
    EXPECT_FALSE(contains(out, "4 valid FEN records read"));
}

// A progress line after every thousand positions.
TEST_F(EpdRuns, ProgressEveryThousandPositions) {
    std::string many;
    for (int i = 0; i < 1001; ++i) many += MATE_CORNER + "\n";
    writeText(fs::path(dir) / "many.epd", many);
    const std::vector<std::string> out = run("runepd many.epd\n");
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[2], "1.001 valid FEN records read");
    EXPECT_EQ(out[3], "After 1.000 positions   Score: 1000 / 1001");
    EXPECT_EQ(out[4], "1001");
}

// An opening that keeps failing is tried six times in all, and each failure
// is told how many tries remain.
TEST(TextFile, OpeningIsRetried) {
    std::vector<int> told;
    std::vector<std::string> lines = {"old"};
    const TextFileStatus status =
        readTextLinesWithRetries("/nonexistent/qel/file.epd", lines, 6, [&](int left) { told.push_back(left); });
    EXPECT_EQ(status, TextFileStatus::OPEN_FAILED);
    EXPECT_EQ(told, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    EXPECT_TRUE(lines.empty());
}

// Lines end at LF, CR LF, LF CR or CR, a pair of the two ending one line
// only; a last line without a line end counts; a directory opens but cannot
// be read.
TEST(TextFile, LinesWithAnyLineEnd) {
    const std::string dir = makeWorkDir("text_file_lines");
    writeText(fs::path(dir) / "mixed.txt", "one\r\ntwo\n\r\nthree  \rx\nlast");
    std::vector<std::string> lines;
    std::vector<int> told;
    ASSERT_EQ(readTextLinesWithRetries((fs::path(dir) / "mixed.txt").string(), lines, 6,
                                       [&](int left) { told.push_back(left); }),
              TextFileStatus::OK);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three  ", "x", "last"}));
    lines = {"old"};
    EXPECT_EQ(readTextLines(dir, lines), TextFileStatus::READ_FAILED);
    EXPECT_TRUE(lines.empty());
    fs::remove_all(dir);
}

}  // namespace
