#include "core/format.h"
#include "engine/engine.h"

void reportUnknownCommand(const std::string& word) { sendLine("Unknown command : " + word); }

void reportIllegalMove(const std::string& word) { sendLine("Illegal move : " + word); }

// Splits the line at single blanks and runs the first word's handler.
// Words are matched exactly and in table order; handlers that need their
// arguments split the whole line again themselves.
bool Engine::dispatchCommand(const std::string& line) {
    std::string text = line;
    std::vector<std::string> tokens = splitString(text, " ");
    const std::string& word = tokens[0];

    // A coordinate move typed on its own is played (or refused) and the rest
    // of the line ignored. No command word reads as a coordinate move.
    if (onTypedMove(word)) return true;

    if (word == "quit") return false;
    if (word == "stop") {
        stop = 1;
        pondering = 0;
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
    } else if (word == "perft") {
        onPerft(line);
    } else if (word == "perftTT" || word == "perfttt" || word == "ttperft") {
        onPerftTT(line);
    } else if (word == "divide") {
        onDivide(line);
    } else if (word == "evaltest") {
        onEvalTest(line);
    } else {
        reportUnknownCommand(word);
    }
    return true;
}
