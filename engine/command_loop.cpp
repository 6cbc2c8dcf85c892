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

void Engine::commandLoop() {
    while (pollInput(10)) {
    }
}
