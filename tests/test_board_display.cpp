// The board display of "print", the decomposition shown by "move", and the
// played-moves text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board.h"
#include "tools/board_display.h"
#include "tools/small_commands.h"

namespace {

// The diagram of the start position, every line exactly; "L" stands for
// the light-shade fill of the light squares.
const std::vector<std::string> START_DIAGRAM = {
    "    A   B   C   D   E   F   G   H ",
    "",
    "   LLLL    LLLL    LLLL    LLLL     ",
    " 8 LBRL BN LBBL BQ LBKL BB LBNL BR  8",
    "   LLLL    LLLL    LLLL    LLLL     ",
    "       LLLL    LLLL    LLLL    LLLL ",
    " 7  BP LBPL BP LBPL BP LBPL BP LBPL 7",
    "       LLLL    LLLL    LLLL    LLLL ",
    "   LLLL    LLLL    LLLL    LLLL     ",
    " 6 LLLL    LLLL    LLLL    LLLL     6",
    "   LLLL    LLLL    LLLL    LLLL     ",
    "       LLLL    LLLL    LLLL    LLLL ",
    " 5     LLLL    LLLL    LLLL    LLLL 5",
    "       LLLL    LLLL    LLLL    LLLL ",
    "   LLLL    LLLL    LLLL    LLLL     ",
    " 4 LLLL    LLLL    LLLL    LLLL     4",
    "   LLLL    LLLL    LLLL    LLLL     ",
    "       LLLL    LLLL    LLLL    LLLL ",
    " 3     LLLL    LLLL    LLLL    LLLL 3",
    "       LLLL    LLLL    LLLL    LLLL ",
    "   LLLL    LLLL    LLLL    LLLL     ",
    " 2 LWPL WP LWPL WP LWPL WP LWPL WP  2",
    "   LLLL    LLLL    LLLL    LLLL     ",
    "       LLLL    LLLL    LLLL    LLLL ",
    " 1  WR LWNL WB LWQL WK LWBL WN LWRL 1",
    "       LLLL    LLLL    LLLL    LLLL ",
    "",
    "    A   B   C   D   E   F   G   H ",
    "",
};

// Each mark becomes the whole fill string, so one pattern character can grow to several bytes. The
// mark 'L' is free for this because no piece code or file letter in the diagram uses it.
std::string withFill(const std::string& pattern, char mark, const std::string& fill) {
    std::string text;
    for (char c : pattern) text += c == mark ? fill : std::string(1, c);
    return text;
}

// Starts from an empty vector on each call, so index 0 is the diagram's first line and the tests
// can address lines by fixed positions.
std::vector<std::string> displayOf(const Board& board) {
    std::vector<std::string> lines;
    boardDisplayLines(board, lines);
    return lines;
}

// The two shades are U+2591 and U+2593, three bytes each in UTF-8 but one column on screen, so
// byte lengths of lines say nothing about their alignment.
TEST(BoardDisplay, FillCharactersAreUtf8Shades) {
    EXPECT_EQ(LIGHT_SQUARE_FILL, "\xE2\x96\x91");
    EXPECT_EQ(HIGHLIGHT_FILL, "\xE2\x96\x93");
    EXPECT_EQ(DARK_SQUARE_FILL, " ");
}

TEST(BoardDisplay, StartPosition) {
    Board board;
    board.setStartPosition();
    const std::vector<std::string> lines = displayOf(board);
    // 29 diagram lines plus 8 fact lines. A shorter display must stop the test here, because the
    // loop and the iterators below rely on that length.
    ASSERT_EQ(lines.size(), START_DIAGRAM.size() + 8);
    for (size_t i = 0; i < START_DIAGRAM.size(); ++i)
        EXPECT_EQ(lines[i], withFill(START_DIAGRAM[i], 'L', LIGHT_SQUARE_FILL)) << "line " << i;
    const std::vector<std::string> facts(lines.begin() + long(START_DIAGRAM.size()), lines.end());
    const std::vector<std::string> expected = {
        "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "EndGame Id: UNKNOWN",
        "",
        "Played moves : ",
        "",
        "Current ply : 0   Side to move : White     [King is NOT in Check !]",
        "Repetitions : 0",
        "Piece count : 32  Major White : 7  Major Black : 7",
    };
    // Comparing whole vectors also pins the blank lines and the order. The 7 per side is queen,
    // rooks, bishops and knights, while the 32 includes kings and pawns.
    EXPECT_EQ(facts, expected);
}

// A highlighted square shows the dark shade whatever its colour: a1 is dark,
// b1 light.
TEST(BoardDisplay, HighlightedSquares) {
    Board board;
    board.setStartPosition();
    EXPECT_FALSE(isHighlighted(board, A1));
    // Bit n marks square n. The marks are set by hand here, so no move or command is needed to
    // produce them.
    board.highlightBB = (1ULL << A1) | (1ULL << B1);
    EXPECT_TRUE(isHighlighted(board, A1));
    EXPECT_TRUE(isHighlighted(board, B1));
    EXPECT_FALSE(isHighlighted(board, C1));
    const std::vector<std::string> lines = displayOf(board);
    const std::string H = HIGHLIGHT_FILL, L = LIGHT_SQUARE_FILL;
    EXPECT_EQ(lines[23], "   " + H + H + H + H + H + H + H + H + "    " + L + L + L + L + "    " + L + L + L + L +
                             "    " + L + L + L + L + " ");
    // In the middle row a square is still four columns wide, with one fill character on each side
    // of the two-letter piece.
    EXPECT_EQ(lines[24], " 1 " + H + "WR" + H + H + "WN" + H + " WB " + L + "WQ" + L + " WK " + L + "WB" + L + " WN " +
                             L + "WR" + L + " 1");
    // The start position clears the marks.
    board.setStartPosition();
    EXPECT_EQ(board.highlightBB, 0u);
}

TEST(BoardDisplay, PlayedMovesCheckAndRepetitions) {
    Board board;
    board.setStartPosition();
    EXPECT_EQ(playedMovesText(board), "");
    // Knights out and back twice: the start position repeats.
    for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8", "e2e4", "f7f6", "d1h5"})
        board.makeMove(board.parseMoveText(text));
    EXPECT_EQ(playedMovesText(board), "g1f3 g8f6 f3g1 f6g8 e2e4 f7f6 d1h5");
    const std::vector<std::string> lines = displayOf(board);
    // Index of the FEN line, the first fact. The offsets added to it follow the order listed in
    // the start position test.
    const size_t facts = START_DIAGRAM.size();
    EXPECT_EQ(lines[facts], "FEN: rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 4");
    EXPECT_EQ(lines[facts + 3], "Played moves : g1f3 g8f6 f3g1 f6g8 e2e4 f7f6 d1h5");
    // Seven half-moves leave Black to move, and f7f6 has opened the diagonal from h5 to the king
    // on e8.
    EXPECT_EQ(lines[facts + 5], "Current ply : 7   Side to move : Black     [King is in Check !]");

    board.setStartPosition();
    for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8"}) board.makeMove(board.parseMoveText(text));
    // The expected number is read from the board's state, so this checks that the display shows
    // that field. The next check rules out a match on a plain 0.
    EXPECT_EQ(displayOf(board)[facts + 6], "Repetitions : " + std::to_string(board.state().repetition));
    EXPECT_NE(board.state().repetition, 0);
}

TEST(BoardDisplay, EndgameIdAndCounts) {
    Board board;
    // setFen returns 0 on success. Here the pawn is White's, so rook and pawn face a bare king;
    // the second position differs only in the pawn's colour, and that alone changes the id.
    ASSERT_EQ(board.setFen("8/8/8/4k3/8/8/3PK3/7R w - - 0 1"), 0);
    const std::vector<std::string> lines = displayOf(board);
    const size_t facts = START_DIAGRAM.size();
    EXPECT_EQ(lines[facts + 1], "EndGame Id: UNKNOWN");
    ASSERT_EQ(board.setFen("8/8/8/4k3/8/8/3pK3/7R w - - 0 1"), 0);
    EXPECT_EQ(displayOf(board)[facts + 1], "EndGame Id: KRKP");
    // The total of 4 includes both kings and the pawn, but only the rook counts as major.
    EXPECT_EQ(displayOf(board)[facts + 7], "Piece count : 4  Major White : 1  Major Black : 0");
}

TEST(MoveCommand, DecomposesTheFixedEnPassantCapture) {
    const std::vector<std::string> expected = {
        "Move (4696593) : b5c6",  "Moved Piece    : 1",      "Start Sq       : 33 [b5]", "To Sq          : 42 [c6]",
        "Captured Piece : 7",     "Captured Sq    : 34 [c5]", "Promote To     : 0",       "Is Capture     : 1",
        "Is Promotion   : 0",     "",
    };
    // The word is 1 + 33*16 + 42*1024 + 7*65536 + 4194304. The captured pawn's square, 34, is the
    // target 42 less one rank of 8, which is why it is listed apart from the target.
    EXPECT_EQ(moveDecompositionLines(MOVE_COMMAND_WORD), expected);
}

}  // namespace
