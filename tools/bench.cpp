#include "tools/bench.h"

#include <vector>

#include "core/clock.h"
#include "core/format.h"
#include "core/notation.h"
#include "engine/engine.h"
#include "tools/test_positions.h"

namespace {

const std::string BENCH_POSITION_RULE(78, '-');
const std::string BENCH_TABLE_RULE = std::string(" ").append(58, '-');
const std::string BENCH_TABLE_HEADER = " #          nodes           time      move    score  solved";

// What one position's search left behind for the report.
struct BenchRow {
    u64 nodes = 0;
    int64_t ms = 0;
    Move move = 0;
    int score = 0;
};

std::string playedText(Move played) { return played ? moveToShortSan(played) : std::string(); }

}  // namespace

bool isBenchSolved(Move played, const std::string& bestMoves) {
    return played != 0 && bestMoves.find(moveToShortSan(played)) != std::string::npos;
}

// The columns end under the header: nodes at 20, time at 32, the move starts
// at 39, the score ends at 51 and "Yes"/"No " at 59.
std::string benchRowText(int number, u64 nodes, int64_t ms, Move played, int score, bool solved) {
    return " #  " + formatThousandsRight(number, 2) + "   " + formatThousandsRight(int64_t(nodes), 11) + "     " +
           formatThousandsRight(ms, 7) + " ms   " + padRight(playedText(played), 5) + "  " +
           formatThousandsRight(score, 6) + "     " + (solved ? "Yes" : "No ");
}

std::string benchTotalText(u64 nodes, int64_t ms, u64 nps, int solved) {
    return " Total   " + formatThousandsRight(int64_t(nodes), 11) + "     " + formatThousandsRight(ms, 7) + " ms  " +
           formatThousandsRight(int64_t(nps), 10) + " nps  " + formatThousandsRight(solved, 3) + "/" +
           twoDigitText(BENCH_POSITION_COUNT);
}

// Each position starts from a fresh game: the same reset as the "reset"
// command (a new game, whose opening book entries the emptied table then
// wipes), so no position's search depends on the one before it and the
// total node count is the same in every run of the same build. The search
// prints its usual output. A "stop" ends one position's search and the run
// goes on; a "quit" ends the run at once, without a report.
void Engine::onBench() {
    // Step 1.
    const int64_t start = tickCount();
    sendLine("Running Qel benchmark...");
    std::vector<BenchRow> rows(BENCH_POSITION_COUNT);
    u64 totalNodes = 0;

    // Step 2. The positions in table order.
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        const BenchPosition& position = BENCH_POSITIONS[i];
        sendLine("");
        sendLine(BENCH_POSITION_RULE);
        sendLine("Pos. " + intToString(i + 1) + "/" + intToString(BENCH_POSITION_COUNT) + "  " + position.fen +
                 "  depth : " + intToString(position.depth));
        sendLine(BENCH_POSITION_RULE);

        const int64_t rowStart = tickCount();
        onReset();
        onPosition("position fen " + std::string(position.fen));
        onGo("go depth " + intToString(position.depth));
        if (quitRequested) return;

        rows[i] = BenchRow{stats.nodes, tickCount() - rowStart, stats.bestMove, stats.bestScore};
        totalNodes += stats.nodes;
    }

    // Step 3. The report.
    sendLine("\nBenchmark results for " + engineName() + "\n");
    sendLine(BENCH_TABLE_RULE);
    sendLine(BENCH_TABLE_HEADER);
    sendLine(BENCH_TABLE_RULE);
    int solved = 0;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        const bool hit = isBenchSolved(rows[i].move, BENCH_POSITIONS[i].bestMoves);
        solved += hit;
        sendLine(benchRowText(i + 1, rows[i].nodes, rows[i].ms, rows[i].move, rows[i].score, hit));
    }
    sendLine(BENCH_TABLE_RULE);
    const u64 nps = totalNodes * 1000 / u64(tickCount() - start + 1);
    const int64_t totalMs = tickCount() - start;
    sendLine(benchTotalText(totalNodes, totalMs, nps, solved));
    sendLine(BENCH_TABLE_RULE);
}
