// Move-list sorting: sorting networks for 2 to 12 words and an insertion
// sort for longer lists.
//
// Lists of 13 to 64 words, the quiet moves of most positions, are sorted by
// rank where the processor has 512-bit vectors: each word's place is the
// number of words larger than it, plus the equal words before it, counted
// against the whole list at once.
//
// The networks are Batcher's merge exchange, written out by
// datagen/sorting_networks.cpp, which proves each of them on every 0-1 input
// before printing it; tests/test_sort.cpp proves them again on the compiled
// code.
#include "search/sort.h"

#include <cstring>

#if defined(__AVX512F__)
#include <immintrin.h>
#endif

namespace {

// Puts the larger word first. Written with min/max so that the compiler
// emits conditional moves instead of a branch per comparison.
inline void compareExchange(Move& a, Move& b) {
    const Move x = a, y = b;
    a = x > y ? x : y;
    b = x > y ? y : x;
}

}  // namespace

// 2 words, 1 compare-exchanges.
void sortMoves2(Move* w) {
    compareExchange(w[0], w[1]);
}

// 3 words, 3 compare-exchanges.
void sortMoves3(Move* w) {
    compareExchange(w[0], w[2]);
    compareExchange(w[0], w[1]);
    compareExchange(w[1], w[2]);
}

// 4 words, 5 compare-exchanges.
void sortMoves4(Move* w) {
    compareExchange(w[0], w[2]);
    compareExchange(w[1], w[3]);
    compareExchange(w[0], w[1]);
    compareExchange(w[2], w[3]);
    compareExchange(w[1], w[2]);
}

// 5 words, 9 compare-exchanges.
void sortMoves5(Move* w) {
    compareExchange(w[0], w[4]);
    compareExchange(w[0], w[2]);
    compareExchange(w[1], w[3]);
    compareExchange(w[2], w[4]);
    compareExchange(w[0], w[1]);
    compareExchange(w[2], w[3]);
    compareExchange(w[1], w[4]);
    compareExchange(w[1], w[2]);
    compareExchange(w[3], w[4]);
}

// 6 words, 12 compare-exchanges.
void sortMoves6(Move* w) {
    compareExchange(w[0], w[4]);
    compareExchange(w[1], w[5]);
    compareExchange(w[0], w[2]);
    compareExchange(w[1], w[3]);
    compareExchange(w[2], w[4]);
    compareExchange(w[3], w[5]);
    compareExchange(w[0], w[1]);
    compareExchange(w[2], w[3]);
    compareExchange(w[4], w[5]);
    compareExchange(w[1], w[4]);
    compareExchange(w[1], w[2]);
    compareExchange(w[3], w[4]);
}

// 7 words, 16 compare-exchanges.
void sortMoves7(Move* w) {
    compareExchange(w[0], w[4]);
    compareExchange(w[1], w[5]);
    compareExchange(w[2], w[6]);
    compareExchange(w[0], w[2]);
    compareExchange(w[1], w[3]);
    compareExchange(w[4], w[6]);
    compareExchange(w[2], w[4]);
    compareExchange(w[3], w[5]);
    compareExchange(w[0], w[1]);
    compareExchange(w[2], w[3]);
    compareExchange(w[4], w[5]);
    compareExchange(w[1], w[4]);
    compareExchange(w[3], w[6]);
    compareExchange(w[1], w[2]);
    compareExchange(w[3], w[4]);
    compareExchange(w[5], w[6]);
}

// 8 words, 19 compare-exchanges.
void sortMoves8(Move* w) {
    compareExchange(w[0], w[4]);
    compareExchange(w[1], w[5]);
    compareExchange(w[2], w[6]);
    compareExchange(w[3], w[7]);
    compareExchange(w[0], w[2]);
    compareExchange(w[1], w[3]);
    compareExchange(w[4], w[6]);
    compareExchange(w[5], w[7]);
    compareExchange(w[2], w[4]);
    compareExchange(w[3], w[5]);
    compareExchange(w[0], w[1]);
    compareExchange(w[2], w[3]);
    compareExchange(w[4], w[5]);
    compareExchange(w[6], w[7]);
    compareExchange(w[1], w[4]);
    compareExchange(w[3], w[6]);
    compareExchange(w[1], w[2]);
    compareExchange(w[3], w[4]);
    compareExchange(w[5], w[6]);
}

// 9 words, 26 compare-exchanges.
void sortMoves9(Move* w) {
    compareExchange(w[0], w[8]);
    compareExchange(w[0], w[4]);
    compareExchange(w[1], w[5]);
    compareExchange(w[2], w[6]);
    compareExchange(w[3], w[7]);
    compareExchange(w[4], w[8]);
    compareExchange(w[0], w[2]);
    compareExchange(w[1], w[3]);
    compareExchange(w[4], w[6]);
    compareExchange(w[5], w[7]);
    compareExchange(w[2], w[8]);
    compareExchange(w[2], w[4]);
    compareExchange(w[3], w[5]);
    compareExchange(w[6], w[8]);
    compareExchange(w[0], w[1]);
    compareExchange(w[2], w[3]);
    compareExchange(w[4], w[5]);
    compareExchange(w[6], w[7]);
    compareExchange(w[1], w[8]);
    compareExchange(w[1], w[4]);
    compareExchange(w[3], w[6]);
    compareExchange(w[5], w[8]);
    compareExchange(w[1], w[2]);
    compareExchange(w[3], w[4]);
    compareExchange(w[5], w[6]);
    compareExchange(w[7], w[8]);
}

// 10 words, 31 compare-exchanges.
void sortMoves10(Move* w) {
    compareExchange(w[0], w[8]);
    compareExchange(w[1], w[9]);
    compareExchange(w[0], w[4]);
    compareExchange(w[1], w[5]);
    compareExchange(w[2], w[6]);
    compareExchange(w[3], w[7]);
    compareExchange(w[4], w[8]);
    compareExchange(w[5], w[9]);
    compareExchange(w[0], w[2]);
    compareExchange(w[1], w[3]);
    compareExchange(w[4], w[6]);
    compareExchange(w[5], w[7]);
    compareExchange(w[2], w[8]);
    compareExchange(w[3], w[9]);
    compareExchange(w[2], w[4]);
    compareExchange(w[3], w[5]);
    compareExchange(w[6], w[8]);
    compareExchange(w[7], w[9]);
    compareExchange(w[0], w[1]);
    compareExchange(w[2], w[3]);
    compareExchange(w[4], w[5]);
    compareExchange(w[6], w[7]);
    compareExchange(w[8], w[9]);
    compareExchange(w[1], w[8]);
    compareExchange(w[1], w[4]);
    compareExchange(w[3], w[6]);
    compareExchange(w[5], w[8]);
    compareExchange(w[1], w[2]);
    compareExchange(w[3], w[4]);
    compareExchange(w[5], w[6]);
    compareExchange(w[7], w[8]);
}

// 11 words, 37 compare-exchanges.
void sortMoves11(Move* w) {
    compareExchange(w[0], w[8]);
    compareExchange(w[1], w[9]);
    compareExchange(w[2], w[10]);
    compareExchange(w[0], w[4]);
    compareExchange(w[1], w[5]);
    compareExchange(w[2], w[6]);
    compareExchange(w[3], w[7]);
    compareExchange(w[4], w[8]);
    compareExchange(w[5], w[9]);
    compareExchange(w[6], w[10]);
    compareExchange(w[0], w[2]);
    compareExchange(w[1], w[3]);
    compareExchange(w[4], w[6]);
    compareExchange(w[5], w[7]);
    compareExchange(w[8], w[10]);
    compareExchange(w[2], w[8]);
    compareExchange(w[3], w[9]);
    compareExchange(w[2], w[4]);
    compareExchange(w[3], w[5]);
    compareExchange(w[6], w[8]);
    compareExchange(w[7], w[9]);
    compareExchange(w[0], w[1]);
    compareExchange(w[2], w[3]);
    compareExchange(w[4], w[5]);
    compareExchange(w[6], w[7]);
    compareExchange(w[8], w[9]);
    compareExchange(w[1], w[8]);
    compareExchange(w[3], w[10]);
    compareExchange(w[1], w[4]);
    compareExchange(w[3], w[6]);
    compareExchange(w[5], w[8]);
    compareExchange(w[7], w[10]);
    compareExchange(w[1], w[2]);
    compareExchange(w[3], w[4]);
    compareExchange(w[5], w[6]);
    compareExchange(w[7], w[8]);
    compareExchange(w[9], w[10]);
}

// 12 words, 41 compare-exchanges.
void sortMoves12(Move* w) {
    compareExchange(w[0], w[8]);
    compareExchange(w[1], w[9]);
    compareExchange(w[2], w[10]);
    compareExchange(w[3], w[11]);
    compareExchange(w[0], w[4]);
    compareExchange(w[1], w[5]);
    compareExchange(w[2], w[6]);
    compareExchange(w[3], w[7]);
    compareExchange(w[4], w[8]);
    compareExchange(w[5], w[9]);
    compareExchange(w[6], w[10]);
    compareExchange(w[7], w[11]);
    compareExchange(w[0], w[2]);
    compareExchange(w[1], w[3]);
    compareExchange(w[4], w[6]);
    compareExchange(w[5], w[7]);
    compareExchange(w[8], w[10]);
    compareExchange(w[9], w[11]);
    compareExchange(w[2], w[8]);
    compareExchange(w[3], w[9]);
    compareExchange(w[2], w[4]);
    compareExchange(w[3], w[5]);
    compareExchange(w[6], w[8]);
    compareExchange(w[7], w[9]);
    compareExchange(w[0], w[1]);
    compareExchange(w[2], w[3]);
    compareExchange(w[4], w[5]);
    compareExchange(w[6], w[7]);
    compareExchange(w[8], w[9]);
    compareExchange(w[10], w[11]);
    compareExchange(w[1], w[8]);
    compareExchange(w[3], w[10]);
    compareExchange(w[1], w[4]);
    compareExchange(w[3], w[6]);
    compareExchange(w[5], w[8]);
    compareExchange(w[7], w[10]);
    compareExchange(w[1], w[2]);
    compareExchange(w[3], w[4]);
    compareExchange(w[5], w[6]);
    compareExchange(w[7], w[8]);
    compareExchange(w[9], w[10]);
}

void sortMovesInsertion(Move* w, u32 n) {
    for (u32 i = 1; i < n; ++i) {
        const Move word = w[i];
        u32 j = i;
        while (j > 0 && w[j - 1] < word) {
            w[j] = w[j - 1];
            --j;
        }
        w[j] = word;
    }
}

#if defined(__AVX512F__)
namespace {

// Sorts n words, 16 * (R - 1) < n <= 16 * R, by rank. The lanes past n read
// as 0, which is larger than no word; they are never counted as equal
// because only lanes before the word's own are. Equal words take
// consecutive places in their list order, so the result is that of the
// stable insertion sort, and every place is filled exactly once.
template <int R>
void sortMovesByRank(Move* w, u32 n) {
    __m512i lanes[R];
    for (int r = 0; r < R; ++r) {
        const u32 here = n - 16 * r;
        const __mmask16 valid = here >= 16 ? __mmask16(0xffff) : __mmask16((1u << here) - 1);
        lanes[r] = _mm512_maskz_loadu_epi32(valid, w + 16 * r);
    }
    Move sorted[16 * R];
    for (u32 i = 0; i < n; ++i) {
        const __m512i word = _mm512_set1_epi32(int(w[i]));
        u32 place = 0;
        for (int r = 0; r < R; ++r) {
            const int first = 16 * r;
            __mmask16 before = 0;
            if (int(i) >= first + 16) before = 0xffff;
            else if (int(i) > first) before = __mmask16((1u << (int(i) - first)) - 1);
            place += u32(__builtin_popcount(_mm512_cmpgt_epu32_mask(lanes[r], word)));
            place += u32(__builtin_popcount(_mm512_mask_cmpeq_epu32_mask(before, lanes[r], word)));
        }
        sorted[place] = w[i];
    }
    std::memcpy(w, sorted, n * sizeof(Move));
}

}  // namespace
#endif

void sortMoves(MoveList* list) {
    Move* w = list->slots;
    switch (list->count) {
    case 0:
    case 1: return;
    case 2: sortMoves2(w); return;
    case 3: sortMoves3(w); return;
    case 4: sortMoves4(w); return;
    case 5: sortMoves5(w); return;
    case 6: sortMoves6(w); return;
    case 7: sortMoves7(w); return;
    case 8: sortMoves8(w); return;
    case 9: sortMoves9(w); return;
    case 10: sortMoves10(w); return;
    case 11: sortMoves11(w); return;
    case 12: sortMoves12(w); return;
    default:
#if defined(__AVX512F__)
        if (list->count <= 16) return sortMovesByRank<1>(w, list->count);
        if (list->count <= 32) return sortMovesByRank<2>(w, list->count);
        if (list->count <= 48) return sortMovesByRank<3>(w, list->count);
        if (list->count <= 64) return sortMovesByRank<4>(w, list->count);
#endif
        sortMovesInsertion(w, list->count);
        return;
    }
}
