// The console-mode display of the search: the clock text, the numbered
// move text and its cutting into pieces, and the whole display of a depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board.h"
#include "core/notation.h"
#include "engine/console_output.h"
#include "search/stats.h"

namespace {

TEST(ConsoleOutput, ClockTexts) {
    struct Case {
        u32 ms;
        const char* text;
    };
    const Case cases[] = {{0, "0:00"},          {7000, "0:07"},       {59999, "0:59"},      {60000, "1:00"},
                          {65000, "1:05"},      {750000, "12:30"},    {3599999, "59:59"},   {3600000, "1:00:00"},
                          {3661000, "1:01:01"}, {3727000, "1:02:07"}, {36000000, "10:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(msToClockText(c.ms), c.text) << c.ms;
}

// Plays the coordinate moves from the FEN and returns their words,
// 0-terminated, leaving the board at the FEN's position.
std::vector<u32> lineOf(Board& board, const std::string& fen, const std::vector<std::string>& moves) {
    EXPECT_EQ(board.setFen(fen), 0);
    std::vector<u32> words;
    for (const std::string& text : moves) {
        const Move m = board.parseMoveText(text);
        EXPECT_TRUE(board.isLegalMove(m)) << text;
        board.makeMove(m);
        words.push_back(m);
    }
    for (auto it = words.rbegin(); it != words.rend(); ++it) board.unmakeMove(*it);
    words.push_back(0);
    return words;
}

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

TEST(ConsoleOutput, NumberedMovesFromEitherSide) {
    Board board;
    std::vector<u32> line = lineOf(board, START, {"e2e4", "e7e5", "g1f3", "b8c6"});
    EXPECT_EQ(numberedSan(line.data(), 0), std::vector<std::string>{"1. e4 e5 2. Nf3 Nc6 "});
    EXPECT_EQ(numberedSan(line.data(), 22), std::vector<std::string>{"12. e4 e5 13. Nf3 Nc6 "});

    line = lineOf(board, AFTER_E4, {"e7e5", "g1f3", "b8c6"});
    EXPECT_EQ(numberedSan(line.data(), 1), std::vector<std::string>{"1. ... e5 2. Nf3 Nc6 "});
    EXPECT_EQ(numberedSan(line.data(), 23), std::vector<std::string>{"12. ... e5 13. Nf3 Nc6 "});

    // An odd number of moves ends after White's move.
    line = lineOf(board, START, {"e2e4"});
    EXPECT_EQ(numberedSan(line.data(), 0), std::vector<std::string>{"1. e4 "});

    const u32 empty[1] = {0};
    EXPECT_TRUE(numberedSan(empty, 0).empty());
}

// A piece is closed after the first full move that makes it longer than 50
// characters, so the next one starts with a move number.
TEST(ConsoleOutput, LongLinesAreCutAfterFullMoves) {
    Board board;
    const std::vector<u32> line = lineOf(board, START,
                                         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3",
                                          "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3"});
    const std::vector<std::string> pieces = numberedSan(line.data(), 0);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 ");
    EXPECT_EQ(pieces[1], "6. Ng1 Ng8 7. Nf3 Nf6 8. Ng1 Ng8 9. Nf3 ");
    EXPECT_GT(pieces[0].size(), 50u);
}

// The PV store's live line is shown, or the rebuilt one when it is empty.
TEST(ConsoleOutput, StoreGivesLiveOrRebuiltLine) {
    Board board;
    const std::vector<u32> line = lineOf(board, START, {"d2d4", "d7d5"});
    PvLine store;
    store.ttPv[0] = line[0];
    store.ttPvLength = 1;
    EXPECT_EQ(pvToNumberedSan(&store, 0), std::vector<std::string>{"1. d4 "});
    store.pv[0] = line[0];
    store.pv[1] = line[1];
    store.pv[2] = 0;
    EXPECT_EQ(pvToNumberedSan(&store, 0), std::vector<std::string>{"1. d4 d5 "});
}

IterationCounters countersOf(int depth, int seldepth, u32 nodes, u32 startTick) {
    IterationCounters c;
    c.depth = depth;
    c.seldepth = seldepth;
    c.nodes = nodes;
    c.startTick = c.lastTick = startTick;
    return c;
}

TEST(ConsoleOutput, DisplayOfOneDepth) {
    const u32 start = 1000;
    // The example: three blanks before the score, two after it and two
    // before the node count.
    EXPECT_EQ(consoleInfoLineAt(start + 65000, countersOf(12, 18, 1234567, start), "cp 35",
                                {"12. e4 e5 13. Nf3 Nc6 "}),
              "12/18 1:05   0.35  12. e4 e5 13. Nf3 Nc6  (1.234.567)");
    // Depths below ten are right-aligned; a negative score keeps one blank.
    EXPECT_EQ(consoleInfoLineAt(start + 7000, countersOf(5, 7, 999, start), "cp -35", {"1. e4 e5 "}),
              " 5/ 7 0:07  -0.35  1. e4 e5  (999)");
    // A mate is shown by its text, followed by one blank.
    EXPECT_EQ(consoleInfoLineAt(start, countersOf(9, 13, 5815, start), "mate 3", {"1. ... Qd1 2. Kxd1 Bg4 "}),
              " 9/13 0:00 mate 3 1. ... Qd1 2. Kxd1 Bg4  (5.815)");
    EXPECT_EQ(consoleInfoLineAt(start, countersOf(3, 3, 10, start), "mate -2", {"1. Kh1 "}),
              " 3/ 3 0:00 mate -2 1. Kh1  (10)");
    // Without move text the node count follows the score.
    EXPECT_EQ(consoleInfoLineAt(start, countersOf(1, 0, 20, start), "cp 116", {}), " 1/ 0 0:00   1.16   (20)");
    // A clock of an hour or more.
    EXPECT_EQ(consoleInfoLineAt(start + 3661000, countersOf(30, 41, 1, start), "cp 0", {"1. e4 "}),
              "30/41 1:01:01   0.00  1. e4  (1)");
}

// Further pieces go on lines of their own, indented by 19 blanks; a node
// count that would make the last line 55 characters or longer goes on a
// line of its own too.
TEST(ConsoleOutput, DisplayWrapsLongLinesAndNodeCounts) {
    const std::string indent(19, ' ');
    const std::string first = "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 ";
    const std::string second = "6. Ng1 Ng8 7. Nf3 Nf6 8. Ng1 Ng8 9. Nf3 ";
    EXPECT_EQ(consoleInfoLineAt(0, countersOf(17, 17, 123456, 0), "cp 0", {first, second}),
              "17/17 0:00   0.00  " + first + "\n" + indent + second + " (123.456)");

    // 41 characters of moves: a count of 10 characters still fits (41 + 10 + 3
    // = 54), one of 11 does not.
    const std::string piece = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 ";
    ASSERT_EQ(piece.size(), 41u);
    EXPECT_EQ(consoleInfoLineAt(0, countersOf(8, 9, 12345678, 0), "cp 10", {piece}),
              " 8/ 9 0:00   0.10  " + piece + " (12.345.678)");
    EXPECT_EQ(consoleInfoLineAt(0, countersOf(8, 9, 123456789, 0), "cp 10", {piece}),
              " 8/ 9 0:00   0.10  " + piece + "\n" + indent + "(123.456.789)");
}

}  // namespace
