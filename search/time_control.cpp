// Time budgets of one search and the checks the search makes against them.
#include "search/time_control.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>

namespace {

constexpr int DEFAULT_MOVES_TO_GO = 50;
constexpr int DEFAULT_MOVES_TO_GO_PONDER = 40;
constexpr int LONG_POLL_INTERVAL = 100000;
constexpr int SHORT_POLL_INTERVAL = 10000;
// The budget may be spent up to this close to the maximum; it covers the
// time from the decision to stop until the reply has left.
constexpr int64_t SAFETY_MARGIN_MS = 10;

int clampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

int currentTimeMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<int>(static_cast<uint32_t>(ms));
}

// The limits come from outside, so every value is taken as it may come:
// moves to go of 0 or less takes the default, a negative clock or
// increment counts as none left, and the budgets are worked out in 64 bits,
// so that no value can divide by zero or overflow. A search that was given
// any limit at all (a clock, an increment or a move time, even a zero or
// negative one) is timed and always ends with a positive maximum time.
TimeControl::TimeControl(int wtime, int btime, int sideToMove, int winc, int binc, int movesToGo, int moveTime,
                         int depthLimit, bool ponder, bool mateSearch)
    : mateSearch(mateSearch),
      wtime(wtime),
      btime(btime),
      winc(winc),
      binc(binc),
      movesToGo(movesToGo),
      moveTime(moveTime),
      sideToMove(sideToMove),
      depthLimit(depthLimit),
      rootMoveNumber(1),
      startMs(0),
      lastIterationMs(0),
      softMs(0),
      hardMs(0),
      timed(0),
      ponder(ponder),
      checks(0) {
    const int clock = sideToMove == WHITE ? wtime : btime;
    const int increment = sideToMove == WHITE ? winc : binc;
    const bool fixedMoveTime = moveTime != -1;

    // Step 1. A clock of 0 is what the go handler passes when none was
    // given; anything else, a positive increment or a move time is a limit.
    timed = clock != 0 || increment > 0 || fixedMoveTime;

    // Step 2. Moves to go.
    if (this->movesToGo <= 0) this->movesToGo = ponder ? DEFAULT_MOVES_TO_GO_PONDER : DEFAULT_MOVES_TO_GO;

    // Step 3. The clock starts now.
    startMs = lastIterationMs = currentTimeMs();

    // Step 4. The budgets.
    int64_t soft = 0, hard = 0;
    if (timed) {
        if (fixedMoveTime) {
            soft = hard = moveTime;
        } else {
            computeBudgets(std::max(clock, 0), std::max(increment, 0));
            soft = softMs;
            hard = hardMs;
        }
    }

    // Step 5. Keep a safety margin below the maximum, never let the maximum
    // reach zero, and never let the optimum exceed it.
    hard -= SAFETY_MARGIN_MS;
    if (hard <= 0) hard = 1;
    if (soft >= hard) soft = hard;
    softMs = clampToInt(soft);
    hardMs = clampToInt(hard);
}

// The budgets from a clock and increment that are both 0 or more. With an
// increment the optimum is an equal share of the clock beyond the increment
// plus the increment, and the maximum five such shares, less a reserve of
// 100 ms. Without one the optimum is a share of the clock for the moves to
// go plus one, and the maximum five of them, keeping 32 ms per move to go
// but never more than half the clock: a whole reserve for every move to go
// would leave a short clock nothing to spend at all, and the engine would
// play the rest of the game at depth one.
// The last move before the time control uses all but a small reserve.
void TimeControl::computeBudgets(int clock, int increment) {
    const int64_t t = clock, m = movesToGo;
    int64_t soft, hard;
    if (increment > 0) {
        const int64_t reserve = t >= 200 ? t - 100 : t / 2;
        const int64_t inc = std::min<int64_t>(increment, t);
        soft = inc;
        if (t - inc > 750) soft = (t - inc) / m + inc;
        hard = std::min(reserve, (t - soft) * 5 / m + soft);
    } else {
        soft = t / (m + 1);
        const int64_t x = m > 6 ? 5 * soft : t / m;
        hard = std::min(t - std::min(32 * m, t / 2), x);
    }
    if (hard < soft) soft = hard;
    if (m == 1) soft = hard = t >= 500 ? t - 100 : t >= 100 ? t - 50 : t - 10;
    // Every value here lies between -10 and the clock, so it fits an int;
    // the clamp only guards the conversion.
    softMs = clampToInt(soft);
    hardMs = clampToInt(hard);
}

int TimeControl::pollInterval() const {
    return moveTime <= 0 && movesToGo > 1 && softMs >= 1000 ? LONG_POLL_INTERVAL : SHORT_POLL_INTERVAL;
}

// The average time between two polls is held back as a margin, so that the
// next poll does not come too late. The optimum ends the search only while
// the first root move of a depth is searched; after that the root has a
// new best move to finish, and only the maximum stops it.
bool TimeControl::timeUpAt(int nowMs) {
    // Step 1. Count the poll and measure.
    if (checks < INT_MAX) ++checks;
    const uint32_t elapsed = static_cast<uint32_t>(nowMs) - static_cast<uint32_t>(startMs);
    const uint32_t average = elapsed / static_cast<uint32_t>(checks);

    // Step 2. An untimed or pondering search runs on.
    if (!timed || ponder) return false;

    // Step 3. The maximum, then the optimum. The comparisons are made on
    // the true values, so a budget below the average poll interval ends the
    // search rather than wrapping around.
    if (int64_t(elapsed) >= int64_t(hardMs) - int64_t(average)) return true;
    return int64_t(elapsed) >= int64_t(softMs) - int64_t(average) && rootMoveNumber <= 1;
}

// Another depth is started only when the optimum time left exceeds 45 % of
// the time the depth just finished took, since the next one takes longer.
bool TimeControl::timeForNextIterationAt(int nowMs) {
    const uint32_t last = static_cast<uint32_t>(nowMs) - static_cast<uint32_t>(lastIterationMs);
    lastIterationMs = nowMs;
    if (!timed || ponder || moveTime > 0) return true;
    const uint32_t elapsed = static_cast<uint32_t>(nowMs) - static_cast<uint32_t>(startMs);
    return 0.45 * last < double(softMs) - double(elapsed);
}

void TimeControl::extendOnFailLow() {
    if (movesToGo >= 3 && moveTime <= 0) softMs = hardMs;
}
