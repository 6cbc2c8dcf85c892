// Board transforms: the colour flip and the wing mirror, and the castling
// right tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "core/board.h"
#include "tests/test_eval_symmetry_rules.h"

namespace {

// The FEN without its fullmove number (the transforms restart the game ply).
std::string withoutMoveNumber(const std::string& fen) { return fen.substr(0, fen.find_last_of(' ')); }

// The placement field with every rank written backwards, from the text alone.
std::string mirroredPlacement(const std::string& fen) {
    const std::string placement = fen.substr(0, fen.find(' '));
    std::string out, rank;
    // Digits are first spelled out as that many '1' characters, so one character stands for one
    // square and reversing the text mirrors the files. The runs are then packed again: "4K2R"
    // becomes "1111K11R", reversed "R11K1111", and is written as "R2K4".
    auto flush = [&]() {
        std::string expanded;
        for (char c : rank) expanded += std::isdigit(static_cast<unsigned char>(c)) ? std::string(c - '0', '1') : std::string(1, c);
        std::reverse(expanded.begin(), expanded.end());
        std::string packed;
        int run = 0;
        for (char c : expanded) {
            if (c == '1') {
                ++run;
                continue;
            }
            // A run is written only when it is above zero, so two neighbouring men get no '0'
            // between them.
            if (run) packed += char('0' + run);
            run = 0;
            packed += c;
        }
        // Empty squares at the end of a rank have no man after them to trigger the write above,
        // like the final 4 in "R2K4".
        if (run) packed += char('0' + run);
        out += packed;
        rank.clear();
    };
    for (char c : placement) {
        if (c == '/') {
            flush();
            out += '/';
        } else {
            rank += c;
        }
    }
    // The last rank has no '/' behind it, so it must be flushed here or it would be missing from
    // the result.
    flush();
    return out;
}

class Transforms : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no position carries over from one
    // test to the next.
    Board board;
};

TEST_F(Transforms, FlipStartPosition) {
    board.setStartPosition();
    EXPECT_TRUE(board.flip());
    EXPECT_EQ(board.toFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(board.state().castling, ALL_CASTLING);
    EXPECT_TRUE(board.flip());
    EXPECT_EQ(board.toFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(board.gamePly, 1);
    EXPECT_EQ(board.states->index, 0);
}

TEST_F(Transforms, FlipCarriesEnPassantAndRights) {
    // A flip keeps the file and mirrors the rank, so e3 becomes e6, and each right passes to the
    // other colour on the same wing: "Kq" turns into "Qk". The second case also shows that the
    // halfmove clock of 5 survives while the move number 10 goes back to 1.
    struct Case {
        const char* fen;
        const char* flipped;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1"},
        {"r3k2r/8/8/8/8/8/8/4K2R w Kq - 5 10", "4k2r/8/8/8/8/8/8/R3K2R b Qk - 5 1"},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(board.setFen(c.fen), 0) << c.fen;
        board.flip();
        EXPECT_EQ(board.toFen(), c.flipped) << c.fen;
        EXPECT_TRUE(board.isConsistent()) << c.fen;
    }
}

TEST_F(Transforms, FlopStartPosition) {
    board.setStartPosition();
    const std::string before = board.toFen();
    // With castling rights present, flop(false) refuses and must leave the board untouched;
    // flop(true) goes ahead and drops the rights, since the mirrored kings stand on the d-file.
    EXPECT_FALSE(board.flop(false));
    EXPECT_EQ(board.toFen(), before);
    EXPECT_TRUE(board.flop(true));
    EXPECT_EQ(board.toFen(), "rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w - - 0 1");
    EXPECT_EQ(board.kingSquare[WHITE], D1);
    EXPECT_EQ(board.kingSquare[BLACK], D8);
    EXPECT_EQ(board.state().castling, 0);
}

// No castling rights are set, so flop(false) is accepted. The en passant square changes file but
// not rank: c6 becomes f6.
TEST_F(Transforms, FlopMirrorsEnPassant) {
    ASSERT_EQ(board.setFen("4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1"), 0);
    EXPECT_TRUE(board.flop(false));
    EXPECT_EQ(board.toFen(), "3k4/8/8/4Pp2/8/8/8/3K4 w - f6 0 1");
}

// Over the fixed file of positions: flip twice and flop twice give the
// position back, a flop mirrors every rank of the text, and the derived
// state stays consistent.
TEST_F(Transforms, RoundTripsOverPositionFile) {
    const std::vector<std::string> fens = readEvalPositions();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(fens.empty());
    int flopped = 0;
    for (const std::string& fen : fens) {
        ASSERT_EQ(board.setFen(fen), 0) << fen;
        // The reference is the board's own output rather than the line read, so differences in how
        // the file writes a FEN don't matter.
        const std::string original = withoutMoveNumber(board.toFen());
        board.flip();
        EXPECT_TRUE(board.isConsistent()) << fen;
        board.flip();
        EXPECT_EQ(withoutMoveNumber(board.toFen()), original) << fen;

        if (board.state().castling != 0) {
            EXPECT_FALSE(board.flop(false)) << fen;
            EXPECT_EQ(withoutMoveNumber(board.toFen()), original) << fen;
            continue;
        }
        ASSERT_TRUE(board.flop(false)) << fen;
        ++flopped;
        EXPECT_TRUE(board.isConsistent()) << fen;
        EXPECT_EQ(board.toFen().substr(0, board.toFen().find(' ')), mirroredPlacement(original)) << fen;
        ASSERT_TRUE(board.flop(false)) << fen;
        EXPECT_EQ(withoutMoveNumber(board.toFen()), original) << fen;
    }
    // If every position had castling rights, the loop would only test refusals; this makes sure at
    // least one was really mirrored.
    EXPECT_GT(flopped, 0);
}

// Lists of men with every list end at NO_SQUARE.
PieceListSetup emptySetup() {
    PieceListSetup rec{};
    rec.ep = NO_SQUARE;
    for (int i = 0; i < 17; ++i) rec.whiteSquares[i] = rec.blackSquares[i] = NO_SQUARE;
    return rec;
}

TEST_F(Transforms, SetupFromPieceListsBuildsThePosition) {
    PieceListSetup rec = emptySetup();
    rec.side = 1;
    rec.castling = CASTLE_WK;
    rec.whiteSquares[0] = E1, rec.whiteTypes[0] = KING;
    rec.whiteSquares[1] = H1, rec.whiteTypes[1] = ROOK;
    rec.whiteSquares[2] = E4, rec.whiteTypes[2] = PAWN;
    rec.blackSquares[0] = E8, rec.blackTypes[0] = KING;
    rec.blackSquares[1] = D4, rec.blackTypes[1] = PAWN;
    rec.ep = E3;
    // An entry after the end of a list is not read.
    rec.blackSquares[3] = A8, rec.blackTypes[3] = QUEEN;
    board.setupFromPieceLists(rec);
    EXPECT_EQ(board.toFen(), "4k3/8/8/8/3pP3/8/8/4K2R b K e3 0 1");
    EXPECT_EQ(board.gamePly, 0);
    EXPECT_EQ(board.states->index, 0);
    // Three white and two black men: blackSquares[2] is still NO_SQUARE and ends the list before
    // the queen on a8.
    EXPECT_EQ(board.menCount, 5);
}

// Seventeen men of one colour without an end mark are all placed; a list
// that starts with NO_SQUARE places none.
TEST_F(Transforms, SetupFromPieceListsListLimits) {
    PieceListSetup rec = emptySetup();
    rec.whiteSquares[0] = A1, rec.whiteTypes[0] = KING;
    // Squares count along the ranks: i = 1 to 8 puts pawns on a2 to h2, and i = 9 to 16 puts
    // knights on a3 to h3. With the king that fills all 17 entries, leaving no end mark.
    for (int i = 1; i < 17; ++i) {
        rec.whiteSquares[i] = A2 + i - 1;  // a2 ... h3
        rec.whiteTypes[i] = i <= 8 ? PAWN : KNIGHT;
    }
    board.setupFromPieceLists(rec);
    EXPECT_EQ(popCount(board.colorBB[WHITE]), 17);
    EXPECT_EQ(board.colorBB[BLACK], 0u);
    EXPECT_EQ(board.sideToMove, WHITE);
}

TEST(CastleTests, EachRightAlone) {
    // Each test must depend on its own bit alone, whatever else is set: rights 5 is 1 + 4, so both
    // king side tests hold and both queen side tests fail.
    for (int rights = 0; rights <= ALL_CASTLING; ++rights) {
        EXPECT_EQ(Board::canCastleWK(rights), (rights & 1) != 0);
        EXPECT_EQ(Board::canCastleWQ(rights), (rights & 2) != 0);
        EXPECT_EQ(Board::canCastleBK(rights), (rights & 4) != 0);
        EXPECT_EQ(Board::canCastleBQ(rights), (rights & 8) != 0);
    }
}

}  // namespace
