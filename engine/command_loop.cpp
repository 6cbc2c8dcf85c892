#include <chrono>
#include <thread>

#include "engine/engine.h"

bool Engine::pollInput(int sleepMs) {
    if (!input.hasPendingLine()) {
        if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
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
