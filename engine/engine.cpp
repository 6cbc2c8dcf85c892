#include "engine/engine.h"

#include "core/format.h"
#include "core/names.h"

std::string engineName() {
    constexpr int MAJOR_VERSION = 3, MINOR_VERSION = 0, BUILD_NUMBER = 658;
    return ENGINE_NAME + " " + intToString(MAJOR_VERSION) + "." + intToString(MINOR_VERSION) + " v" +
           intToString(BUILD_NUMBER) + " x32";
}

// Start-up: the reader thread runs first (as the first member), so input
// typed during start-up waits in its mailbox until the command loop runs.
// The banner is the only line printed.
Engine::Engine() {
    board = new Board;
    stop = 1;
    quiet = 0;
    sendLine(engineName() + " [" + RELEASE_DATE + "]");
}

// Shut-down in reverse order; the input reader, a member, goes last.
Engine::~Engine() { delete board; }
