// Fixed measuring runs of the search: "nps" (the speed on one middlegame
// position), "vorn70" (a pawn ending searched to depth 26) and "profile" (a
// script of benchmark, evaluation test, four searches and the bench run).
#include <string>

#include "core/board.h"
#include "core/format.h"
#include "engine/engine.h"
#include "search/search.h"
#include "search/time_control.h"

namespace {

const char* const NPS_FEN = "r1bqk2r/pp1p1ppp/2n2n2/4p3/1b2P3/1NN5/PPP2PPP/R1BQKB1R w KQkq - 2 7";
constexpr int NPS_DEPTH = 12;
constexpr int NPS_DEPTH_LIMIT = 20;
constexpr int NPS_MOVE_TIME_MS = 200;

const char* const VORN70_FEN = "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -";

// The commands of "profile" after its benchmark, evaluation test and reset,
// handed to their handlers as if typed.
const char* const PROFILE_SEARCHES[][2] = {
    {"position startpos moves e2e4 e7e5 g1f3 b8c6", "go depth 16"},
    {"position fen r2q3k/pn2bprp/4pNp1/2p1PbQ1/3p1P2/5NR1/PPP3PP/2B2RK1 b - - 0 1",
     "go wtime 180000 btime 180000 movestogo 2"},
    {"position fen 4k2r/7p/8/8/8/8/P3P3/RNB1K3 w - - 0 1", "go wtime 180000 btime 1800000 movestogo 1"},
    {"position fen 6kr/8/8/8/8/8/K7/RBN5 w - - 0 1", "go wtime 180000 btime 1800000 movestogo 1"},
};

}  // namespace

// One search of a fixed position below the root, stopped by its move time
// at the first time check after 200 ms. The board is left at the start
// position and the engine idle.
u64 Engine::npsProbe() {
    // Step 1.
    stats.reset();
    IterationCounters counters;
    counters.start(NPS_DEPTH);
    iteration = &counters;

    // Step 2.
    board->setFen(NPS_FEN);
    stop = 0;

    // Step 3.
    TimeControl control(0, 0, WHITE, 0, 0, 0, NPS_MOVE_TIME_MS, NPS_DEPTH_LIMIT, false, false);
    timeControl = &control;
    pollInterval = pollCountdown = control.pollInterval();

    // Step 4.
    u32 line[PV_BUFFER_LENGTH];
    line[0] = 0;
    search(1, NPS_DEPTH, 0, -MATE_SCORE, MATE_SCORE, true, line);

    // Step 5.
    const u64 nodes = counters.nodes;
    board->setStartPosition();
    iteration = nullptr;
    stats.reset();
    timeControl = nullptr;
    stop = 1;
    return nodes;
}

void Engine::onVorn70() {
    sendLine(std::string("go 26 ply at VORN70 = ") + VORN70_FEN);
    board->setFen(VORN70_FEN);
    onGo("go depth 26");
}

// A "quit" taken by one of the searches ends the script at once.
void Engine::onProfile() {
    // Steps 1 to 3.
    onBenchmark("benchmark -cnt " + intToString(10) + " -time 1000 -nosave");
    if (quitRequested) return;
    onEvalTest("evaltest");
    onReset();

    // Steps 4 to 7.
    for (const auto& search : PROFILE_SEARCHES) {
        onPosition(search[0]);
        onGo(search[1]);
        if (quitRequested) return;
    }

    // Step 8. The program goes on afterwards.
    onBench();
}
