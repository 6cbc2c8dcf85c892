// The built-in test position sets, constant for the life of the program.
#pragma once

constexpr int BENCHMARK_EPD_COUNT = 10;

// Ten EPD lines with a best move and a list of partly credited alternatives,
// run by "benchmark" and used by "evaltest" when no file is named. Read by
// index 0 to 9.
extern const char* const BENCHMARK_EPDS[BENCHMARK_EPD_COUNT];
