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

    if (word == "quit") return false;
    if (word == "stop") {
        stop = 1;
        pondering = 0;
    } else if (word == "setweight" || word == "setparam" || word == "runwdlfen" || word == "filterfen") {
        // Recognised and deliberately without effect.
    } else {
        reportUnknownCommand(word);
    }
    return true;
}
