#include "core/format.h"
#include "engine/engine.h"
#include "tools/small_commands.h"

void reportUnknownCommand(const std::string& word) { sendLine("Unknown command : " + word); }

void reportIllegalMove(const std::string& word) { sendLine("Illegal move : " + word); }

namespace {

// The commands that must not act on a running search.
bool isHeldBackWhileSearching(const std::string& word) {
    static const char* const HELD_BACK[] = {"position", "go", "reset", "setoption", "ucinewgame", "perft",
                                            "perftTT", "perfttt", "ttperft", "divide", "evaltest",
                                            "benchmark", "bench", "analyze", "passers", "flip", "flop",
                                            "runepd", "runcmdfile", "loadepd", "nps", "vorn70", "profile"};
    for (const char* held : HELD_BACK)
        if (word == held) return true;
    return false;
}

// The commands that never touch the transposition table or the evaluation
// caches, and so need not wait for their first mapping to finish; "quit"
// ends the mapping instead. Every other command waits, "isready" included, so
// that its "readyok" means a search can start at full speed.
bool leavesTablesAlone(const std::string& word) {
    static const char* const TABLE_FREE[] = {"quit", "stop", "uci", "ponderhit", "position", "showoption"};
    for (const char* free : TABLE_FREE)
        if (word == free) return true;
    return false;
}

}  // namespace

// Splits the line at single blanks and runs the first word's handler.
// Words are matched exactly and in table order; handlers that need their
// arguments split the whole line again themselves.
bool Engine::dispatchCommand(const std::string& line) {
    std::string text = line;
    std::vector<std::string> tokens = splitString(text, " ");
    const std::string& word = tokens[0];
    if (!leavesTablesAlone(word)) warmUp.wait();

    // While a "go" runs (its ponder wait included) the commands that would
    // change the position, the tables, the options or the limits the search
    // reads are refused; "stop", "ponderhit", "isready" and "quit" steer it.
    // "reset" starts with a new game and refuses as "ucinewgame" does.
    if (isSearching() && (isHeldBackWhileSearching(word) || board->parseMoveText(word) != 0)) {
        const std::string refused = word == "reset" ? std::string("ucinewgame") : word;
        sendLine("Command " + refused + " not supported when engine is searching ! Send stop first !");
        return true;
    }

    // A coordinate move typed on its own is played (or refused) and the rest
    // of the line ignored. No command word reads as a coordinate move.
    if (onTypedMove(word)) return true;

    if (word == "quit") {
        if (isSearching()) onQuitWhileSearching();
        return false;
    }
    if (word == "stop") {
        onStop();
    } else if (word == "uci") {
        onUci();
    } else if (word == "ucinewgame") {
        onUciNewGame();
    } else if (word == "reset") {
        onReset();
    } else if (word == "isready") {
        onIsReady();
    } else if (word == "setoption") {
        onSetOption(line);
    } else if (word == "showoption") {
        onShowOption();
    } else if (word == "setweight" || word == "setparam" || word == "runwdlfen" || word == "filterfen") {
        // Recognised and deliberately without effect.
    } else if (word == "position") {
        onPosition(line);
    } else if (word == "go") {
        // A "quit" taken during the search ends the program once the best
        // move is out.
        onGo(line);
        if (quitRequested) return false;
    } else if (word == "ponderhit") {
        onPonderHit();
    } else if (word == "benchmark") {
        onBenchmark(line);
        if (quitRequested) return false;
    } else if (word == "bench") {
        // The program ends once the report is out.
        onBench();
        return false;
    } else if (word == "perft") {
        onPerft(line);
    } else if (word == "perftTT" || word == "perfttt" || word == "ttperft") {
        onPerftTT(line);
    } else if (word == "divide") {
        onDivide(line);
    } else if (word == "evaltest") {
        onEvalTest(line);
    } else if (word == "analyze") {
        onAnalyze(line);
    } else if (word == "move") {
        onMove(MOVE_COMMAND_WORD);
    } else if (word == "build-eg-epds") {
        onBuildEgEpds();
    } else if (word == "print") {
        onPrint();
    } else if (word == "eval") {
        onEval(line);
    } else if (word == "verify") {
        onVerify();
    } else if (word == "passers") {
        onPassers(line);
    } else if (word == "flip") {
        onFlip();
    } else if (word == "flop") {
        onFlop();
    } else if (word == "runepd") {
        onRunEpd(line);
    } else if (word == "runcmdfile") {
        onRunCmdFile(line);
    } else if (word == "loadepd") {
        onLoadEpd(line);
    } else if (word == "nps") {
        sendLine("info benchmark bm_nps " + std::to_string(5 * npsProbe()));
    } else if (word == "vorn70") {
        onVorn70();
    } else if (word == "profile") {
        onProfile();
    } else {
        reportUnknownCommand(word);
    }
    // A "quit" that a tool's search took from the input ends the program
    // once the tool has returned.
    return !quitRequested;
}
