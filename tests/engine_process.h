// Runs the real engine binary through pipes, for transcript tests.
#pragma once

#include <sys/types.h>

#include <cstddef>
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

// The engine as a dialogue partner: lines go in one at a time and the test
// waits for an expected piece of output before it sends the next, so a
// command can be placed during a search, during a ponder wait or after it.
class EngineSession {
public:
    // The engine runs in workDir when one is given.
    explicit EngineSession(const std::string& workDir = "");
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // Writes the line and its line end.
    void send(const std::string& line);

    // Reads until the output (from `from` on) holds the text; false when the
    // engine ends or the time runs out first.
    bool waitFor(const std::string& text, std::size_t from = 0, int timeoutMs = 60000);

    // Closes the engine's input, which it reads as "quit".
    void closeInput();

    // Sends "quit" and collects the rest; the exit code, or -1.
    int quit();

    // Collects the output until the engine exits on its own; the exit code,
    // or -1 when it does not end within the time.
    int waitForExit(int timeoutMs = 20000);

    std::string output;

private:
    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
    bool exited = false;
};

// Writes the input while the engine's input stays open, waits until the output
// holds `until`, then sends "quit" and collects the rest. For commands whose
// searches must not meet the "quit" that closing the input would send.
EngineRun runEngineUntil(const std::string& input, const std::string& until, const std::string& workDir = "");
