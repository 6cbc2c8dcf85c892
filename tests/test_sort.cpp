// The move-list sort: every network proved on all 0-1 inputs, random lists
// against std::sort, and the dispatch by list length.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <random>
#include <vector>

#include "core/move.h"
#include "search/sort.h"

namespace {

using NetworkFn = void (*)(Move*);

// Network for n words at index n; 0 and 1 have none.
const NetworkFn NETWORKS[13] = {nullptr,     nullptr,     sortMoves2,  sortMoves3, sortMoves4,
                                sortMoves5,  sortMoves6,  sortMoves7,  sortMoves8, sortMoves9,
                                sortMoves10, sortMoves11, sortMoves12};

bool isDescending(const Move* w, u32 n) {
    for (u32 i = 1; i < n; ++i)
        if (w[i - 1] < w[i]) return false;
    return true;
}

// By the 0-1 principle a comparator network that sorts every input of zeros
// and ones sorts every input; 2^12 inputs cover the largest network.
TEST(SortNetworks, SortEveryZeroOneInput) {
    for (int n = 2; n <= 12; ++n) {
        for (u32 bits = 0; bits < (1u << n); ++bits) {
            Move w[12];
            for (int i = 0; i < n; ++i) w[i] = (bits >> i) & 1;
            NETWORKS[n](w);
            ASSERT_TRUE(isDescending(w, n)) << "network " << n << " fails on input " << bits;
            // A sorted 0-1 list keeps its number of ones.
            ASSERT_EQ(std::count(w, w + n, 1u), std::popcount(bits)) << n;
        }
    }
}

// Move-like words (random keys over random distinct moves) and words with
// many equal keys, against std::sort with a descending comparison.
TEST(SortNetworks, AgreeWithStdSortOnRandomWords) {
    std::mt19937 rng(20260101);
    for (int round = 0; round < 3000; ++round) {
        for (u32 n = 0; n <= 72; ++n) {
            std::vector<Move> words(n);
            const bool fewKeys = round % 2 == 0;
            for (Move& word : words) {
                const Move key = fewKeys ? rng() % 4 : rng() % 512;
                word = key << 23 | (rng() & MOVE_MASK);
            }
            if (round % 3 == 0)
                for (Move& word : words) word = rng() % 3;  // many duplicates
            std::vector<Move> expected = words;
            std::sort(expected.begin(), expected.end(), std::greater<Move>());

            MoveList list;
            list.count = n;
            std::copy(words.begin(), words.end(), list.slots);
            sortMoves(&list);
            ASSERT_EQ(list.count, n);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), list.slots)) << "length " << n;

            std::vector<Move> insertion = words;
            sortMovesInsertion(insertion.data(), n);
            ASSERT_EQ(insertion, expected) << "insertion, length " << n;
            if (n >= 2 && n <= 12) {
                std::vector<Move> net = words;
                NETWORKS[n](net.data());
                ASSERT_EQ(net, expected) << "network, length " << n;
            }
        }
    }
}

// Lists of 0 and 1 words are left alone, and the words beyond count are
// never touched.
TEST(SortNetworks, ShortListsAndSlotsBeyondCountStayUntouched) {
    MoveList list;
    for (u32 i = 0; i < 20; ++i) list.slots[i] = i;
    list.count = 0;
    sortMoves(&list);
    list.count = 1;
    sortMoves(&list);
    for (u32 i = 0; i < 20; ++i) EXPECT_EQ(list.slots[i], i);
    for (u32 n = 2; n <= 14; ++n) {
        for (u32 i = 0; i < 20; ++i) list.slots[i] = i;
        list.count = n;
        sortMoves(&list);
        for (u32 i = 0; i < n; ++i) EXPECT_EQ(list.slots[i], n - 1 - i);
        for (u32 i = n; i < 20; ++i) EXPECT_EQ(list.slots[i], i);
    }
}

// Twelve and thirteen words: the network and the insertion sort give the
// same order as each other on the same words.
TEST(SortNetworks, NetworkAndInsertionAgreeAtTheBoundary) {
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        Move a[13], b[13];
        for (int i = 0; i < 13; ++i) a[i] = b[i] = Move(rng() % 512) << 23 | (rng() & MOVE_MASK);
        sortMoves12(a);
        sortMovesInsertion(b, 12);
        ASSERT_TRUE(std::equal(a, a + 12, b));
        MoveList list;
        list.count = 13;
        for (int i = 0; i < 13; ++i) list.slots[i] = b[i] = Move(rng() % 512) << 23 | (rng() & MOVE_MASK);
        sortMoves(&list);
        std::sort(b, b + 13, std::greater<Move>());
        ASSERT_TRUE(std::equal(b, b + 13, list.slots));
    }
}

}  // namespace
