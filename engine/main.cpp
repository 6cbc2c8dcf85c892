/*
 * Builds the engine, runs its command loop until that returns, then destroys it, which joins the
 * reader thread.
 */
#include "engine/engine.h"

int main() {
    auto* engine = new Engine;
    engine->commandLoop();
    delete engine;
    return 0;
}
