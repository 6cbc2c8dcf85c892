// Constant tables, name tables, masks and the move word.
#include <gtest/gtest.h>

#include "core/bitboard.h"
#include "core/move.h"
#include "core/names.h"
#include "core/tables.h"

namespace {

// NO_SQUARE must change nothing: OR with its empty bit or AND with its full clear mask leaves a
// board as it was. Squares count from A1 = 0 along the ranks, so E4 is 3 * 8 + 4 = bit 28.
TEST(Tables, NeutralNoSquareEntries) {
    EXPECT_EQ(SQUARE_BB[NO_SQUARE], 0u);
    EXPECT_EQ(SQUARE_CLEAR[NO_SQUARE], ~u64(0));
    EXPECT_EQ(SQUARE_BB[E4], u64(1) << 28);
    EXPECT_EQ(SQUARE_CLEAR[A1], ~u64(1));
}

// Files and ranks count from 1, which leaves entry 0 of FILE_BB as an empty mask. FLIP_SQUARE
// mirrors the rank and keeps the file.
TEST(Tables, SquareGeometry) {
    EXPECT_EQ(FILE_OF[H8], 8);
    EXPECT_EQ(RANK_OF[H8], 8);
    EXPECT_EQ(FILE_OF[B1], 2);
    EXPECT_EQ(RANK_OF[A2], 2);
    EXPECT_EQ(FILE_BB[0], 0u);
    EXPECT_EQ(FILE_BB[1], 0x0101010101010101ULL);
    EXPECT_EQ(FILE_BB[8], 0x8080808080808080ULL);
    EXPECT_EQ(RANK_BB[8], 0xff00000000000000ULL);
    EXPECT_EQ(FLIP_SQUARE[E2], E7);
    EXPECT_EQ(SQUARE_COLOR[A1], 1);
    EXPECT_EQ(SQUARE_COLOR[B1], 0);
    EXPECT_EQ(SQUARE_COLOR_MASKS[1] & SQUARE_BB[A1], SQUARE_BB[A1]);
    EXPECT_EQ(SQUARE_COLOR_MASKS[0] | SQUARE_COLOR_MASKS[1], ~u64(0));
    // A square's colour value must also select the mask that holds its bit, so the two tables
    // cannot be renumbered separately.
    for (int s = 0; s < 64; ++s)
        EXPECT_EQ((SQUARE_COLOR_MASKS[SQUARE_COLOR[s]] >> s) & 1, 1u) << s;
}

// Pieces run from 1 to 12. EMPTY has the colour value 2, so it matches neither side, and swapping
// its colour leaves it EMPTY.
TEST(Tables, PieceTables) {
    EXPECT_EQ(COLOR_OF[EMPTY], 2);
    EXPECT_EQ(COLOR_OF[W_KING], WHITE);
    EXPECT_EQ(COLOR_OF[B_PAWN], BLACK);
    for (int p = 1; p <= 12; ++p) {
        EXPECT_EQ(COLOR_SWAP[COLOR_SWAP[p]], p);
        EXPECT_EQ(PIECE_TYPE[COLOR_SWAP[p]], PIECE_TYPE[p]);
        EXPECT_NE(COLOR_OF[COLOR_SWAP[p]], COLOR_OF[p]);
    }
    EXPECT_EQ(COLOR_SWAP[EMPTY], EMPTY);
    EXPECT_EQ(PIECE_TYPE[B_QUEEN], QUEEN);
    EXPECT_EQ(NON_PAWN_WEIGHT[W_PAWN] + NON_PAWN_WEIGHT[W_KING] + NON_PAWN_WEIGHT[B_KING], 0);
    EXPECT_EQ(NON_PAWN_WEIGHT[B_KNIGHT] + NON_PAWN_WEIGHT[W_QUEEN], 2);
    // The eight entries are two runs of four, one per colour, so both runs map back to 0 to 3.
    // Index 0 is also the answer for a king, so it does not prove that a piece can be promoted to.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(PROMOTION_INDEX[PROMOTION_PIECE[i]], i % 4);
    EXPECT_EQ(PROMOTION_INDEX[W_KING], 0);
}

// The victim stands one rank beyond the target square, seen from the capturer: a target on E3
// removes the pawn on E4. Other squares give NO_SQUARE, whose masks are neutral.
TEST(Tables, EnPassantVictims) {
    EXPECT_EQ(EP_VICTIM[E3], E4);
    EXPECT_EQ(EP_VICTIM[D6], D5);
    EXPECT_EQ(EP_VICTIM[E4], NO_SQUARE);
    EXPECT_EQ(EP_VICTIM[A1], NO_SQUARE);
}

TEST(Names, Texts) {
    EXPECT_EQ(SQUARE_NAMES[NO_SQUARE], "er");
    EXPECT_EQ(SQUARE_NAMES[E4], "e4");
    EXPECT_EQ(SQUARE_NAMES[H8], "h8");
    EXPECT_EQ(FILE_NAMES[0], "");
    EXPECT_EQ(FILE_NAMES[8], "h");
    EXPECT_EQ(PROMOTION_LETTERS[W_PAWN], "x");
    EXPECT_EQ(PROMOTION_LETTERS[W_KING], "x");
    EXPECT_EQ(PROMOTION_LETTERS[B_ROOK], "r");
    // Index 13 lies one past the last piece and must still be readable.
    EXPECT_EQ(PROMOTION_LETTERS[13], "x");
    EXPECT_EQ(PIECE_SAN_LETTERS[W_PAWN], "");
    EXPECT_EQ(PIECE_SAN_LETTERS[EMPTY], " ");
    EXPECT_EQ(PIECE_SAN_LETTERS[B_KNIGHT], "N");
    EXPECT_EQ(PIECE_SHORT_NAMES[B_KING], "BK");
    EXPECT_EQ(PIECE_NAMES[W_BISHOP], "W_BISHOP");
    // These fixed indices pin the order of the names: inserting one before entry 14 would shift
    // KRKP.
    EXPECT_EQ(ENDGAME_NAMES[0], "UNKNOWN");
    EXPECT_EQ(ENDGAME_NAMES[14], "KRKP");
    EXPECT_EQ(ENDGAME_NAMES[40], "KPPKB");
    EXPECT_EQ(PHASE_NAMES[2], "Endgame");
    EXPECT_EQ(PAWN_FEATURE_NAMES[5], "Black passed pawn");
}

TEST(Names, DerivedMasks) {
    EXPECT_EQ(LONG_DIAGONALS, 0x8142241818244281ULL);
    // Two squares wide: files c to f on ranks 1, 2, 7 and 8, and files a, b, g and h on ranks 3 to
    // 6.
    EXPECT_EQ(RING_WITHOUT_CORNERS, 0x3c3cc3c3c3c33c3cULL);
    EXPECT_EQ(WHITE_QUEENSIDE_WING, 0x0000000000000f0fULL);
    EXPECT_EQ(WHITE_KINGSIDE_WING, 0x000000000000f0f0ULL);
    EXPECT_EQ(BLACK_QUEENSIDE_WING, 0x0f0f000000000000ULL);
    EXPECT_EQ(BLACK_KINGSIDE_WING, 0xf0f0000000000000ULL);
    // Files c to f, on ranks 2 to 4 for White and 5 to 7 for Black.
    EXPECT_EQ(SPACE_ZONE[WHITE], 0x000000003c3c3c00ULL);
    EXPECT_EQ(SPACE_ZONE[BLACK], 0x003c3c3c00000000ULL);
}

// From the low end a word holds the mover (4 bits), from (6), to (6), captured piece (4),
// promotion index (2) and the en-passant bit. For e2e4 that is 1 + (12 << 4) + (28 << 10) =
// 0x70c1.
TEST(MoveWord, ExampleWords) {
    EXPECT_EQ(makeMoveWord(W_PAWN, E2, E4), 0x70c1u);
    EXPECT_EQ(makeMoveWord(W_PAWN, E7, E8, EMPTY, 3), 0x30f341u);
    EXPECT_EQ(makeMoveWord(W_PAWN, B5, C6, B_PAWN, 0, true), 0x47aa11u);
    // Castling has no flag of its own: the king's two-square step is the whole word, and the
    // rook's step is a separate word.
    EXPECT_EQ(makeMoveWord(W_KING, E1, G1), CASTLE_WK_MOVE);
    EXPECT_EQ(makeMoveWord(W_KING, E1, C1), CASTLE_WQ_MOVE);
    EXPECT_EQ(makeMoveWord(B_KING, E8, G8), CASTLE_BK_MOVE);
    EXPECT_EQ(makeMoveWord(B_KING, E8, C8), CASTLE_BQ_MOVE);
    EXPECT_EQ(makeMoveWord(W_ROOK, H1, F1), CASTLE_WK_ROOK);
    EXPECT_EQ(makeMoveWord(W_ROOK, A1, D1), CASTLE_WQ_ROOK);
    EXPECT_EQ(makeMoveWord(B_ROOK, H8, F8), CASTLE_BK_ROOK);
    EXPECT_EQ(makeMoveWord(B_ROOK, A8, D8), CASTLE_BQ_ROOK);
}

TEST(MoveWord, Predicates) {
    // Promotion index 0 is valid, so nonzero promotion bits cannot be the test for a promotion.
    EXPECT_TRUE(isPromotionMove(makeMoveWord(W_PAWN, A7, A8, EMPTY, 0)));
    EXPECT_TRUE(isPromotionMove(makeMoveWord(B_PAWN, H2, G1, W_ROOK, 3)));
    EXPECT_FALSE(isPromotionMove(makeMoveWord(W_QUEEN, A7, A8)));
    EXPECT_TRUE(isCastlingMove(CASTLE_WK_MOVE));
    EXPECT_TRUE(isCastlingMove(CASTLE_BQ_MOVE));
    EXPECT_FALSE(isCastlingMove(makeMoveWord(W_KING, E1, F1)));
    EXPECT_FALSE(isCastlingMove(makeMoveWord(W_ROOK, E1, G1)));
    // En passant is the case where the captured piece is not on the target square: the move goes
    // to C6, the pawn falls on C5.
    EXPECT_EQ(capturedSquare(0x47aa11), C5);
    EXPECT_EQ(capturedSquare(makeMoveWord(W_KNIGHT, F3, E5, B_PAWN)), E5);
    EXPECT_TRUE(isCapture(0x47aa11));
    EXPECT_FALSE(isCapture(0x70c1));
    EXPECT_EQ(promotedPiece(makeMoveWord(B_PAWN, A2, A1, EMPTY, 2)), B_ROOK);
    // Ordering bits start at bit 23, above the move itself, and must not affect whether two words
    // are the same move.
    Move keyed = 0x70c1u | (Move(0x1ab) << 23);
    EXPECT_TRUE(sameMove(keyed, 0x70c1));
    EXPECT_EQ(keyed & MOVE_MASK, 0x70c1u);
}

TEST(Bitboards, Helpers) {
    u64 b = SQUARE_BB[C3] | SQUARE_BB[F7];
    EXPECT_EQ(popCount(b), 2);
    EXPECT_EQ(lsb(b), C3);
    EXPECT_EQ(msb(b), F7);
    // popLsb also clears the bit in b, so the checks that need both squares come before it.
    EXPECT_EQ(popLsb(b), C3);
    EXPECT_EQ(b, SQUARE_BB[F7]);
    EXPECT_FALSE(moreThanOne(b));
}

}  // namespace
