// Move-list sorting: sorting networks for 2 to 12 words and an insertion
// sort for longer lists.
//
// The networks are Batcher's merge exchange, written out by
// datagen/sorting_networks.cpp, which proves each of them on every 0-1 input
// before printing it; tests/test_sort.cpp proves them again on the compiled
// code.
#include "search/sort.h"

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
    default: sortMovesInsertion(w, list->count); return;
    }
}
