#include "tools/perft.h"

#include <vector>

#include "core/clock.h"
#include "core/format.h"
#include "core/notation.h"
#include "engine/engine.h"
#include "search/tt.h"

namespace {

// Reads the depth word of a counter command. Prints the usage line when the
// word is missing or reads as 0, and a refusal when the depth would run past
// the board's per-ply move lists; a negative depth is let through and counts
// nothing. Returns false when the command is not to run.
bool readDepth(const std::string& line, const std::string& usage, int& depth) {
    std::string text = line;
    std::vector<std::string> tokens = splitString(text, " ");
    depth = tokens.size() < 2 ? 0 : stringToInt(tokens[1], 0);
    if (depth == 0) {
        sendLine(usage);
        return false;
    }
    if (depth > MAX_PERFT_DEPTH) {
        sendLine("Depth must be at most " + intToString(MAX_PERFT_DEPTH) + " !");
        return false;
    }
    return true;
}

std::string secondsText(int64_t ms) { return floatToText(float(ms / 1000.0)); }

// One line of the perft and perftTT tables: depth, count and time.
std::string depthLine(int depth, u64 count, int64_t ms) {
    return "  " + intToString(depth) + formatThousandsRight(int64_t(count), 15) + "    " + secondsText(ms) + " sec";
}

const std::string PERFT_HEADER = "perft        Nodes    Time";

}  // namespace

// Counts the last ply in bulk from the length of the move list, without
// making those moves. Every list used is the board's list of the remaining
// depth, and its count is set back to 0 afterwards, so nothing is allocated.
u64 perftCount(Board& board, int depth) {
    if (depth < 1 || depth > MAX_PERFT_DEPTH) return 0;

    // In check the filler hands out the evasions only.
    MoveList* list = board.fillMoveList(depth);
    if (depth == 1) {
        u64 leaves = list->count;
        list->count = 0;
        return leaves;
    }

    u64 sum = 0;
    for (u32 i = 0; i < list->count; ++i) {
        Move m = list->slots[i];
        board.makeMove(m);
        sum += perftCount(board, depth - 1);
        board.unmakeMove(m);
    }
    list->count = 0;
    return sum;
}

// A cached count is a perft entry of the position's key and of this very
// depth: bits 16-38 of the count in the move field, bits 0-15 in the score
// field. Counts too large for the two fields are counted but not cached.
u64 perftCountCached(Engine& engine, int depth) {
    if (depth < 1 || depth > MAX_PERFT_DEPTH) return 0;
    Board& board = *engine.board;
    const u64 key = board.state().key;

    TTProbe hit = engine.tt.probe(key, &board.gamePly);
    if (hit.bound == BOUND_PERFT && hit.depth == depth) return u64(hit.move) << 16 | u64(u32(hit.score));

    MoveList* list = board.fillMoveList(depth);
    u64 sum = 0;
    if (depth == 1) {
        sum = list->count;
    } else {
        for (u32 i = 0; i < list->count; ++i) {
            Move m = list->slots[i];
            board.makeMove(m);
            sum += perftCountCached(engine, depth - 1);
            board.unmakeMove(m);
        }
    }
    list->count = 0;

    if (sum < PERFT_CACHE_LIMIT)
        engine.tt.store(u32(sum >> 16) & MOVE_MASK, key, board.gamePly, depth, BOUND_PERFT, int(sum & 0xffff));
    return sum;
}

// The root moves come from a list of their own, so that the subtree counts
// below them are free to use every per-ply list.
std::unique_ptr<DivideResult> divideCounts(Board& board, int depth) {
    auto result = std::make_unique<DivideResult>();
    result->count = 0;

    MoveList* list = board.fillMoveList(-1);
    for (u32 i = 0; i < list->count && result->count < MAX_MOVES - 1; ++i) {
        Move m = list->slots[i];
        board.makeMove(m);
        // A depth below 1 counts nothing, so depth - 1 is never formed for it.
        u64 leaves = depth == 1 ? 1 : depth > 1 ? perftCount(board, depth - 1) : 0;
        board.unmakeMove(m);
        result->moves[result->count] = m;
        result->counts[result->count] = leaves;
        ++result->count;
    }
    delete list;
    return result;
}

std::string ttEntriesLine(const TranspositionTable& table) { return "TT Entries : " + formatThousands(table.filled); }

// "perft <depth>": the count of every depth from 1 up, each timed, and a
// closing line with the total time and the speed.
void Engine::onPerft(const std::string& line) {
    int depth;
    if (!readDepth(line, "usage: perft <depth>", depth)) return;

    sendLine(PERFT_HEADER);
    u64 totalNodes = 0;
    int64_t totalMs = 0;
    for (int d = 1; d <= depth; ++d) {
        int64_t start = tickCount();
        u64 count = perftCount(*board, d);
        int64_t ms = tickCount() - start;
        sendLine(depthLine(d, count, ms));
        totalNodes += count;
        totalMs += ms;
    }

    double megaNodes = (double(totalNodes) / 1000000.0) / ((double(totalMs) + 1.0) / 1000.0);
    sendLine("\n Perft 1 - " + intToString(depth) + " executed in " + secondsText(totalMs) + " sec  (" +
             floatToFixedText(float(megaNodes), 2, 4) + " Mnps)");
}

// "perftTT <depth>": as perft, with subtree counts cached in the
// transposition table. The table is not cleared first, so counts left by an
// earlier run on the same position are reused.
void Engine::onPerftTT(const std::string& line) {
    int depth;
    if (!readDepth(line, "usage: perftTT <depth>", depth)) return;

    sendLine(PERFT_HEADER);
    for (int d = 1; d <= depth; ++d) {
        int64_t start = tickCount();
        u64 count = perftCountCached(*this, d);
        int64_t ms = tickCount() - start;
        sendLine(depthLine(d, count, ms));
    }
    sendLine(ttEntriesLine(tt));
}

// "divide <depth>": the count of the given depth split by root move.
void Engine::onDivide(const std::string& line) {
    int depth;
    if (!readDepth(line, "usage: divide <depth>", depth)) return;

    int64_t start = tickCount();
    std::unique_ptr<DivideResult> result = divideCounts(*board, depth);
    int64_t ms = tickCount() - start;

    u64 total = 0;
    for (u32 i = 0; i < result->count; ++i) {
        sendLine(moveToDivideText(result->moves[i]) + "  : " + formatThousands(int64_t(result->counts[i])));
        total += result->counts[i];
    }
    sendLine("Total Nodes of " + uintToString(result->count) + " moves : " + formatThousands(int64_t(total)) +
             ", Time : " + secondsText(ms) + " sec");
}
