// The cost of one call of the draw-recognition dispatch, by ending, over
// random positions. Not a test: it asserts nothing about time and is
// disabled; run it with
//   qel_tests --gtest_also_run_disabled_tests --gtest_filter='DrawRecognizerBench.*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/names.h"
#include "tests/endgame_fixture.h"

namespace {

// Each ending's positions are generated first, then set up one by one on the shared board that the
// evaluator reads, so only the repeated recogniser calls fall between the two clock readings.
TEST(DrawRecognizerBench, DISABLED_NanosecondsPerCall) {
    using Clock = std::chrono::steady_clock;
    const char* endings[][2] = {{"PP", "P"}, {"B", "P"},  {"BP", "P"}, {"BP", ""}, {"BPP", ""}, {"Q", "Q"},
                                {"BN", "N"}, {"BN", "B"}, {"NN", ""},  {"NN", "N"}, {"NN", "B"}, {"BB", "B"},
                                {"PP", "B"}, {"R", "N"},  {"RP", "P"}};
    // 200 calls per clock pair spread the cost of reading the clock; each ending gets 2000 * 200 =
    // 400000 timed calls.
    constexpr int POSITIONS = 2000, CALLS = 200;
    std::mt19937_64 rng(42);
    Board& board = *endgameSetup().board;
    const Evaluator& evaluator = *endgameSetup().evaluator;
    // The volatile sum makes every result count as used, so the compiler cannot drop the timed
    // calls.
    volatile int sink = 0;
    double allNs = 0;
    long allCalls = 0;
    for (const auto& ending : endings) {
        std::vector<std::string> fens;
        for (int i = 0; i < POSITIONS; ++i) fens.push_back(randomEndgameFen(rng, ending[0], ending[1]));
        double ns = 0;
        int draws = 0;
        for (const std::string& fen : fens) {
            board.setFen(fen);
            const auto start = Clock::now();
            for (int i = 0; i < CALLS; ++i) sink = sink + isRecognizedDraw(evaluator);
            ns += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            // Asked once more outside the timed span, so each position counts once: 500 draws of
            // 2000 print as 25.0%.
            draws += isRecognizedDraw(evaluator);
        }
        // The board still holds the ending's last position, whose id picks the printed name.
        const int id = board.state().endgameId;
        std::printf("%-6s %6.1f ns per call, %5.1f%% claimed\n", ENDGAME_NAMES[id].c_str(),
                    ns / (double(POSITIONS) * CALLS), 100.0 * draws / POSITIONS);
        allNs += ns;
        allCalls += long(POSITIONS) * CALLS;
    }
    std::printf("all    %6.1f ns per call\n", allNs / double(allCalls));
}

}  // namespace
