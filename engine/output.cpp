#include "engine/output.h"

#include <algorithm>

#include "core/board.h"
#include "core/format.h"
#include "core/notation.h"
#include "engine/engine.h"
#include "search/search.h"

namespace {

// A mate score is any score beyond the mate threshold that is not the
// "no score" marker.
bool isMateValue(int s) { return isMateScore(s); }

std::string u64ToString(u64 value) { return std::to_string(static_cast<unsigned long long>(value)); }

}  // namespace

// The quiet flag silences everything a search prints, the best move
// included, so that the test tools can run searches and read the results
// from the statistics. Replies and messages bypass this and use sendLine.
void Engine::send(int category, const std::string& line) {
    if (quiet == 1) return;
    if (category == OUTPUT_ALWAYS || (outputMask & category) != 0) sendLine(line);
}

u64 nodesPerSecond(u64 nodes, u32 ms) { return nodes * 1000 / std::max<u64>(ms, 1); }

std::string scoreText(int score, const Board& board) { return scoreTextAtPly(score, board.gamePly); }

// A mate score is MATE_SCORE minus the game ply at which the mate falls, so
// the distance from the root in full moves follows from the root's ply: a
// mate on the engine's next move is "mate 1", being mated on the opponent's
// next move is "mate -1".
std::string scoreTextAtPly(int score, int rootPly) {
    if (!isMateValue(score)) return "cp " + intToString(score);
    if (score > 0) return "mate " + intToString((MATE_SCORE - rootPly - score) / 2 + 1);
    return "mate -" + intToString((score - rootPly + MATE_SCORE - 1) / 2 + 1);
}

std::string formatInfoLine(const IterationCounters& counters, const std::string& score, const std::string& pv,
                           const std::string& tbhits, const std::string& hashfull, int multipv,
                           bool depthCompleted) {
    return formatInfoLineAt(statsTick(), counters, score, pv, tbhits, hashfull, multipv, depthCompleted);
}

// The nodes, time and speed are those of the depth alone: its counters
// start anew at every depth.
std::string formatInfoLineAt(u32 nowTick, const IterationCounters& counters, const std::string& score,
                             const std::string& pv, const std::string& tbhits, const std::string& hashfull,
                             int multipv, bool depthCompleted) {
    const u32 elapsed = nowTick - counters.startTick;
    const int depth = depthCompleted ? counters.depth : counters.depth - 1;
    std::string line = "info depth " + intToString(depth);
    line += " seldepth " + intToString(counters.seldepth);
    line += " score " + score;
    line += " nodes " + uintToString(counters.nodes);
    line += " nps " + u64ToString(nodesPerSecond(counters.nodes, elapsed));
    line += " time " + uintToString(elapsed);
    line += " multipv " + intToString(multipv);
    line += " pv " + pv;
    line += " hashfull " + hashfull;
    line += " tbhits " + tbhits;
    return line;
}

std::string movesToText(const u32* moves) {
    std::string text;
    for (int i = 0; i < PvLine::LENGTH && moves[i] != 0; ++i) {
        if (i > 0) text += ' ';
        text += moveToString(moves[i]);
    }
    return text;
}

std::string pvToString(PvLine* store) { return movesToText(store->moves(false)); }

std::string timeNodesNpsText(const SearchStats& stats) {
    const u32 elapsed = stats.endTick - stats.startTick;
    return "time " + uintToString(elapsed) + " nodes " + uintToString(stats.nodes) + " nps " +
           u64ToString(nodesPerSecond(stats.nodes, elapsed));
}
