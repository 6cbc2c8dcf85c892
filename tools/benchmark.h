// The "benchmark" command: the built-in EPD lines searched for a fixed time
// (or to a fixed depth) with the search's own output silenced, each played
// move scored against the line's best move and credited alternatives, and the
// results shown, saved as a text report and a binary result file, read back
// and compared. One BenchmarkRunner holds one run.
#pragma once

#include <string>
#include <vector>

#include "core/board.h"
#include "core/clock.h"
#include "core/types.h"
#include "tools/epd.h"
#include "tools/test_positions.h"

constexpr int BENCHMARK_MAX_ROWS = BENCHMARK_EPD_COUNT;
constexpr int BENCHMARK_DEFAULT_MS = 10000;

// A result record of the ".bin" file: seven 32-bit little-endian fields.
constexpr int BENCH_RESULT_BYTES = 28;

// The result of one position.
struct BenchResult {
    u32 move = 0;        // the move the search chose
    u32 elapsedMs = 0;   // search time
    u32 bestMoveMs = 0;  // from the search start to the last change of the best move
    u32 nodes = 0;
    u32 depth = 0;      // depth reached
    int32_t score = 0;  // best score, centipawns or a mate score
    u32 points = 0;     // points of the played move, 0 to 10
};

// The record's bytes in file order, and back.
void encodeBenchResult(const BenchResult& result, unsigned char* bytes);
BenchResult decodeBenchResult(const unsigned char* bytes);

// One row of a run: the position's key once it was set up, its scored EPD
// line and its result.
struct BenchRecord {
    u64 key = 0;
    EpdInfo info;
    BenchResult result;
};

class BenchmarkRunner {
public:
    // A run of count positions spread evenly over the ten lines (count 0 or
    // above 10 means all ten; a negative count gives no rows). Row i takes
    // line i x (10 / count). The per-position value is milliseconds, or the
    // depth when byDepth is set.
    BenchmarkRunner(Board* board, int count, int perPosition, bool byDepth = false);

    // A run of the lines from to to (to above 9 reads as 9, a from beyond to
    // as to); both bounds must not be negative.
    static BenchmarkRunner forRange(Board* board, int from, int to, int perPosition, bool byDepth = false);

    // The "go" line each position is searched with: the time or the depth
    // that the reports state.
    std::string goCommand() const;

    // Fills row index's result and scores its move; out-of-range rows are ignored.
    void storeResult(int index, u32 move, u32 elapsedMs, u32 bestMoveMs, u32 nodes, u32 depth, int score);
    std::string epdText(int index) const;
    int totalPoints() const;
    // One table row, under benchmarkTableHeader; empty for an unused row.
    std::string resultLine(int index) const;

    // The report blocks; each clears the list before filling it.
    void headerLines(std::vector<std::string>& lines) const;
    void headerLines(std::vector<std::string>& lines, const std::string& dateText) const;
    void summaryLines(std::vector<std::string>& lines) const;
    void moduleLines(std::vector<std::string>& lines) const;
    // This run's rows against another run's (BM-1 against BM-2).
    void compareLines(const BenchRecord* otherRows, int otherCount, std::vector<std::string>& lines) const;

    // "<name>.txt" and "<name>.bin", replacing files of those names.
    void saveReport() const;
    void saveBinary() const;

    // Reads up to ten records of a result file into rows and rebuilds their
    // EPD lines as a count run of that size would take them; the number of
    // records read. A missing file, and a file that ends inside a record,
    // are reported.
    int readResultFile(const std::string& fileName, BenchRecord* target) const;
    // The same into this runner's rows; the time per position becomes the
    // first record's time, rounded down to a multiple of 500 ms.
    int loadResults(const std::string& fileName);

    std::string name;
    int fromIndex = -1;
    int toIndex = -1;
    BenchRecord rows[BENCHMARK_MAX_ROWS];
    int perPosition = 0;
    bool byDepth = false;
    int positionCount = 0;
    Board* board = nullptr;

private:
    BenchmarkRunner(Board* board, int perPosition, bool byDepth);
    // "positions for N ms" or "positions with depth N".
    std::string runText() const;
};

// A fresh row for EPD line epdIndex: its text, best move and alternatives,
// and the key of its position, to which the board is set.
void setUpBenchRecord(Board& board, BenchRecord& record, int epdIndex);

// " Pos EPD bm   qel  Y/N      ms  ply      nodes   pts  score".
std::string benchmarkTableHeader();

// Appends the lines a count run of n takes: line j x (10 / n) for j below n,
// with n at most the ten stored lines.
void listSpacedEpds(int n, std::vector<std::string>& list);

// Day, month, year, hour and minute in UTC, in decimal without leading
// zeros, joined by '-' (3-1-2016-14-5).
std::string utcDateText();
std::string utcDateText(const UtcTime& time);

// The text between `id "` and the next double quote of an EPD line.
std::string epdId(const std::string& epd);
