// Runs the real engine binary through pipes, for transcript tests.
#pragma once

#include <string>

struct EngineRun {
    std::string output;
    int exitCode = -1;     // -1 when the engine had to be killed
    bool timedOut = false;
};

// Starts the engine, writes `input` to its standard input, closes the input
// when closeInput is true (else keeps it open until the engine exits) and
// collects everything the engine prints until it exits.
EngineRun runEngine(const std::string& input, bool closeInput = true, int timeoutMs = 20000,
                    const std::string& workDir = "");
