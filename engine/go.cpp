// The "go" command and the best move, and the commands that steer a running
// search: "stop", "ponderhit" and a "quit" that arrives during it.
//
// A search runs synchronously inside the "go" handler; the commands that
// steer it are taken by the search's input poll (and by the wait of a
// finished ponder search) and dispatched there, so they only set flags that
// the search and the wait look at.
#include <cstddef>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/format.h"
#include "core/notation.h"
#include "engine/engine.h"
#include "engine/output.h"
#include "search/time_control.h"

namespace {

// The limits of one "go" as its keywords give them.
struct GoLimits {
    int wtime = 0;
    int btime = 0;
    int winc = 0;
    int binc = 0;
    int mate = -1;
    int movesToGo = 0;
    int moveTime = -1;
    int depth = 100;
    bool ponder = false;
    bool infinite = false;
};

// A keyword that takes a value, where the value goes and what an unreadable
// value reads as. "infinite" writes the same limit as "movestogo".
struct GoKeyword {
    const char* word;
    int GoLimits::*limit;
    int fallback;
};

constexpr int UNREADABLE_LONG = 9999999;

// A mate in more moves than this would ask for more plies than a search can
// go deep; such a mate search gets the deepest depth instead.
constexpr int MAX_MATE_MOVES = TranspositionTable::MAX_DEPTH / 2;

constexpr GoKeyword GO_KEYWORDS[] = {
    {"wtime", &GoLimits::wtime, 0},
    {"btime", &GoLimits::btime, 0},
    {"winc", &GoLimits::winc, 0},
    {"binc", &GoLimits::binc, 0},
    {"mate", &GoLimits::mate, -1},
    {"movestogo", &GoLimits::movesToGo, UNREADABLE_LONG},
    {"infinite", &GoLimits::movesToGo, UNREADABLE_LONG},
    {"movetime", &GoLimits::moveTime, UNREADABLE_LONG},
    {"depth", &GoLimits::depth, 4},
};

// Reads the keywords from token 1 on. A keyword that ends the line has no
// value and is ignored; a keyword with a value consumes it; every other
// token is skipped. A keyword given twice keeps its last value. Wherever
// "infinite" stands as a keyword, with or without a value, the search is
// an analysis that answers only on "stop".
GoLimits parseGoLine(const std::string& line) {
    std::string text = line;
    const std::vector<std::string> tokens = splitString(text, " ");
    GoLimits limits;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i] == "ponder") {
            limits.ponder = true;
            continue;
        }
        if (tokens[i] == "infinite") limits.infinite = true;
        for (const GoKeyword& k : GO_KEYWORDS) {
            if (tokens[i] != k.word) continue;
            if (i + 1 < tokens.size()) {
                limits.*k.limit = stringToInt(tokens[i + 1], k.fallback);
                ++i;
            }
            break;
        }
    }
    // A mate in N moves needs 2N plies, whatever "depth" said.
    if (limits.mate > 0)
        limits.depth = limits.mate > MAX_MATE_MOVES ? TranspositionTable::MAX_DEPTH : 2 * limits.mate;
    return limits;
}

// The reply to ponder on: the second move of a line of this search that
// starts with the best move, and only when it is a legal reply to the best
// move. The live line comes first; the rebuilt line counts only when it was
// rebuilt from this very position, so a line left over from an earlier
// search never supplies the move.
std::string ponderReply(Engine& engine, u32 best) {
    const Move bestMove = best & MOVE_MASK;
    PvLine& line = *engine.pv;
    Move reply = 0;
    if (line.pv[0] != 0 && sameMove(line.pv[0], bestMove) && line.pv[1] != 0)
        reply = line.pv[1] & MOVE_MASK;
    else if (line.ttPvLength > 1 && line.keys[0] == engine.board->state().key && sameMove(line.ttPv[0], bestMove))
        reply = line.ttPv[1] & MOVE_MASK;
    if (reply == 0) return std::string();

    Board& board = *engine.board;
    board.makeMove(bestMove);
    const bool legal = board.isLegalMove(reply);
    board.unmakeMove(bestMove);
    return legal ? moveToString(reply) : std::string();
}

}  // namespace

void Engine::onGo(const std::string& line) {
    // Step 1. Every "go" starts as an ordinary search.
    pondering = 0;

    // Step 2. The limits of the line.
    const GoLimits limits = parseGoLine(line);
    if (limits.ponder) pondering = 1;
    infinite = limits.infinite ? 1 : 0;

    // Step 3 and 4. The time control of this search.
    TimeControl control(limits.wtime, limits.btime, board->sideToMove, limits.winc, limits.binc, limits.movesToGo,
                        limits.moveTime, limits.depth, pondering == 1, limits.mate != -1);
    timeControl = &control;

    // Step 5. The input poll.
    pollInterval = control.pollInterval();
    pollCountdown = pollInterval;

    // Step 6 and 7. Search.
    stats.reset();
    int score = 0;
    const u32 move = iterativeDeepening(&score);

    if (move == 0) {
        // Step 8. No legal move: the answer comes at once, pondering or not,
        // infinite or not, and leaves the engine idle. It is a best-move
        // reply like any other, printed whatever the output options say and
        // silenced only in the quiet mode of the tools that search.
        pondering = 0;
        infinite = 0;
        send(OUTPUT_ALWAYS, "bestmove (none) ponder (none)");
    } else {
        // Step 9. The reply is fixed before any waiting.
        std::string reply = "bestmove " + moveToString(move);
        const std::string ponderText = ponderReply(*this, move);
        if (!ponderText.empty()) reply += " ponder " + ponderText;

        // Step 10. A ponder search that finished on its own waits for
        // "ponderhit" or "stop", an infinite one for "stop".
        if (pondering == 1 || infinite == 1) waitWhilePondering();

        // Step 11. The reply and the totals of the whole "go".
        send(OUTPUT_ALWAYS, reply);
        stats.endTick = statsTick();
        send(OUTPUT_TOTAL_TIME_AND_NODES, "info " + timeNodesNpsText(stats));
    }

    // Step 12.
    timeControl = nullptr;
}

// "ponderhit" ends the wait of a ponder search, but not that of an infinite
// one, which is still an analysis after it.
void Engine::waitWhilePondering() {
    while (pondering == 1 || infinite == 1) pollInput(10);
}

// A running search sees the flag at its next node and returns its best move
// so far; a ponder or infinite wait ends; an idle engine shows nothing.
void Engine::onStop() {
    stop = 1;
    pondering = 0;
    infinite = 0;
}

// From now on the time limits apply, measured from the start of the "go",
// so the time spent pondering counts.
void Engine::onPonderHit() {
    if (timeControl) timeControl->ponder = 0;
    pondering = 0;
}

// The search ends as after "stop" and sends its best move; the command loop
// ends once the "go" has returned.
void Engine::onQuitWhileSearching() {
    onStop();
    quitRequested = true;
}
