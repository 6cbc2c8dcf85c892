// Runs the real engine binary through pipes, for transcript tests.
#pragma once

#include <string>
#include <vector>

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

// The lines of an output or file text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

// True when one of the lines is exactly the wanted text.
bool contains(const std::vector<std::string>& lines, const std::string& wanted);

// A fresh, empty directory for one run, named after the test, so that files
// one run writes never meet another's.
std::string makeWorkDir(const std::string& name);

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);
