#include "engine/engine.h"

// With no line waiting, the wait ends the moment the reader hands one over
// (or after sleepMs), and the next call takes it; sleepMs 0 only looks.
bool Engine::pollInput(int sleepMs) {
    if (!input.hasPendingLine()) {
        if (sleepMs > 0) input.waitForLine(sleepMs);
        return true;
    }
    std::string line = input.takeLine();
    if (line.empty()) return true;
    return dispatchCommand(line);
}

// The tables are mapped in while the engine waits for its first commands,
// after the banner is out, so that no search pays for it.
void Engine::commandLoop() {
    warmUpTables(true);
    while (pollInput(10)) {
    }
}
