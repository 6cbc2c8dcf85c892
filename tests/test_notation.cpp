// Move texts: coordinate reading and writing, the short algebraic and divide
// forms, and SAN reading.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/format.h"
#include "core/notation.h"

namespace {

// Several case tables keep raw pointers from c_str() on this string, so it has to stay unmodified
// and outlive them. Being const with static storage gives both.
const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Stops at reporting a FEN that setFen rejects (non-zero result): EXPECT_EQ records the failure
// and the board is still returned. ASSERT_EQ could not be used here, because it needs a function
// returning void. Each call gives the caller a new board that it owns.
std::unique_ptr<Board> boardAt(const std::string& fen) {
    auto board = std::make_unique<Board>();
    EXPECT_EQ(board->setFen(fen), 0) << fen;
    return board;
}

// The FEN fields of every line of the published perft suite.
std::vector<std::string> perftFens() {
    // A file that cannot be opened raises no error: the first getline fails and the function
    // returns an empty vector. Callers must therefore check the size before they loop.
    std::ifstream file(std::string(QEL_TEST_DATA) + "/perft-standard.epd");
    std::vector<std::string> fens;
    std::string line;
    // The text before the first " ;" is the FEN. On a line without that separator, find returns
    // npos and substr keeps the whole line.
    while (std::getline(file, line))
        if (!line.empty()) fens.push_back(line.substr(0, line.find(" ;")));
    return fens;
}

// Copies the moves into a vector because the list from fillMoveList belongs to this function and
// is deleted here. The result stays valid while the caller makes and unmakes moves on the same
// board.
std::vector<Move> legalMoves(Board& board) {
    MoveList* list = board.fillMoveList(-1);
    std::vector<Move> moves(list->slots, list->slots + list->count);
    delete list;
    return moves;
}

TEST(ParseMoveText, StartPositionTexts) {
    Board board;
    // Written as a literal rather than through makeMoveWord, so a change in the bit layout of a
    // move word fails here even if makeMoveWord and the parser change together.
    const Move e2e4 = 0x70c1;
    struct Case {
        std::string text;
        Move expected;
    };
    // Zero is the answer for unreadable text. Trailing blanks and line ends are tolerated and
    // anything after a carriage return is dropped, but a leading space, capitals or a sixth
    // character give 0. The pieces come from the board: "a1a1" finds the white rook on both
    // squares, so it is recorded as moving and as captured. A fifth letter on a pawn move sets the
    // promotion code even away from the last rank, as "e2e4q" shows.
    const Case cases[] = {
        {"e2e4", e2e4},       {"e2e4\r\n", e2e4},   {"e2e4  ", e2e4},  {"e2e4\t \t", e2e4},
        {"e2e4\rjunk", e2e4}, {"g1f3", makeMoveWord(W_KNIGHT, G1, F3)},
        {"e2e", 0},           {"i2i4", 0},          {"e0e4", 0},       {"e2e9", 0},
        {"", 0},              {"\r\n", 0},          {"    ", 0},       {"e2e4e4", 0},
        {" e2e4", 0},         {"E2E4", 0},          {"e2-e4", 0},      {"quit", 0},
        {"ucinewgame", 0},    {"\x01\xff\x80\x7f", 0},
        // A text naming an empty square or an impossible move still gives a word.
        {"e4e5", makeMoveWord(EMPTY, E4, E5)},
        {"a1a1", makeMoveWord(W_ROOK, A1, A1, W_ROOK)},
        {"e2e4q", makeMoveWord(W_PAWN, E2, E4, EMPTY, 3)},
        {"b1d2x", makeMoveWord(W_KNIGHT, B1, D2, W_PAWN)},
    };
    for (const Case& c : cases) EXPECT_EQ(board.parseMoveText(c.text), c.expected) << "text: " << c.text;
}

TEST(ParseMoveText, PromotionLetters) {
    auto white = boardAt("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    auto black = boardAt("4k3/8/8/8/8/8/3p4/K7 b - - 0 1");
    struct Case {
        Board* board;
        std::string text;
        Move expected;
    };
    // Promotion codes run 0 to 3 for knight, bishop, rook and queen. Only lower-case n, b and r
    // select a lesser piece; a missing, unknown or upper-case letter falls back to 3, so "e7e8N"
    // yields a queen. The table borrows its board pointers from the two unique_ptrs above.
    const Case cases[] = {
        {white.get(), "e7e8", makeMoveWord(W_PAWN, E7, E8, EMPTY, 3)},
        {white.get(), "e7e8q", makeMoveWord(W_PAWN, E7, E8, EMPTY, 3)},
        {white.get(), "e7e8Q", makeMoveWord(W_PAWN, E7, E8, EMPTY, 3)},
        {white.get(), "e7e8N", makeMoveWord(W_PAWN, E7, E8, EMPTY, 3)},
        {white.get(), "e7e8x", makeMoveWord(W_PAWN, E7, E8, EMPTY, 3)},
        {white.get(), "e7e8n", makeMoveWord(W_PAWN, E7, E8, EMPTY, 0)},
        {white.get(), "e7e8b", makeMoveWord(W_PAWN, E7, E8, EMPTY, 1)},
        {white.get(), "e7e8r", makeMoveWord(W_PAWN, E7, E8, EMPTY, 2)},
        {black.get(), "d2d1", makeMoveWord(B_PAWN, D2, D1, EMPTY, 3)},
        {black.get(), "d2d1n", makeMoveWord(B_PAWN, D2, D1, EMPTY, 0)},
        {black.get(), "d2d1r", makeMoveWord(B_PAWN, D2, D1, EMPTY, 2)},
        // A letter after a piece's move is ignored.
        {white.get(), "e1e2n", makeMoveWord(W_KING, E1, E2)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.board->parseMoveText(c.text), c.expected) << "text: " << c.text;
    EXPECT_TRUE(white->isLegalMove(white->parseMoveText("e7e8n")));
    EXPECT_TRUE(black->isLegalMove(black->parseMoveText("d2d1")));
}

// The parser sees a pawn moving diagonally to an empty square and sets the flag and the captured
// pawn without needing the FEN's en passant square. Only isLegalMove tells the two boards apart,
// so a non-zero word is no proof of a playable move.
TEST(ParseMoveText, EnPassantWordWithOrWithoutSquare) {
    auto noSquare = boardAt("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    auto withSquare = boardAt("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const Move expected = makeMoveWord(W_PAWN, E5, D6, B_PAWN, 0, true);
    EXPECT_EQ(noSquare->parseMoveText("e5d6"), expected);
    EXPECT_EQ(withSquare->parseMoveText("e5d6"), expected);
    EXPECT_FALSE(noSquare->isLegalMove(expected));
    EXPECT_TRUE(withSquare->isLegalMove(expected));

    auto black = boardAt("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(black->parseMoveText("d4e3"), makeMoveWord(B_PAWN, D4, E3, W_PAWN, 0, true));
    // The straight push from the same square must not pick up the en passant flag or a captured
    // pawn.
    EXPECT_EQ(black->parseMoveText("d4d3"), makeMoveWord(B_PAWN, D4, D3));
}

// Every legal move of the published perft positions, and of the positions one
// move later, reads back from its own coordinate text as the same word, and
// the texts read as legal moves are exactly the generated ones.
TEST(ParseMoveText, RoundTripsEveryGeneratedMove) {
    std::vector<std::string> fens = perftFens();
    // Without this stop an unreadable file would leave the loops with nothing to do, and the cause
    // would show only as a low count at the end.
    ASSERT_EQ(fens.size(), 7u) << "cannot read " << QEL_TEST_DATA << "/perft-standard.epd";
    int checked = 0;
    for (const std::string& fen : fens) {
        auto board = boardAt(fen);
        for (Move m : legalMoves(*board)) {
            std::string text = moveToString(m);
            ASSERT_EQ(board->parseMoveText(text), m) << fen << " " << text;
            // The replies are generated from the position after m, so m has to be on the board
            // before the inner loop and be taken back before the next m is parsed.
            board->makeMove(m);
            for (Move reply : legalMoves(*board)) {
                ASSERT_EQ(board->parseMoveText(moveToString(reply)), reply) << fen << " " << text;
                ++checked;
            }
            board->unmakeMove(m);
        }
    }
    // Guards against a nearly empty move generator passing unnoticed. Only replies are counted,
    // not the first moves.
    EXPECT_GT(checked, 2000);
}

TEST(MoveToString, CoordinateTexts) {
    struct Case {
        Move m;
        const char* text;
    };
    // Promotion code 0 means a knight, yet ordinary moves carry 0 as well, so the code alone
    // cannot decide whether a letter is written: e7d8 with code 0 ends in "n", while e5d6 with
    // code 0 has no letter. Castling is written as the king's own step, and the zero word gets no
    // special treatment but prints as "a1a1".
    const Case cases[] = {
        {0x70c1, "e2e4"},
        {makeMoveWord(W_KNIGHT, G1, F3), "g1f3"},
        {CASTLE_WK_MOVE, "e1g1"},
        {CASTLE_BQ_MOVE, "e8c8"},
        {makeMoveWord(W_PAWN, E7, E8, EMPTY, 3), "e7e8q"},
        {makeMoveWord(W_PAWN, E7, D8, B_ROOK, 0), "e7d8n"},
        {makeMoveWord(B_PAWN, D2, D1, EMPTY, 1), "d2d1b"},
        {makeMoveWord(B_PAWN, A2, B1, W_KNIGHT, 2), "a2b1r"},
        {makeMoveWord(W_PAWN, E5, D6, B_PAWN, 0, true), "e5d6"},
        {0, "a1a1"},
    };
    for (const Case& c : cases) EXPECT_EQ(moveToString(c.m), c.text);
}

TEST(MoveToShortSan, ReportTexts) {
    struct Case {
        Move m;
        const char* text;
    };
    // Pawn captures shrink to the two file letters, so e4xd5 and the en passant e5xd6 both read
    // "ed", and b2xa1 with a knight promotion becomes "ba" plus "n". The text is made from the
    // word alone, without a board, so it cannot tell apart two like pieces that reach the same
    // square.
    const Case cases[] = {
        {makeMoveWord(W_PAWN, E4, D5, B_PAWN), "ed"},
        {makeMoveWord(W_PAWN, E5, D6, B_PAWN, 0, true), "ed"},
        {makeMoveWord(W_KNIGHT, F3, E5, B_PAWN), "Nxe5"},
        {makeMoveWord(W_PAWN, E7, E8, EMPTY, 3), "e8q"},
        {makeMoveWord(W_PAWN, E7, D8, B_QUEEN, 3), "edq"},
        {makeMoveWord(B_PAWN, B2, A1, W_ROOK, 0), "ban"},
        {CASTLE_WK_MOVE, "Kg1"},
        {CASTLE_BQ_MOVE, "Kc8"},
        {makeMoveWord(W_PAWN, E2, E4), "e4"},
        {makeMoveWord(W_KNIGHT, G1, F3), "Nf3"},
        {makeMoveWord(B_BISHOP, C8, G4), "Bg4"},
        {makeMoveWord(B_QUEEN, D8, D1, W_QUEEN), "Qxd1"},
        {makeMoveWord(W_ROOK, A1, A8, B_ROOK), "Rxa8"},
    };
    for (const Case& c : cases) EXPECT_EQ(moveToShortSan(c.m), c.text);
}

TEST(MoveToDivideText, DivideTexts) {
    struct Case {
        Move m;
        const char* text;
    };
    // Both squares are always written here, joined by a space or, for a capture, by "x". Pieces
    // put their letter in front and pawns have none. Unlike the other two writers, this one has
    // castling texts of its own, the same for both colours.
    const Case cases[] = {
        {makeMoveWord(W_PAWN, E2, E4), "e2 e4"},
        {makeMoveWord(W_KNIGHT, G1, F3), "Ng1 f3"},
        {makeMoveWord(W_PAWN, E4, D5, B_PAWN), "e4xd5"},
        {makeMoveWord(W_PAWN, E7, E8, EMPTY, 3), "e7 e8q"},
        {makeMoveWord(W_PAWN, E7, D8, B_ROOK, 0), "e7xd8n"},
        {makeMoveWord(B_KING, E8, E7), "Ke8 e7"},
        {CASTLE_WK_MOVE, "O-O"},
        {CASTLE_WQ_MOVE, "O-O-O"},
        {CASTLE_BK_MOVE, "O-O"},
        {CASTLE_BQ_MOVE, "O-O-O"},
    };
    for (const Case& c : cases) EXPECT_EQ(moveToDivideText(c.m), c.text);
}

// The reader returns coordinate text, or an empty string when no piece fits. It does not test
// legality: with the king on a1 and a rook on h1, "Nd2" picks the pinned b1 knight over the free
// one on f3, because b1 is the lower square. Callers have to check the move themselves.
TEST(SanToCoordinate, ChoosesTheFromSquare) {
    struct Case {
        const char* fen;
        const char* san;
        const char* expected;
    };
    // Squares count upwards rank by rank, so of the knights on b8 and f6 a bare "Nd7" takes f6.
    // Marks such as "x" and "+" do not affect the choice, and "Nxd7+" works although d7 is empty.
    // For "e4" with pawns on e2 and e3, the square directly behind the target is tried first and
    // gives e3; a knight there blocks the double step from e2. A promotion without a letter stays
    // "e7e8", which parseMoveText then reads as a queen.
    const Case cases[] = {
        // Disambiguation by file, rank or square, and the lowest candidate otherwise.
        {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nbd7", "b8d7"},
        {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nfd7", "f6d7"},
        {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "N8d7", "b8d7"},
        {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nd7", "f6d7"},
        {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nf6d7", "f6d7"},
        {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Na6d7", ""},
        {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nxd7+", "f6d7"},
        // Pawn captures come from the squares that attack the target.
        {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "exd5", "e4d5"},
        {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "cxd5", "c4d5"},
        {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "dxe5", ""},
        {"4k3/8/8/4p3/3P4/8/8/4K3 b - - 0 1", "exd4", "e5d4"},
        // Pushes, single and double.
        {START_FEN.c_str(), "e4", "e2e4"},
        {START_FEN.c_str(), "e3", "e2e3"},
        {START_FEN.c_str(), "Nf3", "g1f3"},
        {START_FEN.c_str(), "Nc3", "b1c3"},
        {START_FEN.c_str(), "Bc4", ""},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "Bc4", "f1c4"},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "Qh5", "d1h5"},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "Ke2", "e1e2"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "e5", "e7e5"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "Nf6", "g8f6"},
        // Two pawns on one file: only the front one can push.
        {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", "e4", "e3e4"},
        {"4k3/4p3/4p3/8/8/8/8/4K3 b - - 0 1", "e5", "e6e5"},
        // A piece in front of the pawn leaves no pawn to push.
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e4", ""},
        // Pushes onto the side's own first rank have no square behind them.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1", ""},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1", ""},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", "e8", ""},
        {"4k2r/8/8/8/8/8/8/4K3 b - - 0 1", "h8", ""},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e2", ""},
        // Promotions; the later letter of N, B, R, Q wins.
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=Q", "e7e8q"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=N+", "e7e8n"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=Q=N", "e7e8q"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8", "e7e8"},
        {"4k3/8/8/8/8/8/3p4/K7 b - - 0 1", "d1=R", "d2d1r"},
        // Pins and checks play no part.
        {"4k3/8/8/8/8/5N2/8/KN5r w - - 0 1", "Nd2", "b1d2"},
        // Castling is read from the text alone.
        {START_FEN.c_str(), "O-O+", "e1g1"},
        {START_FEN.c_str(), "0-0", "e1g1"},
        {START_FEN.c_str(), "O-O-O", "e1c1"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "O-O", "e8g8"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "0-0-0", "e8c8"},
        // Texts that name no square.
        {START_FEN.c_str(), "", ""},
        {START_FEN.c_str(), "N", ""},
        {START_FEN.c_str(), "e", ""},
        {START_FEN.c_str(), "4e", ""},
        {START_FEN.c_str(), "Nz9", ""},
        {START_FEN.c_str(), "\x01\xff", ""},
        {START_FEN.c_str(), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", ""},
    };
    for (const Case& c : cases) {
        // Each row gets its own board, since the side to move in its FEN decides which pieces are
        // searched and whether "O-O" means e1g1 or e8g8.
        auto board = boardAt(c.fen);
        EXPECT_EQ(board->sanToCoordinate(c.san), c.expected) << c.fen << "  san: " << c.san;
    }
}

}  // namespace
