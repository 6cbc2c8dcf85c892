// Evaluation speed over a fixed set of positions. Not a test: it asserts
// nothing about time and is disabled; run it with
//   qel_tests --gtest_also_run_disabled_tests --gtest_filter='EvalBench.*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "core/board.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

namespace {

// Measures how many evaluations per second the evaluator manages and prints two rates. The test
// loads the weights, derives the tables and then hands one board and one evaluator to the timing
// helper twice. For each position the helper sets the board, works out which cache slots belong to
// it and spoils them before each call. The slots are found from the board's keys, so the board has
// to be set first.
const char* const BENCH_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
    "2r3k1/5ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1",
    "8/5pk1/6p1/1P6/8/6PP/5K2/8 w - - 0 1",
    "6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1 w - - 0 1",
    "4kb2/p4p2/8/8/8/8/P4P2/2B1K3 w - - 0 1",
    "8/1k6/8/1P4p1/8/8/6K1/4R3 b - - 0 1",
    "r2q1rk1/pp1bppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9",
    "2kr3r/ppp2ppp/2n1b3/2b1p3/4P3/2N1BN2/PPP2PPP/2KR1B1R w - - 0 10",
    "8/8/3k4/8/2pP4/8/4K3/8 b - d3 0 1",
};

class EvalBench : public ::testing::Test {
protected:
    // Static storage starts out as zeros and outlives the evaluator that receives the table.
    static int history[13][64];
};

int EvalBench::history[13][64];

// Times `rounds` evaluations of each position. Before each evaluation the
// evaluation cache is made to miss for that position, and with
// forgetPawnsAndMaterial the pawn and material entries as well.
double evaluationsPerSecond(Board& board, Evaluator& evaluator, int rounds, bool forgetPawnsAndMaterial) {
    using Clock = std::chrono::steady_clock;
    // Sums the timed loops alone; setting up a position is not counted.
    double seconds = 0;
    long evaluations = 0;
    // Volatile, so the compiler must keep each read and write and cannot drop the result of
    // evaluate().
    volatile int sink = 0;
    for (const char* fen : BENCH_POSITIONS) {
        board.setFen(fen);
        const bool neutral = board.majorCount[WHITE] > 0 && board.majorCount[BLACK] > 0;
        // This has to be the key evaluate() looks up; with the other one a different slot would be
        // cleared and a stored score could be returned.
        const u64 key = neutral ? board.sideNeutralKey() : board.state().key;
        u64& evalSlot = evaluator.evalCache.table[key & evaluator.evalCache.mask];
        PawnEntry& pawnSlot = evaluator.pawnHash.table[board.state().pawnKey & evaluator.pawnHash.mask];
        MaterialEntry& materialSlot = evaluator.materialHash.table[board.state().materialKey & evaluator.materialHash.mask];
        auto start = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            // Done in every round, since the previous evaluation may have stored its score here
            // again.
            evalSlot = 0;
            if (forgetPawnsAndMaterial) {
                pawnSlot.key = 0;
                materialSlot.key = 0;
                // Clearing the key does not touch this pointer, which could still lead to the
                // entry used last.
                evaluator.materialEntryPtr = nullptr;
            }
            sink = sink + evaluator.evaluate();
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        evaluations += rounds;
    }
    return evaluations / seconds;
}

TEST_F(EvalBench, DISABLED_EvaluationsPerSecond) {
    loadDefaultEvalWeights();
    initEvalTables();
    Board board;
    // Built after the weights and tables are ready; this run has no endgame tables.
    Evaluator evaluator(&board, nullptr, history);
    evaluator.clearCaches();
    // With 16 positions this makes 3,200,000 evaluations for each printed rate.
    const int rounds = 200000;
    double allMisses = evaluationsPerSecond(board, evaluator, rounds, true);
    double cacheMisses = evaluationsPerSecond(board, evaluator, rounds, false);
    std::printf("evaluations per second, every cache missing:            %.0f\n", allMisses);
    std::printf("evaluations per second, pawn and material entries kept:  %.0f\n", cacheMisses);
}

}  // namespace
