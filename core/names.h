// Texts and bitboard masks shared by every subsystem.
#pragma once

#include <string>

#include "core/types.h"

// The array bounds below must match the definitions, because code that includes this header relies
// on them for valid indexes.
extern const std::string ENGINE_NAME;
extern const std::string RELEASE_DATE;
extern const std::string BUILD_TAG;
extern const std::string COLOR_NAMES[2];
extern const std::string PIECE_SHORT_NAMES[13];
extern const std::string PIECE_NAMES[13];
extern const std::string PIECE_SAN_LETTERS[13];
extern const std::string ENDGAME_NAMES[41];
extern const std::string SQUARE_NAMES[65];
extern const std::string FILE_NAMES[9];
extern const std::string PROMOTION_LETTERS[14];
extern const std::string PHASE_NAMES[3];
extern const std::string PAWN_FEATURE_NAMES[6];

// Pattern squares of the evaluation.
constexpr u64 PATTERN_B1C1 = 0x0000000000000006ULL;
// Bit n stands for square n, a1 being bit 0, so each byte is one rank and its lowest bit the
// a-file: b8 and c8 are bits 57 and 58, which makes the top byte 06.
constexpr u64 PATTERN_B8C8 = 0x0600000000000000ULL;
constexpr u64 PATTERN_A1B1A2 = 0x0000000000000103ULL;
constexpr u64 PATTERN_G1H1H2 = 0x00000000000080c0ULL;
constexpr u64 PATTERN_H7G8H8 = 0xc080000000000000ULL;
constexpr u64 PATTERN_A7A8B8 = 0x0301000000000000ULL;
constexpr u64 PATTERN_B6C7 = 0x0004020000000000ULL;
constexpr u64 PATTERN_G6F7 = 0x0020400000000000ULL;
constexpr u64 PATTERN_C2B3 = 0x0000000000020400ULL;
constexpr u64 PATTERN_F2G3 = 0x0000000000402000ULL;

// Squares between king and rook that must be empty to castle, indexed
// king side then queen side, White then Black.
constexpr u64 CASTLE_PATHS[4] = {0x0000000000000060ULL, 0x000000000000000eULL,
                                 0x6000000000000000ULL, 0x0e00000000000000ULL};

// Neighbouring squares are 9 bits apart on this diagonal and 7 apart on the next.
constexpr u64 DIAGONAL_A1H8 = 0x8040201008040201ULL;
constexpr u64 DIAGONAL_H1A8 = 0x0102040810204080ULL;
// Byte c3 sets files a, b, g and h; on ranks 1, 2, 7 and 8 that gives four blocks of four squares.
constexpr u64 CORNERS_2X2 = 0xc3c300000000c3c3ULL;

// Four-square halves of the wings.
constexpr u64 A1_D1 = 0x000000000000000fULL, A2_D2 = 0x0000000000000f00ULL;
constexpr u64 E1_H1 = 0x00000000000000f0ULL, E2_H2 = 0x000000000000f000ULL;
constexpr u64 A8_D8 = 0x0f00000000000000ULL, A7_D7 = 0x000f000000000000ULL;
constexpr u64 E8_H8 = 0xf000000000000000ULL, E7_H7 = 0x00f0000000000000ULL;

// Three-square rows used to build the evaluator's shelter masks.
constexpr u64 A2_C2 = 0x0000000000000700ULL, A3_C3 = 0x0000000000070000ULL;
constexpr u64 F2_H2 = 0x000000000000e000ULL, F3_H3 = 0x0000000000e00000ULL;
constexpr u64 A7_C7 = 0x0007000000000000ULL, A6_C6 = 0x0000070000000000ULL;
constexpr u64 F7_H7 = 0x00e0000000000000ULL, F6_H6 = 0x0000e00000000000ULL;

// Files d and e joined with ranks 4 and 5, 28 squares.
constexpr u64 CENTER_CROSS = 0x181818ffff181818ULL;
constexpr u64 QUEENSIDE_FILES = 0x0f0f0f0f0f0f0f0fULL;
constexpr u64 KINGSIDE_FILES = 0xf0f0f0f0f0f0f0f0ULL;

// Masks derived from the constants above.
constexpr u64 LONG_DIAGONALS = DIAGONAL_A1H8 | DIAGONAL_H1A8;
// The second mask is a border two squares wide, 48 squares; without the 16 corner squares, 32
// remain.
constexpr u64 RING_WITHOUT_CORNERS = ~CORNERS_2X2 & 0xffffc3c3c3c3ffffULL;
// The four wings do not overlap and together fill ranks 1, 2, 7 and 8.
constexpr u64 WHITE_QUEENSIDE_WING = A1_D1 | A2_D2;
constexpr u64 WHITE_KINGSIDE_WING = E1_H1 | E2_H2;
constexpr u64 BLACK_QUEENSIDE_WING = A8_D8 | A7_D7;
constexpr u64 BLACK_KINGSIDE_WING = E8_H8 | E7_H7;
// Indexed by colour, White first. Removing the corners cuts the full rank 2 or 7 down to files c
// to f, so each side has 12 squares: ranks 2 to 4 for White, 5 to 7 for Black.
constexpr u64 SPACE_ZONE[2] = {~CORNERS_2X2 & 0x000000003c3cff00ULL,
                               ~CORNERS_2X2 & 0x00ff3c3c00000000ULL};
