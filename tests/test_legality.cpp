// The attack and legality queries on hand-made positions: checks, the
// acceptance of set-up positions, x-ray attacks through the king, pins,
// en passant along the king's rank, exposure to sliders and the threat test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "core/bitboard.h"
#include "core/board.h"

namespace {

class Legality : public ::testing::Test {
protected:
    static void SetUpTestSuite() { board = new Board; }
    static void TearDownTestSuite() { delete board; }
    static void setFen(const std::string& fen) { ASSERT_EQ(board->setFen(fen), 0) << fen; }

    // Places pieces without any check, for positions a FEN text may not give.
    static void place(std::initializer_list<std::pair<int, int>> pieces, int side) {
        std::memset(board->squares, 0, sizeof(board->squares));
        for (auto [s, p] : pieces) board->squares[s] = p;
        board->sideToMove = side;
        board->gamePly = 0;
        board->finishSetup(0, NO_SQUARE, 0);
    }
    static Board* board;
};
Board* Legality::board = nullptr;

TEST_F(Legality, CheckComesFromKnightsPawnsAndSlidersOnly) {
    const struct {
        const char* fen;
        bool check;
    } cases[] = {
        {"4k3/8/8/8/8/3n4/8/4K3 w - - 0 1", true},   // knight
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", true},   // pawn from the front
        {"4k3/8/8/8/8/8/3pK3/8 w - - 0 1", false},   // a pawn beside the king does not check
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", true},    // rook along the rank
        {"4k3/8/8/8/8/8/8/4KN1r w - - 0 1", false},  // blocked
        {"4k3/8/8/b7/8/8/8/4K3 w - - 0 1", true},    // bishop
        {"4k3/8/8/q7/8/2P5/8/4K3 w - - 0 1", false},  // queen blocked on the diagonal
        {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4Q1K1 b - - 0 1", true},
        {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", true},   // a White pawn checks upward
        {"4k3/8/3P4/8/8/8/8/4K3 b - - 0 1", false},
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(board->isInCheck(), c.check) << c.fen;
        EXPECT_EQ(board->state().inCheck != 0, c.check) << c.fen;
    }
}

// A king attacked only by the other king is not in check, but a position in
// which the side not to move stands next to the other king is refused.
TEST_F(Legality, AdjacentKings) {
    place({{D1, W_KING}, {D2, B_KING}}, WHITE);
    EXPECT_FALSE(board->isInCheck());
    EXPECT_FALSE(board->isLegalPosition());
    place({{D1, W_KING}, {D2, B_KING}}, BLACK);
    EXPECT_FALSE(board->isInCheck());
    EXPECT_FALSE(board->isLegalPosition());
    place({{D1, W_KING}, {D3, B_KING}}, BLACK);
    EXPECT_TRUE(board->isLegalPosition());
}

TEST_F(Legality, LegalPositionNeedsOneKingEach) {
    place({{E1, W_KING}, {A5, W_ROOK}}, WHITE);
    EXPECT_FALSE(board->isLegalPosition());
    place({{E1, W_KING}, {H1, W_KING}, {E8, B_KING}}, WHITE);
    EXPECT_FALSE(board->isLegalPosition());
    place({{E1, W_KING}, {E8, B_KING}, {H8, B_KING}}, BLACK);
    EXPECT_FALSE(board->isLegalPosition());
    // The side not to move may not be in check; the side to move may.
    place({{E1, W_KING}, {E8, B_KING}, {E4, W_ROOK}}, WHITE);
    EXPECT_FALSE(board->isLegalPosition());
    place({{E1, W_KING}, {E8, B_KING}, {E4, W_ROOK}}, BLACK);
    EXPECT_TRUE(board->isLegalPosition());
    EXPECT_TRUE(board->isInCheck());
    // A king-less colour has no check to be in.
    place({{E1, W_KING}, {E4, B_ROOK}}, BLACK);
    EXPECT_FALSE(board->isInCheck());
}

// The square behind the king on a checking line counts as attacked.
TEST_F(Legality, XrayThroughTheKing) {
    setFen("4r2k/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(board->isAttackedByBlackXrayKing(E2));
    EXPECT_TRUE(board->isAttackedByBlackXrayKing(E1));
    EXPECT_FALSE(board->isAttackedByBlackXrayKing(D2));
    EXPECT_FALSE(board->isAttackedByWhiteXrayKing(E7));
    setFen("R3k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_TRUE(board->isAttackedByWhiteXrayKing(F8));
    EXPECT_TRUE(board->isAttackedByWhiteXrayKing(D8));
    EXPECT_FALSE(board->isAttackedByWhiteXrayKing(E7));
    setFen("4k3/8/8/8/8/8/8/Q3K3 b - - 0 1");
    EXPECT_TRUE(board->isAttackedByWhiteXrayKing(E5));  // diagonal a1-e5 through nothing
    EXPECT_TRUE(board->isAttackedByWhiteXrayKing(D2));  // the White king's own step
    EXPECT_TRUE(board->isAttackedByWhiteXrayKing(B2));
    EXPECT_FALSE(board->isAttackedByWhiteXrayKing(C2));
}

// A knight pinned against its king has no legal move at all.
TEST_F(Legality, PinnedKnight) {
    setFen("7k/8/8/b7/8/2N5/8/4K3 w - - 0 1");
    int tried = 0;
    for (u64 targets = board->knightAttacks[C3]; targets; ++tried) {
        const int t = popLsb(targets);
        const Move m = makeMoveWord(W_KNIGHT, C3, t);
        EXPECT_FALSE(board->isLegalQuietWhite(m)) << t;
        EXPECT_FALSE(board->isLegal(E1, m)) << t;
    }
    EXPECT_EQ(tried, 8);
    const Move takes = makeMoveWord(W_KNIGHT, C3, A4, B_PAWN);
    EXPECT_FALSE(board->isLegalCaptureWhite(takes));
}

// A pinned piece may move along the pin and may take the pinner.
TEST_F(Legality, PinnedBishopAlongItsPin) {
    setFen("7k/8/8/8/1b6/8/3B4/4K3 w - - 0 1");
    EXPECT_TRUE(board->isLegalQuietWhite(makeMoveWord(W_BISHOP, D2, C3)));
    EXPECT_TRUE(board->isLegalCaptureWhite(makeMoveWord(W_BISHOP, D2, B4, B_BISHOP)));
    EXPECT_TRUE(board->isLegal(E1, makeMoveWord(W_BISHOP, D2, B4, B_BISHOP)));
    EXPECT_FALSE(board->isLegalQuietWhite(makeMoveWord(W_BISHOP, D2, E3)));
    EXPECT_FALSE(board->isLegal(E1, makeMoveWord(W_BISHOP, D2, E3)));
    // Black's twin on the mirrored position.
    setFen("4k3/3b4/8/1B6/8/8/8/7K b - - 0 1");
    EXPECT_TRUE(board->isLegalQuietBlack(makeMoveWord(B_BISHOP, D7, C6)));
    EXPECT_TRUE(board->isLegalCaptureBlack(makeMoveWord(B_BISHOP, D7, B5, W_BISHOP)));
    EXPECT_FALSE(board->isLegalQuietBlack(makeMoveWord(B_BISHOP, D7, E6)));
}

// En passant that takes both pawns off the king's rank, and (in a position
// only a FEN text can give) off a diagonal that the captured pawn shielded.
TEST_F(Legality, EnPassantOpeningALine) {
    setFen("7k/8/8/KPp4r/8/8/8/8 w - c6 0 1");
    EXPECT_FALSE(board->isLegalEnPassantWhite(makeMoveWord(W_PAWN, B5, C6, B_PAWN, 0, true)));
    EXPECT_FALSE(board->isLegal(A5, makeMoveWord(W_PAWN, B5, C6, B_PAWN, 0, true)));
    setFen("7k/8/8/KPp5/8/8/8/7r w - c6 0 1");
    EXPECT_TRUE(board->isLegalEnPassantWhite(makeMoveWord(W_PAWN, B5, C6, B_PAWN, 0, true)));
    setFen("8/8/8/8/kpP4R/8/8/7K b - c3 0 1");
    EXPECT_FALSE(board->isLegalEnPassantBlack(makeMoveWord(B_PAWN, B4, C3, W_PAWN, 0, true)));
    setFen("6b1/8/8/3pP3/8/1K6/8/7k w - - 0 1");
    EXPECT_FALSE(board->isLegalEnPassantWhite(makeMoveWord(W_PAWN, E5, D6, B_PAWN, 0, true)));
    EXPECT_FALSE(board->isLegal(B3, makeMoveWord(W_PAWN, E5, D6, B_PAWN, 0, true)));
}

// In check from a knight no non-capture of another piece helps.
TEST_F(Legality, KnightCheckLeavesNoQuietMoveOfOtherPieces) {
    setFen("4k3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1");
    ASSERT_TRUE(board->state().inCheck);
    int tried = 0;
    for (int from : {A1, H1})
        for (u64 targets = board->rookAttacksFrom(from, board->occupiedBB) & board->emptyBB; targets; ++tried)
            EXPECT_FALSE(board->isLegal(E1, makeMoveWord(W_ROOK, from, popLsb(targets))));
    EXPECT_EQ(tried, 3 + 7 + 2 + 7);
    // Neither does a capture of something else; taking the checker does.
    setFen("4k3/8/8/8/8/3n3p/8/4K2R w K - 0 1");
    EXPECT_FALSE(board->isLegal(E1, makeMoveWord(W_ROOK, H1, H3, B_PAWN)));
    setFen("4k3/8/8/8/8/3n4/8/3RK3 w - - 0 1");
    EXPECT_TRUE(board->isLegal(E1, makeMoveWord(W_ROOK, D1, D3, B_KNIGHT)));
}

TEST_F(Legality, ExposedToSlider) {
    setFen("7k/8/8/8/r6K/2P3P1/8/4b3 w - - 0 1");
    EXPECT_TRUE(board->exposedToBlackSlider(G3, G4, H4));
    EXPECT_FALSE(board->exposedToBlackSlider(C3, C4, H4));  // the rook's line gets blocked
    EXPECT_TRUE(board->exposedToBlackSlider(C3, D3, H4));   // the rook still sees the king
    setFen("7k/8/8/8/7K/6P1/8/4b3 w - - 0 1");
    EXPECT_TRUE(board->exposedToBlackSlider(G3, G4, H4));
    EXPECT_FALSE(board->exposedToBlackSlider(G3, E1, H4));  // a slider on the target is taken
    setFen("4B3/8/2p3p1/R6k/8/8/8/7K b - - 0 1");
    EXPECT_TRUE(board->exposedToWhiteSlider(G6, G5, H5));
    EXPECT_FALSE(board->exposedToWhiteSlider(C6, C5, H5));
}

TEST_F(Legality, MoveAttacksSquare) {
    // Castling bears on the f-file through the rook's new square.
    setFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_TRUE(board->moveAttacksSquare(CASTLE_WK_MOVE, F5));
    EXPECT_TRUE(board->moveAttacksSquare(CASTLE_WK_MOVE, H2));  // the king itself
    EXPECT_FALSE(board->moveAttacksSquare(CASTLE_WK_MOVE, H5));
    setFen("r3k3/8/8/8/8/8/8/4K3 b q - 0 1");
    EXPECT_TRUE(board->moveAttacksSquare(CASTLE_BQ_MOVE, D2));
    EXPECT_FALSE(board->moveAttacksSquare(CASTLE_BQ_MOVE, A2));

    // A piece leaving a line between the square and a slider of either
    // colour; squares in between are not looked at.
    setFen("4k3/8/4p3/8/4N3/8/8/4R1K1 w - - 0 1");
    const Move knightAway = makeMoveWord(W_KNIGHT, E4, C3);
    EXPECT_TRUE(board->moveAttacksSquare(knightAway, E8));
    EXPECT_FALSE(board->moveAttacksSquare(knightAway, A8));
    EXPECT_TRUE(board->moveAttacksSquare(knightAway, D5));  // the knight's own attack from c3
    setFen("4k3/8/8/8/4N3/8/8/4r1K1 w - - 0 1");
    EXPECT_TRUE(board->moveAttacksSquare(knightAway, E8));

    // Pawns attack diagonally forward from their target.
    setFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    const Move push = makeMoveWord(W_PAWN, E2, E4);
    EXPECT_TRUE(board->moveAttacksSquare(push, D5));
    EXPECT_TRUE(board->moveAttacksSquare(push, F5));
    EXPECT_FALSE(board->moveAttacksSquare(push, E5));
    EXPECT_FALSE(board->moveAttacksSquare(push, NO_SQUARE));
}

}  // namespace
