// A console session as a person would type it, through the real binary:
// the board display, a typed move, a search shown in console mode, the
// board transforms and the small commands, checked line by line.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/notation.h"
#include "tests/engine_process.h"
#include "tools/board_display.h"

namespace {

// The diagram rows of "print" for a position, from its placement field:
// three lines per rank, "L" for the light-shade fill.
std::vector<std::string> diagramOf(const std::string& fen) {
    Board board;
    EXPECT_EQ(board.setFen(fen), 0) << fen;
    std::vector<std::string> lines;
    boardDisplayLines(board, lines);
    lines.resize(29);
    return lines;
}

// Everything "print" shows for a position with 32 men, no repetition and
// the given played moves and ply line.
std::vector<std::string> printedLines(const std::string& fen, const std::string& played, const std::string& plyLine) {
    std::vector<std::string> lines = diagramOf(fen);
    for (const std::string& line : {"FEN: " + fen, std::string("EndGame Id: UNKNOWN"), std::string(),
                                    "Played moves : " + played, std::string(), plyLine, std::string("Repetitions : 0"),
                                    std::string("Piece count : 32  Major White : 7  Major Black : 7")})
        lines.push_back(line);
    return lines;
}

const std::string WHITE_AT_PLY_ONE = "Current ply : 1   Side to move : White     [King is NOT in Check !]";

// Prints, flips, flops and the "move" command, with the exact lines of
// their reports.
TEST(ConsoleSession, PrintFlipFlopAndSmallCommands) {
    EngineRun run = runEngine("flop\nflop\nprint\nflip\nflip\nprint\nmove\neval 1 2\nverify\nbuild-eg-epds\nquit\n");
    const std::vector<std::string> out = splitLines(run.output);
    std::vector<std::string> expected = {
        "Qel 3.0 v658 x32 [2016.1.3]",
        "Mirroring board along the vertical line between d and e rank !",
        "Casteling rights are present! Removing them while flopping ...",
        "Resetting board history!",
        "Done !",
        "Mirroring board along the vertical line between d and e rank !",
        "Resetting board history!",
        "Done !",
    };
    // Two flops give the start position back without its castling rights.
    const std::string flopped = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1";
    for (const std::string& line : printedLines(flopped, "", WHITE_AT_PLY_ONE)) expected.push_back(line);
    for (int i = 0; i < 2; ++i)
        for (const char* line : {"Flipping board along the horizontally line between 4th and 5th rank !",
                                 "Resetting board history!", "Done !"})
            expected.push_back(line);
    // Two flips give it back with White to move.
    for (const std::string& line : printedLines(flopped, "", WHITE_AT_PLY_ONE)) expected.push_back(line);
    for (const char* line :
         {"Move (4696593) : b5c6", "Moved Piece    : 1", "Start Sq       : 33 [b5]", "To Sq          : 42 [c6]",
          "Captured Piece : 7", "Captured Sq    : 34 [c5]", "Promote To     : 0", "Is Capture     : 1",
          "Is Promotion   : 0", "", "Detailed evaluation information not available!",
          "Gaviota TableBase Support not compiled", "Gaviota TableBase Support required but not compiled"})
        expected.push_back(line);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(run.exitCode, 0);
}

// One display of a depth in console mode: its first line, and the lines
// that continue it (indented by 19 blanks).
struct Display {
    std::string first;
    std::vector<std::string> more;
};

TEST(ConsoleSession, TypedSessionWithConsoleSearch) {
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    EngineRun run = runEngineDialog({{"print", "Piece count"},
                                     {"e2e4", ""},
                                     {"setoption name Console Mode value true", ""},
                                     {"go depth 8", "info time"},
                                     {"flip", "Done !"},
                                     {"print", "Piece count"},
                                     {"quit", ""}});
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> out = splitLines(run.output);
    size_t at = 0;
    auto expectLine = [&](const std::string& wanted) {
        ASSERT_LT(at, out.size());
        EXPECT_EQ(out[at], wanted) << "line " << at;
        ++at;
    };
    auto expectBoard = [&](const std::string& fen, const std::string& played, const std::string& plyLine) {
        for (const std::string& line : printedLines(fen, played, plyLine)) expectLine(line);
    };

    expectLine("Qel 3.0 v658 x32 [2016.1.3]");
    expectBoard(start, "", "Current ply : 0   Side to move : White     [King is NOT in Check !]");

    // The search: one display per depth, Black's moves numbered from
    // "1. ...", no info lines, then the best move and the totals.
    std::vector<Display> displays;
    while (at < out.size() && out[at].rfind("bestmove ", 0) != 0) {
        if (out[at].rfind(std::string(19, ' '), 0) == 0 && !displays.empty())
            displays.back().more.push_back(out[at]);
        else
            displays.push_back({out[at], {}});
        ++at;
    }
    ASSERT_EQ(displays.size(), 8u);
    const std::regex head(R"(( \d|\d\d)/( \d|\d\d) \d+:\d\d  ( |-)\d\.\d\d  1\. \.\.\. (.*))");
    const std::regex nodes(R"(.* \(\d{1,3}(\.\d{3})*\)|\(\d{1,3}(\.\d{3})*\))");
    for (size_t d = 0; d < displays.size(); ++d) {
        SCOPED_TRACE(displays[d].first);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(displays[d].first, m, head));
        EXPECT_EQ(std::stoi(displays[d].first.substr(0, 2)), int(d) + 1);
        const std::string& last = displays[d].more.empty() ? displays[d].first : displays[d].more.back();
        EXPECT_TRUE(std::regex_match(last.substr(displays[d].more.empty() ? 0 : 19), nodes)) << last;
        for (const std::string& line : displays[d].more) EXPECT_NE(line[19], ' ') << line;
    }

    // The reply is the first move of the last display.
    ASSERT_LT(at + 1, out.size());
    const std::regex reply(R"(bestmove ([a-h][1-8][a-h][1-8]) ponder [a-h][1-8][a-h][1-8])");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out[at], m, reply)) << out[at];
    Board board;
    ASSERT_EQ(board.setFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"), 0);
    const std::string san = moveToShortSan(board.parseMoveText(m[1]));
    EXPECT_EQ(displays.back().first.find("1. ... " + san + " "), 19u) << displays.back().first;
    ++at;
    EXPECT_TRUE(std::regex_match(out[at], std::regex(R"(info time \d+ nodes \d+ nps \d+)"))) << out[at];
    ++at;

    // The flip: the position after 1. e4 seen from the other side, with a
    // fresh history.
    expectLine("Flipping board along the horizontally line between 4th and 5th rank !");
    expectLine("Resetting board history!");
    expectLine("Done !");
    expectBoard("rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", WHITE_AT_PLY_ONE);
    EXPECT_EQ(at, out.size());
}

// After a typed move the display lists it and shows the other side to move.
TEST(ConsoleSession, PrintAfterPositionMoves) {
    EngineRun run = runEngine("position startpos moves e2e4\nprint\nquit\n");
    const std::vector<std::string> out = splitLines(run.output);
    EXPECT_TRUE(contains(out, "Played moves : e2e4"));
    EXPECT_TRUE(contains(out, "Current ply : 1   Side to move : Black     [King is NOT in Check !]"));
}

}  // namespace
