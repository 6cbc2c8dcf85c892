// Constant tables of the chess core, fixed at compile time.
#pragma once

#include <array>

#include "core/types.h"

namespace detail {

template <typename T, int N, typename F>
constexpr std::array<T, N> makeTable(F f) {
    std::array<T, N> table{};
    for (int i = 0; i < N; ++i) table[i] = f(i);
    return table;
}

}  // namespace detail

// File and rank of a square, counted from 1.
inline constexpr auto FILE_OF = detail::makeTable<int, 64>([](int s) { return s % 8 + 1; });
inline constexpr auto RANK_OF = detail::makeTable<int, 64>([](int s) { return s / 8 + 1; });

// Entry 0 is empty; entry f (or r) holds the squares of file f (rank r).
inline constexpr auto FILE_BB = detail::makeTable<u64, 9>(
    [](int f) { return f == 0 ? u64(0) : u64(0x0101010101010101ULL) << (f - 1); });
inline constexpr auto RANK_BB = detail::makeTable<u64, 9>(
    [](int r) { return r == 0 ? u64(0) : u64(0xffULL) << (8 * (r - 1)); });

// Entry NO_SQUARE is neutral in both: a look-up with no square changes nothing.
inline constexpr auto SQUARE_BB = detail::makeTable<u64, 65>(
    [](int s) { return s == NO_SQUARE ? u64(0) : u64(1) << s; });
inline constexpr auto SQUARE_CLEAR = detail::makeTable<u64, 65>(
    [](int s) { return s == NO_SQUARE ? ~u64(0) : ~(u64(1) << s); });

// 2 for EMPTY, so that an empty square matches neither colour.
inline constexpr auto COLOR_OF = detail::makeTable<int, 13>(
    [](int p) { return p == EMPTY ? 2 : (p <= W_KING ? WHITE : BLACK); });
inline constexpr auto COLOR_SWAP = detail::makeTable<int, 13>(
    [](int p) { return p == EMPTY ? EMPTY : (p <= W_KING ? p + 6 : p - 6); });
inline constexpr auto PIECE_TYPE = detail::makeTable<u8, 13>(
    [](int p) { return u8(p == EMPTY ? 0 : (p - 1) % 6 + 1); });
inline constexpr auto NON_PAWN_WEIGHT = detail::makeTable<u8, 13>([](int p) {
    int t = p == EMPTY ? 0 : (p - 1) % 6 + 1;
    return u8(t >= KNIGHT && t <= QUEEN ? 1 : 0);
});

// Square of the pawn removed by an en-passant capture landing on s.
inline constexpr auto EP_VICTIM = detail::makeTable<int, 64>([](int s) {
    if (s >= 16 && s <= 23) return s + 8;
    if (s >= 40 && s <= 47) return s - 8;
    return int(NO_SQUARE);
});

// Promoted piece by colour * 4 + promotion index (knight, bishop, rook, queen).
inline constexpr std::array<int, 8> PROMOTION_PIECE = {W_KNIGHT, W_BISHOP, W_ROOK, W_QUEEN,
                                                       B_KNIGHT, B_BISHOP, B_ROOK, B_QUEEN};
inline constexpr auto PROMOTION_INDEX = detail::makeTable<int, 13>([](int p) {
    int t = p == EMPTY ? 0 : (p - 1) % 6 + 1;
    return t >= KNIGHT && t <= QUEEN ? t - KNIGHT : 0;
});

// The square mirrored between ranks 4 and 5.
inline constexpr auto FLIP_SQUARE = detail::makeTable<int, 64>([](int s) { return s ^ 56; });

// 1 on dark squares (file + rank even), 0 on light ones.
inline constexpr auto SQUARE_COLOR =
    detail::makeTable<int, 64>([](int s) { return (s % 8 + s / 8) % 2 == 0 ? 1 : 0; });
inline constexpr std::array<u64, 2> SQUARE_COLOR_MASKS = {0x55aa55aa55aa55aaULL,
                                                         0xaa55aa55aa55aa55ULL};
