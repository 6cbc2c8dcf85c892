/*
 * Runs the engine as a child process and talks to it through two pipes. One route sends all input
 * at once and collects output until it ends; the other keeps a session open, so input can depend
 * on what has been printed. Both start the child the same way, bound their reading by a deadline,
 * and reap the process to learn its exit code. The session gathers output in one growing string,
 * and waits search it from a given offset.
 */
#include "tests/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Starts the engine binary in workDir (when one is given) with pipes on its
// standard input and output; the engine's ends come back in toEngine and
// fromEngine. Returns the process id, or -1 when no pipe could be had.
pid_t startEngine(const std::string& workDir, int& toEngine, int& fromEngine) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return -1;
    // With the signal ignored, writing to an engine that has already exited returns an error
    // instead of killing the test program.
    signal(SIGPIPE, SIG_IGN);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // The child must not keep the write end of its own input pipe, or it would never see end
        // of input.
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        // _exit skips the exit handlers and buffered output copied from the test program. Code 126
        // means the directory could not be entered, 127 that the binary could not be started.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        execl(QEL_BINARY, QEL_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    // While the parent held this write end, reading the engine's output could never reach its end.
    close(fromChild[1]);
    toEngine = toChild[1];
    fromEngine = fromChild[0];
    return pid;
}

}  // namespace

EngineRun runEngine(const std::string& input, bool closeInput, int timeoutMs, const std::string& workDir) {
    EngineRun run;
    int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1};
    const pid_t pid = startEngine(workDir, toChild[1], fromChild[0]);
    if (pid < 0) return run;

    size_t written = 0;
    // A write may take only part of the text, so the rest is offered again. If the engine has
    // gone, the remainder is dropped and its output is still collected.
    while (written < input.size()) {
        ssize_t n = write(toChild[1], input.data() + written, input.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    // Closing signals end of input. Otherwise the pipe stays open until the output ends, so the
    // engine must finish by itself or run into the deadline.
    if (closeInput) close(toChild[1]);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        // The remaining time is recomputed on each pass, so steady output cannot extend the limit:
        // 19,500 ms into a 20,000 ms limit, poll waits at most 500 ms.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd pfd{fromChild[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which decides whether
        // to give up.
        if (poll(&pfd, 1, int(left.count())) <= 0) continue;
        ssize_t n = read(fromChild[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        run.output.append(buffer, size_t(n));
    }
    close(fromChild[0]);
    if (!closeInput) close(toChild[1]);

    int status = 0;
    waitpid(pid, &status, 0);
    // A run that was killed or ended by a signal keeps the initial exit code of EngineRun.
    if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // One trailing carriage return is dropped and empty lines are kept: "a\r\n\nb" gives "a",
        // "" and "b".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& line : lines)
        if (line == wanted) return true;
    return false;
}

std::string makeWorkDir(const std::string& name) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time apart; leftovers under the same
    // name are removed first.
    const fs::path dir = fs::temp_directory_path() / ("qel_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Returns the bytes unchanged, or an empty string when the file cannot be opened.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

EngineSession::EngineSession(const std::string& workDir) { pid = startEngine(workDir, toEngine, fromEngine); }

EngineSession::~EngineSession() {
    if (toEngine >= 0) close(toEngine);
    // A pid of -1 must not reach kill, where it addresses every process that may be signalled. A
    // reaped pid is skipped because the system may have reused it.
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (fromEngine >= 0) close(fromEngine);
}

void EngineSession::send(const std::string& line) {
    const std::string text = line + "\n";
    ssize_t written = write(toEngine, text.data(), text.size());
    (void)written;
}

bool EngineSession::waitFor(const std::string& text, std::size_t from, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The search restarts at the given offset after each read, so text split over two reads is
    // found and text already received counts at once. False means either timeout or end of output.
    while (output.find(text, from) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd pfd{fromEngine, POLLIN, 0};
        if (poll(&pfd, 1, int(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fromEngine, buffer, sizeof(buffer));
        if (n <= 0) return false;
        output.append(buffer, std::size_t(n));
    }
    return true;
}

void EngineSession::closeInput() {
    if (toEngine >= 0) close(toEngine);
    // Marks the pipe as closed, so the destructor does not close the descriptor again.
    toEngine = -1;
}

int EngineSession::quit() {
    send("quit");
    return waitForExit();
}

// "\x01" never appears in the output, so the wait reads until the engine
// closes its output (or the time runs out).
int EngineSession::waitForExit(int timeoutMs) {
    while (waitFor("\x01", output.size(), timeoutMs)) {
    }
    int status = 0;
    // Once reaped, the process must not be signalled or waited for by the destructor.
    if (waitpid(pid, &status, 0) == pid) exited = true;
    return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

EngineRun runEngineUntil(const std::string& input, const std::string& until, const std::string& workDir) {
    EngineSession session(workDir);
    EngineRun run;
    for (const std::string& line : splitLines(input)) session.send(line);
    run.timedOut = !session.waitFor(until);
    run.exitCode = session.quit();
    // Copied after quitting, because waiting for the exit still appends output.
    run.output = session.output;
    return run;
}

// Each awaited text must begin a line: it is looked for right after a line
// end, from the output this step printed on.
EngineRun runEngineDialog(const std::vector<DialogStep>& steps, int timeoutMs, const std::string& workDir) {
    EngineSession session(workDir);
    EngineRun run;
    for (const DialogStep& step : steps) {
        const std::size_t from = session.output.size();
        session.send(step.input);
        if (step.waitFor.empty()) continue;
        // Starting one character early lets the newline that ended the previous output count.
        // After "ok\n" the offset is 3, the search starts at 2, and "\nready" matches if "ready"
        // comes next.
        if (!session.waitFor("\n" + step.waitFor, from > 0 ? from - 1 : 0, timeoutMs)) {
            run.timedOut = true;
            break;
        }
    }
    session.closeInput();
    run.exitCode = session.waitForExit(timeoutMs);
    // An exit without a normal exit code is reported as a timeout too.
    if (run.exitCode < 0) run.timedOut = true;
    run.output = session.output;
    return run;
}
