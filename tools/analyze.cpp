// The "analyze" command: every legal move of the current position (or one
// given move) searched to a fixed depth with a full window, then listed best
// first with its score and its principal variation in numbered moves.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/format.h"
#include "core/notation.h"
#include "engine/console_output.h"
#include "engine/engine.h"
#include "engine/output.h"
#include "search/root.h"
#include "search/search.h"
#include "search/time_control.h"

namespace {

constexpr int DEFAULT_ANALYZE_DEPTH = 6;
// Deeper than this, a line is printed as each move's search ends.
constexpr int PROGRESS_DEPTH = 10;
// Continuation lines of a move's variation start under its first line.
const std::string VARIATION_INDENT(16, ' ');

// Pawns with two decimals, or the mate text.
std::string analyzeScoreText(int score, const Board& board) {
    if (isMateScore(score)) return padRight(scoreText(score, board), 8);
    return floatToFixedText(float(score / 100.0), 2, 8);
}

}  // namespace

// The board is left as it was. The engine searches (and refuses the
// commands that would disturb a search) until the last move is done, and is
// idle again afterwards. A "stop" ends the running move's search and skips
// the moves after it; moves without a finished search are not listed.
void Engine::onAnalyze(const std::string& line) {
    // Step 1.
    MoveList* moves = board->fillMoveList(-1);
    int depth = DEFAULT_ANALYZE_DEPTH;
    Move onlyMove = 0;
    std::string onlyText;
    stop = 0;

    // Step 2. "move <m>" and "depth <n>", in either order; the depth is kept
    // to the search's range, as a "go" keeps it.
    std::string text = line;
    const std::vector<std::string> words = splitString(text, " ");
    for (size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] == "move") {
            onlyText = words[++i];
            onlyMove = board->parseMoveText(onlyText);
        } else if (words[i] == "depth") {
            depth = std::clamp(stringToInt(words[++i], depth), 1, TranspositionTable::MAX_DEPTH);
        }
    }
    const bool single = !onlyText.empty();

    // Step 3. The counters and limits the search reads.
    IterationCounters counters;
    counters.start(depth);
    iteration = &counters;
    TimeControl control(0, 0, board->sideToMove, 0, 0, 0, -1, depth, pondering == 1, false);
    timeControl = &control;
    pollInterval = pollCountdown = control.pollInterval();

    // Step 4.
    if (moves->count > 0) orderRootMoves(moves);
    std::unique_ptr<RootMoveList> list(new RootMoveList);
    list->fill(moves);
    const int count = int(list->count);

    // Step 5. A move that is not legal here is reported, not searched.
    if (single && (onlyMove == 0 || list->find(onlyMove) < 0)) {
        reportIllegalMove(onlyText);
        timeControl = nullptr;
        iteration = nullptr;
        stop = 1;
        return;
    }
    if (single)
        sendLine("Analysing move " + moveToString(onlyMove) + " up to depth " + intToString(depth));
    else
        sendLine("Analysing " + intToString(count) + " moves up to depth " + intToString(depth));

    // Step 6. Each move with the full window. The move's index in this
    // order names its variation text after the sort.
    std::vector<Move> searched(static_cast<size_t>(count), 0);
    std::vector<std::vector<std::string>> variations(static_cast<size_t>(count));
    u32 childPv[PV_BUFFER_LENGTH];
    for (int i = 0; i < count; ++i) {
        const Move m = list->entries[i].move & MOVE_MASK;
        searched[size_t(i)] = m;
        if (stop || (single && !sameMove(m, onlyMove))) continue;

        board->makeMove(m);
        childPv[0] = 0;
        const int score = -search(1, depth - 1, 0, -MATE_SCORE, MATE_SCORE, false, childPv);
        board->unmakeMove(m);
        // A search cut short by a stop has no score.
        if (stop) continue;
        list->setScore(i, score);

        pv->pv[0] = m;
        int k = 0;
        for (; k + 1 < PvLine::LENGTH - 1 && childPv[k] != 0; ++k) pv->pv[k + 1] = childPv[k];
        pv->pv[k + 1] = 0;
        variations[size_t(i)] = pvToNumberedSan(pv, board->gamePly);

        if (depth > PROGRESS_DEPTH && !single)
            sendLine(twoDigitText(i + 1) + "/" + twoDigitText(count) + " - " + moveToString(m) + ": " +
                     scoreText(score, *board));
    }

    // Step 7.
    list->sortByScore();
    sendLine("");

    // Step 8. Best first; a move whose index is found in the search order
    // carries its variation along.
    for (int j = 0; j < count; ++j) {
        const RootMove& entry = list->entries[j];
        if (entry.score == NO_SCORE) continue;
        int index = 0;
        while (index < count && !sameMove(searched[size_t(index)], entry.move)) ++index;
        const std::vector<std::string>& lines = variations[size_t(index)];
        sendLine(padRight(moveToString(entry.move), 5) + " " + analyzeScoreText(entry.score, *board) + "  " +
                 (lines.empty() ? std::string() : lines[0]));
        for (size_t k = 1; k < lines.size(); ++k) sendLine(VARIATION_INDENT + lines[k]);
    }

    // Step 9. Nothing of this analysis stays referenced, and the engine is idle.
    timeControl = nullptr;
    iteration = nullptr;
    stop = 1;
}
