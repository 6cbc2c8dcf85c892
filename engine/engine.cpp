#include "engine/engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/format.h"
#include "core/names.h"
#include "search/params.h"

std::string engineName() {
    constexpr int MAJOR_VERSION = 3, MINOR_VERSION = 0, BUILD_NUMBER = 658;
    return ENGINE_NAME + " " + intToString(MAJOR_VERSION) + "." + intToString(MINOR_VERSION) + " v" +
           intToString(BUILD_NUMBER) + " x32";
}

// Start-up: the reader thread runs first (as the first member), so input
// typed during start-up waits in its mailbox until the command loop runs.
// The banner is the only line printed.
Engine::Engine() {
    std::memset(killers, 0, sizeof(killers));
    std::memset(counterMoves, 0, sizeof(counterMoves));
    std::memset(history, 0, sizeof(history));
    std::memset(gains, 0, sizeof(gains));
    stats.reset();
    board = new Board;
    endgameTables = new EndgameTables(board);
    stop = 1;
    evaluator = new (std::nothrow) Evaluator(board, endgameTables, history);
    if (!evaluator) {
        std::fputs("Qel: not enough memory for the evaluator\n", stderr);
        std::exit(1);
    }
    pv = new (std::nothrow) PvLine();
    if (!pv) {
        std::fputs("Qel: not enough memory for the principal-variation store\n", stderr);
        std::exit(1);
    }
    loadDefaultEvalWeights();
    initEvalTables();
    loadDefaultSearchParams();
    initSearchTables();

    // The option defaults. The book file is the standard one when it is
    // present in the working directory; no book is loaded until a new game.
    hashMb = 128;
    outputMask = OUTPUT_SEARCH_DEPTH_INFO | OUTPUT_TOTAL_TIME_AND_NODES;
    ponderOption = 0;
    ownBook = 1;
    internalBook = 1;
    consoleMode = 0;
    multiPv = 1;
    bookFile = fileExists("medium.qbk") ? "medium.qbk" : "";

    // The table was built at its 1 MB minimum; now it gets the Hash size.
    // A failed allocation keeps the small table and is not reported.
    tt.resize(unsigned(hashMb));

    quiet = 0;
    sendLine(engineName() + " [" + RELEASE_DATE + "]");
}

// Shut-down in reverse order; the input reader, a member, goes last. A
// warm-up still touching the tables is ended before they are freed.
Engine::~Engine() {
    warmUp.cancel();
    delete endgameTables;
    delete pv;
    delete evaluator;
    delete board;
}

// At start-up every region is fresh zeroed memory. After a resize only the
// new table is; the caches, mapped in by then, are in use and left alone.
void Engine::warmUpTables(bool evaluationCaches) {
    std::vector<TableWarmUp::Region> regions = {
        {tt.entries, size_t(tt.bucketCount) * TranspositionTable::BUCKET_BYTES}};
    if (evaluationCaches) {
        const Evaluator& e = *evaluator;
        regions.push_back({e.evalCache.table, size_t(e.evalCache.mask + 1) * sizeof(*e.evalCache.table)});
        regions.push_back({e.pawnHash.table, size_t(e.pawnHash.mask + 1) * sizeof(*e.pawnHash.table)});
        regions.push_back({e.materialHash.table, size_t(e.materialHash.mask + 1) * sizeof(*e.materialHash.table)});
    }
    warmUp.start(std::move(regions));
}

// The reset behind "ucinewgame" and "Clear Hash": every table a new game
// starts without. The history table is left alone: every search zeroes it
// when it starts.
void Engine::clearHashTables() {
    tt.clear();
    evaluator->clearCaches();
    std::memset(killers, 0, sizeof(killers));
    std::memset(counterMoves, 0, sizeof(counterMoves));
    std::memset(gains, 0, sizeof(gains));
}
