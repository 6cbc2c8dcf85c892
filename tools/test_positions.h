// The built-in test position sets, constant for the life of the program.
#pragma once

constexpr int BENCH_POSITION_COUNT = 30;
constexpr int BENCHMARK_EPD_COUNT = 10;

// One position of "bench": the placement and side to move (with the castling
// field only where rights exist), the depth to search it to, and the expected
// best moves as short algebraic texts without check marks, one blank apart.
struct BenchPosition {
    const char* fen;
    int depth;
    const char* bestMoves;
};

// The positions "bench" searches, in run order.
extern const BenchPosition BENCH_POSITIONS[BENCH_POSITION_COUNT];

// Ten EPD lines with a best move and a list of partly credited alternatives,
// run by "benchmark" and used by "evaltest" when no file is named. Read by
// index 0 to 9.
extern const char* const BENCHMARK_EPDS[BENCHMARK_EPD_COUNT];
