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

// One line typed into the engine, and the start of the output line to wait
// for before the next one is typed (empty: type the next one at once).
struct DialogStep {
    std::string input;
    std::string waitFor;
};

// Runs the engine as a person at the console would: each step's line is
// written only once the previous step's awaited line has appeared, so that
// no line reaches a search that the person would have typed after it. The
// input is closed after the last step.
EngineRun runEngineDialog(const std::vector<DialogStep>& steps, int timeoutMs = 20000,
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
