// The search parameters and their derived tables: the defaults, the
// margins, the history limit and the sample reductions, each as a number a
// reader can check by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "search/params.h"

namespace {

class SearchParamsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loadDefaultSearchParams();
        initSearchTables();
    }
};

TEST_F(SearchParamsTest, DefaultsAreCopiedInOrder) {
    const int expected[SEARCH_PARAM_COUNT] = {26, 2,  8, 13, 5,  7, 14, 28, 90, 15,  60, 50, 1,  5,   20,
                                              23, 24, 94, 46, 9, 1, 85, 13, 15, 2, 6, 175, 3, 85, 167};
    for (int p = 0; p < SEARCH_PARAM_COUNT; ++p) EXPECT_EQ(SearchParams[p], expected[p]) << "parameter " << p;
    EXPECT_EQ(SearchParams[EXT_PAWN_ENDING], 26);
    EXPECT_EQ(SearchParams[LMR_PV_SCALE], 13);
    EXPECT_EQ(SearchParams[QS_DELTA_MARGIN], 167);
}

TEST_F(SearchParamsTest, MarginsGrowLinearlyWithDepth) {
    const int staticNull[MARGIN_DEPTHS] = {-1, 62, 152, 242, 332, 422, 512};
    const int futility[MARGIN_DEPTHS] = {-1, 45, 105, 165, 225, 285, 345};
    for (int d = 0; d < MARGIN_DEPTHS; ++d) {
        EXPECT_EQ(STATIC_NULL_MARGIN[d], staticNull[d]) << "depth " << d;
        EXPECT_EQ(FUTILITY_MARGIN[d], futility[d]) << "depth " << d;
    }
}

TEST_F(SearchParamsTest, HistoryLimitIsAPowerOfTwo) {
    EXPECT_EQ(HISTORY_LIMIT, 2048);
    // The quiet-move key divides history values by this.
    EXPECT_EQ(HISTORY_LIMIT / 256, 8);
}

TEST_F(SearchParamsTest, ReductionSamples) {
    struct Sample {
        int depth, moveNumber, active, plain;
    };
    const Sample samples[] = {
        {3, 3, 24, 45}, {8, 8, 29, 47}, {16, 16, 34, 49}, {63, 3, 30, 43}, {3, 63, 30, 49}, {63, 63, 46, 58},
    };
    for (const Sample& s : samples) {
        EXPECT_EQ(LmrTable[LMR_ROW_ACTIVE][s.depth][s.moveNumber], s.active) << s.depth << "/" << s.moveNumber;
        EXPECT_EQ(LmrTable[LMR_ROW_PLAIN][s.depth][s.moveNumber], s.plain) << s.depth << "/" << s.moveNumber;
    }
}

TEST_F(SearchParamsTest, SmallDepthsAndMoveNumbersAreNeverReduced) {
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < LMR_SIZE; ++i) {
            for (int small = 0; small <= 2; ++small) {
                EXPECT_EQ(LmrTable[row][small][i], 0) << row << " depth " << small << " move " << i;
                EXPECT_EQ(LmrTable[row][i][small], 0) << row << " depth " << i << " move " << small;
            }
        }
    }
}

TEST_F(SearchParamsTest, ActiveRowReducesLessThanPlainRow) {
    for (int d = 3; d < LMR_SIZE; ++d)
        for (int m = 3; m < LMR_SIZE; ++m)
            EXPECT_LT(LmrTable[LMR_ROW_ACTIVE][d][m], LmrTable[LMR_ROW_PLAIN][d][m]) << d << "/" << m;
}

// ln(2 * 5 / 10) is exactly 0, so the plain row is its base at move 5; at
// moves 3 and 4 the logarithm is negative and the row starts just below it.
TEST_F(SearchParamsTest, PlainRowCrossesItsBaseAtMoveFive) {
    for (int d = 3; d < LMR_SIZE; ++d) {
        EXPECT_EQ(LmrTable[LMR_ROW_PLAIN][d][5], 46) << "depth " << d;
        EXPECT_LE(LmrTable[LMR_ROW_PLAIN][d][3], 46) << "depth " << d;
        EXPECT_LE(LmrTable[LMR_ROW_PLAIN][d][4], 46) << "depth " << d;
    }
    EXPECT_LT(LmrTable[LMR_ROW_PLAIN][63][3], 46);
}

TEST_F(SearchParamsTest, LookupsClampToTheTable) {
    EXPECT_EQ(lmrReduction(LMR_ROW_ACTIVE, 100, 200), LmrTable[LMR_ROW_ACTIVE][63][63]);
    EXPECT_EQ(lmrReduction(LMR_ROW_PLAIN, 63, 1000), 58);
    EXPECT_EQ(lmrReduction(LMR_ROW_PLAIN, 16, 16), 49);
    EXPECT_EQ(lmrReduction(LMR_ROW_ACTIVE, 8, 2), 0);
}

// Deriving twice from the same parameters gives the same tables.
TEST_F(SearchParamsTest, DerivationIsRepeatable) {
    static int before[2][LMR_SIZE][LMR_SIZE];
    std::copy(&LmrTable[0][0][0], &LmrTable[0][0][0] + 2 * LMR_SIZE * LMR_SIZE, &before[0][0][0]);
    loadDefaultSearchParams();
    initSearchTables();
    EXPECT_TRUE(std::equal(&LmrTable[0][0][0], &LmrTable[0][0][0] + 2 * LMR_SIZE * LMR_SIZE, &before[0][0][0]));
    EXPECT_EQ(HISTORY_LIMIT, 2048);
}

}  // namespace
