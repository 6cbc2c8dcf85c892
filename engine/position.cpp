// The commands that set up the game the engine is asked about: "position"
// (the start position or a FEN, then the moves played since), "ucinewgame"
// and the console command "reset".
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/random.h"
#include "engine/engine.h"

namespace {

// The game history may fill the state stack only up to this many records, so
// that a search of MAX_PLY plies (null moves included) always finds room above
// it.
constexpr int GAME_HISTORY_LIMIT = STATE_STACK_SIZE - 2 * MAX_PLY;

// How many positions before the current one survive when a long game's
// history is cut back. Only positions since the last pawn move or capture can
// repeat, and the fifty-move rule ends a game long before this many of them.
constexpr int KEPT_HISTORY = GAME_HISTORY_LIMIT / 2;

// The FEN text of a "position fen" line has at most six fields.
constexpr int MAX_FEN_FIELDS = 6;

const std::string SEARCHING_REFUSAL = " not supported when engine is searching ! Send stop first !";

// Cuts the game history back to the current position and the positions before
// it that a repetition can still reach: those since the last pawn move or
// capture, at most KEPT_HISTORY of them. They move to the bottom of the stack
// unchanged, and the repetition counters are recounted over the records that
// remain, so the repetition test of later moves sees exactly the kept records.
void trimGameHistory(Board& board) {
    StateStack& stack = *board.states;
    int keep = std::min({stack.records[stack.index].halfmoveClock, stack.index, KEPT_HISTORY});
    int first = stack.index - keep;
    std::memmove(static_cast<void*>(&stack.records[0]), &stack.records[first],
                 size_t(keep + 1) * sizeof(StateRecord));
    stack.index = keep;
    std::memset(stack.repetitionCount, 0, sizeof(stack.repetitionCount));
    for (int j = 0; j <= keep; ++j) ++stack.repetitionCount[stack.records[j].key & 0x3fff];
}

}  // namespace

// The check costs one comparison per game move; the cut happens once every
// few hundred moves of a very long game and never inside a search.
void makeGameMove(Board& board, Move m) {
    if (board.states->index >= GAME_HISTORY_LIMIT - 1) trimGameHistory(board);
    board.makeMove(m);
}

// Sets the position of a "position" line and plays its moves. The FEN is
// read and judged in full before anything changes, so a refused one leaves
// the old position and its history exactly as they were; a move text that is
// unreadable or illegal is reported and skipped, and the moves after it are
// still played.
void Engine::onPosition(const std::string& line) {
    if (!stop) {
        sendLine("Command position" + SEARCHING_REFUSAL);
        return;
    }
    std::string text = line;
    std::vector<std::string> tokens = splitString(text, " ");
    size_t n = tokens.size();

    // Step 1. The kind of position.
    if (n < 2 || (tokens[1] != "startpos" && tokens[1] != "fen")) {
        sendLine("Keywords startpos or fen expected");
        return;
    }
    bool fromFen = tokens[1] == "fen";

    // Step 2. The FEN text: at most six fields, ending before "moves". The
    // placement and side-to-move fields are screened first; then the whole
    // text must describe a position the board takes, which is known before
    // the history is dropped below.
    size_t next = 2;
    std::string fen;
    if (fromFen) {
        if (n < 4 || checkFen(tokens[2] + " " + tokens[3]) != 0) {
            sendLine("Invalid FEN string !");
            return;
        }
        while (next < n && next < 2 + MAX_FEN_FIELDS && tokens[next] != "moves") fen += tokens[next++] + " ";
        if (!board->acceptsFen(fen)) {
            sendLine("Invalid FEN string !");
            return;
        }
    }

    // Step 3. The table keeps its entries; only the fill count starts again.
    tt.filled = 0;

    // Step 4. The previous game's history is dropped.
    board->resetStateStack();

    // Step 5. The position itself; the FEN was accepted above.
    if (!fromFen)
        board->setStartPosition();
    else
        board->setFen(fen);

    // Step 6. Only the keyword "moves" may follow the position.
    if (next < n && tokens[next] != "moves") {
        sendLine("Missing keyword ''moves''! Ignoring the rest of the line");
        return;
    }

    // Step 7. The moves of the game.
    for (size_t i = next + 1; i < n; ++i) {
        Move m = board->parseMoveText(tokens[i]);
        if (m && board->isLegalMove(m))
            makeGameMove(*board, m);
        else
            sendLine("Illegal move: " + tokens[i]);
    }

    // Step 8. Entries the last search did not use become replaceable.
    tt.nextAge();
}

// A move typed as a command is played when it is legal and answered with
// "Illegal move : " otherwise; either way the line is done. While a search
// runs the position must not change under it, so the move is refused.
bool Engine::onTypedMove(const std::string& word) {
    Move m = board->parseMoveText(word);
    if (!m) return false;
    if (!stop) {
        sendLine("Command " + word + SEARCHING_REFUSAL);
    } else if (!board->isLegalMove(m)) {
        reportIllegalMove(word);
    } else {
        makeGameMove(*board, m);
        tt.nextAge();
    }
    return true;
}

// Starts a new game: the start position with an empty history and empty
// tables, into which the opening books then write one freshly drawn move per
// book position: the built-in book first, the book file over it, so that the
// file's move wins where both know a position. Refused while a search runs,
// since the search reads all of them.
void Engine::onUciNewGame() {
    // Step 1.
    if (!stop) {
        sendLine("Command ucinewgame" + SEARCHING_REFUSAL);
        return;
    }
    // Step 2 and 3.
    board->resetStateStack();
    board->setStartPosition();
    clearHashTables();

    // Step 4 to 6. Every new game draws new book moves.
    sharedRandom().seed(u32(std::time(nullptr)));
    if (internalBook == 1) loadInternalBook();
    if (ownBook == 1) loadBookFile();

    // Step 7.
    if (!((ownBook == 1 && fileExists(bookFile)) || internalBook == 1))
        sendLine("info Engine does not access opening knowledge! Is this intended?");
}

// A new game whose transposition table is emptied once more, so that the
// engine plays without the opening book until the next "ucinewgame".
// While a search runs, the new game refuses and the table is left alone too.
void Engine::onReset() {
    bool searching = !stop;
    onUciNewGame();
    if (!searching) tt.clear();
}
