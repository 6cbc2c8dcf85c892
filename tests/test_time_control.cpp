// The time control: the budgets of a table of "go" limits worked out by
// hand, the poll interval, the decisions at given clock readings (never
// against the real clock), and limits from outside that are zero, negative
// or huge.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "search/time_control.h"

namespace {

// A clock reading ms milliseconds after the time control was made.
int after(const TimeControl& tc, int ms) {
    return static_cast<int>(static_cast<uint32_t>(tc.startMs) + static_cast<uint32_t>(ms));
}

struct Limits {
    int wtime, btime, side, winc, binc, movesToGo, moveTime;
    bool ponder;
};

TimeControl make(const Limits& l) {
    return TimeControl(l.wtime, l.btime, l.side, l.winc, l.binc, l.movesToGo, l.moveTime, 100, l.ponder, false);
}

struct BudgetCase {
    const char* name;
    Limits limits;
    int movesToGo, softMs, hardMs, pollInterval;
};

// Each row is worked through the construction by hand in its comment.
const BudgetCase BUDGET_CASES[] = {
    // M 50; soft = (60000 - 1000) / 50 + 1000 = 2180; hard = min(59900, 57820 * 5 / 50 + 2180) = 7962, - 10.
    {"increment", {60000, 60000, WHITE, 1000, 1000, 0, -1, false}, 50, 2180, 7952, 100000},
    // The same for Black, read from btime and binc.
    {"increment black", {1, 60000, BLACK, 0, 1000, 0, -1, false}, 50, 2180, 7952, 100000},
    // A fixed move time, less the margin; a move time always polls often.
    {"movetime", {0, 0, WHITE, 0, 0, 0, 5000, false}, 50, 4990, 4990, 10000},
    {"movetime with clock", {60000, 60000, WHITE, 1000, 1000, 0, 5000, false}, 50, 4990, 4990, 10000},
    // One move to go: T - 100 from 500 up, T - 50 from 100 up, else T - 10; then - 10.
    {"last move 1000", {1000, 0, WHITE, 0, 0, 1, -1, false}, 1, 890, 890, 10000},
    {"last move 300", {300, 0, WHITE, 0, 0, 1, -1, false}, 1, 240, 240, 10000},
    {"last move 90", {90, 0, WHITE, 0, 0, 1, -1, false}, 1, 70, 70, 10000},
    // No increment: soft = 60000 / 51 = 1176; hard = min(60000 - 1600, 5 * 1176) = 5880, - 10.
    {"no increment", {60000, 60000, WHITE, 0, 0, 0, -1, false}, 50, 1176, 5870, 100000},
    // No increment and a short clock: the reserve for the moves to go is at
    // most half the clock. soft = 1590 / 51 = 31, x = 155,
    // hard = min(1590 - min(1600, 795), 155) = 155, - 10.
    {"short clock", {1590, 1590, WHITE, 0, 0, 0, -1, false}, 50, 31, 145, 10000},
    // 40 to go: soft = 1270 / 41 = 30, x = 150, hard = min(1270 - min(1280, 635), 150) - 10.
    {"short clock, 40 to go", {1270, 1270, WHITE, 0, 0, 40, -1, false}, 40, 30, 140, 10000},
    // Half the clock is what binds: soft = 400 / 8 = 50, x = 250,
    // hard = min(400 - min(224, 200), 250) = 200, - 10.
    {"half the clock kept", {400, 400, WHITE, 0, 0, 7, -1, false}, 7, 50, 190, 10000},
    // 32 ms per move to go is less than half: soft = 520 / 9 = 57, x = 285,
    // hard = min(520 - min(256, 260), 285) = 264, - 10.
    {"reserve per move kept", {520, 520, WHITE, 0, 0, 8, -1, false}, 8, 57, 254, 10000},
    // soft = 5 / 51 = 0, x = 0, hard = min(5 - min(1600, 2), 0) = 0; the
    // final step lifts hard to 1, so the search stops after its first depth.
    {"tiny clock", {5, 5, WHITE, 0, 0, 0, -1, false}, 50, 0, 1, 10000},
    // A ponder search defaults to 40 moves: soft = 60000 / 41 = 1463, hard = min(58720, 7315) - 10.
    {"ponder", {60000, 60000, WHITE, 0, 0, 0, -1, true}, 40, 1463, 7305, 100000},
    // Few moves to go: soft = 10000 / 5 = 2000, x = 10000 / 4 = 2500, hard = min(9872, 2500) - 10.
    {"four to go", {10000, 10000, WHITE, 0, 0, 4, -1, false}, 4, 2000, 2490, 100000},
    // The increment is capped by the clock: I' = 500, soft = 500 (T - I' = 0 is not above 750),
    // reserve = 400, hard = min(400, 0 * 5 / 50 + 500) = 400 and soft follows; - 10.
    {"increment above clock", {500, 500, WHITE, 2000, 2000, 0, -1, false}, 50, 390, 390, 10000},
    // A clock below 200 keeps half of it: reserve = 75, I' = 150, hard = min(75, 150) - 10.
    {"increment, clock below 200", {150, 150, WHITE, 200, 200, 0, -1, false}, 50, 65, 65, 10000},
    // Nothing given: untimed; the budgets start at 0 and the final step gives hard 1.
    {"untimed", {0, 0, WHITE, 0, 0, 0, -1, false}, 50, 0, 1, 10000},
};

TEST(TimeControlTest, BudgetsOfTheGoLimits) {
    for (const BudgetCase& c : BUDGET_CASES) {
        TimeControl tc = make(c.limits);
        EXPECT_EQ(tc.movesToGo, c.movesToGo) << c.name;
        EXPECT_EQ(tc.softMs, c.softMs) << c.name;
        EXPECT_EQ(tc.hardMs, c.hardMs) << c.name;
        EXPECT_EQ(tc.pollInterval(), c.pollInterval) << c.name;
    }
}

TEST(TimeControlTest, ConstructionStoresTheLimits) {
    TimeControl tc(60000, 50000, BLACK, 1000, 900, 0, -1, 12, true, true);
    EXPECT_EQ(tc.wtime, 60000);
    EXPECT_EQ(tc.btime, 50000);
    EXPECT_EQ(tc.winc, 1000);
    EXPECT_EQ(tc.binc, 900);
    EXPECT_EQ(tc.sideToMove, BLACK);
    EXPECT_EQ(tc.moveTime, -1);
    EXPECT_EQ(tc.depthLimit, 12);
    EXPECT_EQ(tc.rootMoveNumber, 1);
    EXPECT_EQ(tc.checks, 0);
    EXPECT_EQ(tc.startMs, tc.lastIterationMs);
    EXPECT_TRUE(tc.timed);
    EXPECT_TRUE(tc.ponder);
    EXPECT_TRUE(tc.mateSearch);
    TimeControl untimed(0, 0, WHITE, 0, 0, 0, -1, 100, false, false);
    EXPECT_FALSE(untimed.timed);
    EXPECT_FALSE(untimed.mateSearch);
}

// The first poll holds back the whole elapsed time as the average interval.
TEST(TimeControlTest, FirstPollUsesElapsedAsAverage) {
    TimeControl early = make({60000, 60000, WHITE, 1000, 1000, 0, -1, false});  // soft 2180
    EXPECT_FALSE(early.timeUpAt(after(early, 1089)));  // 1089 < 2180 - 1089
    EXPECT_EQ(early.checks, 1);
    TimeControl late = make({60000, 60000, WHITE, 1000, 1000, 0, -1, false});
    EXPECT_TRUE(late.timeUpAt(after(late, 1090)));  // 1090 >= 2180 - 1090
}

// After the first root move only the maximum ends the search.
TEST(TimeControlTest, OptimumOnlyStopsTheFirstRootMove) {
    TimeControl tc = make({60000, 60000, WHITE, 1000, 1000, 0, -1, false});  // soft 2180, hard 7952
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(tc.timeUpAt(after(tc, 100 * i)));
    tc.rootMoveNumber = 2;
    // Ten polls: the average is 250 at 2500 ms; 2500 >= 2180 - 250, but only the
    // first root move stops at the optimum.
    EXPECT_FALSE(tc.timeUpAt(after(tc, 2500)));
    tc.rootMoveNumber = 1;
    EXPECT_TRUE(tc.timeUpAt(after(tc, 2500)));
    tc.rootMoveNumber = 5;
    // Twelve polls at 7400: average 616, 7400 >= 7952 - 616.
    EXPECT_TRUE(tc.timeUpAt(after(tc, 7400)));
}

TEST(TimeControlTest, UntimedAndPonderSearchesIgnoreTheClock) {
    TimeControl untimed = make({0, 0, WHITE, 0, 0, 0, -1, false});
    EXPECT_FALSE(untimed.timeUpAt(after(untimed, 1000000)));
    EXPECT_TRUE(untimed.timeForNextIterationAt(after(untimed, 1000000)));

    TimeControl pondering = make({60000, 60000, WHITE, 0, 0, 0, -1, true});
    EXPECT_FALSE(pondering.timeUpAt(after(pondering, 100000)));
    EXPECT_TRUE(pondering.timeForNextIterationAt(after(pondering, 100000)));
    EXPECT_EQ(pondering.checks, 1);
    // "ponderhit": the budget now applies, counted from the start.
    pondering.ponder = 0;
    EXPECT_TRUE(pondering.timeUpAt(after(pondering, 100000)));
    EXPECT_FALSE(pondering.timeForNextIterationAt(after(pondering, 100001)));
}

// Another depth starts only when the optimum time left exceeds 45 % of the
// time the last depth took (soft 2180 here).
TEST(TimeControlTest, NextIterationNeedsTimeForAnotherDepth) {
    TimeControl tc = make({60000, 60000, WHITE, 1000, 1000, 0, -1, false});
    EXPECT_TRUE(tc.timeForNextIterationAt(after(tc, 1000)));   // 450 < 1180
    EXPECT_TRUE(tc.timeForNextIterationAt(after(tc, 1600)));   // 270 < 580
    EXPECT_EQ(tc.lastIterationMs, after(tc, 1600));
    EXPECT_FALSE(tc.timeForNextIterationAt(after(tc, 2000)));  // 180 < 180 fails
    TimeControl fixed = make({0, 0, WHITE, 0, 0, 0, 5000, false});
    EXPECT_TRUE(fixed.timeForNextIterationAt(after(fixed, 4999)));
}

TEST(TimeControlTest, FailLowExtendsToTheMaximum) {
    TimeControl tc = make({60000, 60000, WHITE, 1000, 1000, 0, -1, false});
    tc.extendOnFailLow();
    EXPECT_EQ(tc.softMs, 7952);
    tc.extendOnFailLow();
    EXPECT_EQ(tc.softMs, 7952);

    TimeControl fixed = make({60000, 60000, WHITE, 0, 0, 0, 5000, false});
    fixed.softMs = 100;
    fixed.extendOnFailLow();
    EXPECT_EQ(fixed.softMs, 100);

    TimeControl twoToGo = make({60000, 60000, WHITE, 0, 0, 2, -1, false});
    const int soft = twoToGo.softMs;
    ASSERT_LT(soft, twoToGo.hardMs);
    twoToGo.extendOnFailLow();
    EXPECT_EQ(twoToGo.softMs, soft);
}

// Limits from outside that the construction must survive: moves to go of 0
// or less takes the default, a negative increment counts as none, and a
// given clock of 0 or less, or a given move time of 0 or less, still makes a
// timed search with a small positive maximum.
TEST(TimeControlTest, OutsideLimitsAreTamed) {
    const BudgetCase cases[] = {
        {"negative moves to go", {60000, 60000, WHITE, 0, 0, -5, -1, false}, 50, 1176, 5870, 100000},
        {"negative moves to go, ponder", {60000, 60000, WHITE, 0, 0, -1, -1, true}, 40, 1463, 7305, 100000},
        {"negative increment", {60000, 60000, WHITE, -1000, -1000, 0, -1, false}, 50, 1176, 5870, 100000},
        {"negative clock", {-500, -500, WHITE, 0, 0, 0, -1, false}, 50, 0, 1, 10000},
        {"negative clock, last move", {-500, -500, WHITE, 0, 0, 1, -1, false}, 1, -10, 1, 10000},
        {"zero clock with increment", {0, 0, WHITE, 1000, 1000, 0, -1, false}, 50, 0, 1, 10000},
        {"movetime 0", {0, 0, WHITE, 0, 0, 0, 0, false}, 50, 0, 1, 10000},
        {"negative movetime", {0, 0, WHITE, 0, 0, 0, -20, false}, 50, -20, 1, 10000},
    };
    for (const BudgetCase& c : cases) {
        TimeControl tc = make(c.limits);
        EXPECT_TRUE(tc.timed) << c.name;
        EXPECT_EQ(tc.movesToGo, c.movesToGo) << c.name;
        EXPECT_EQ(tc.softMs, c.softMs) << c.name;
        EXPECT_EQ(tc.hardMs, c.hardMs) << c.name;
        EXPECT_EQ(tc.pollInterval(), c.pollInterval) << c.name;
    }
    // A negative increment without a clock is no limit at all.
    EXPECT_FALSE(make({0, 0, WHITE, -5, -5, 0, -1, false}).timed);
    // A 1 ms maximum ends the search at the first poll, however late it comes.
    TimeControl tc = make({-500, -500, WHITE, 0, 0, 0, -1, false});
    EXPECT_TRUE(tc.timeUpAt(after(tc, 0)));
    tc.rootMoveNumber = 3;
    EXPECT_TRUE(tc.timeUpAt(after(tc, 5)));
    EXPECT_FALSE(tc.timeForNextIterationAt(after(tc, 5)));
}

// Every combination of extreme values: no overflow (the sanitizer build
// checks the arithmetic), a positive maximum, an optimum not above it, and
// a timed search that stops once its maximum has passed.
TEST(TimeControlTest, ExtremeValuesKeepTheBudgetsSound) {
    const std::vector<int> clocks = {INT_MIN, -100000, -1, 0, 1, 5, 99, 100, 499, 500, 750, 751, 60000, INT_MAX};
    const std::vector<int> increments = {INT_MIN, -1, 0, 1, 1000, INT_MAX};
    const std::vector<int> movesToGo = {INT_MIN, -1, 0, 1, 2, 6, 7, 50, 9999999, INT_MAX};
    const std::vector<int> moveTimes = {INT_MIN, -2, -1, 0, 1, 5000, 9999999, INT_MAX};
    for (int t : clocks) {
        for (int inc : increments) {
            for (int m : movesToGo) {
                for (int mt : moveTimes) {
                    for (int side : {WHITE, BLACK}) {
                        TimeControl tc = side == WHITE ? TimeControl(t, 0, side, inc, 0, m, mt, 100, false, false)
                                                       : TimeControl(0, t, side, 0, inc, m, mt, 100, false, false);
                        const bool given = t != 0 || inc > 0 || mt != -1;
                        ASSERT_EQ(bool(tc.timed), given) << t << " " << inc << " " << m << " " << mt;
                        ASSERT_GT(tc.movesToGo, 0);
                        ASSERT_GE(tc.hardMs, 1);
                        ASSERT_LE(tc.softMs, tc.hardMs);
                        tc.pollInterval();
                        tc.rootMoveNumber = 2;
                        ASSERT_EQ(tc.timeUpAt(after(tc, tc.hardMs)), given) << t << " " << inc << " " << m;
                        tc.timeForNextIterationAt(after(tc, tc.hardMs));
                        tc.extendOnFailLow();
                        ASSERT_LE(tc.softMs, tc.hardMs);
                    }
                }
            }
        }
    }
}

// Two readings of the clock never go backwards.
TEST(TimeControlTest, ClockIsMonotonic) {
    const int a = currentTimeMs();
    const int b = currentTimeMs();
    EXPECT_LT(static_cast<uint32_t>(b) - static_cast<uint32_t>(a), 1000u * 60u);
}

}  // namespace
