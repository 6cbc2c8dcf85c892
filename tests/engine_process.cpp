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

// Starts the engine binary in workDir (the current directory when empty)
// with pipes for its standard input and output; the parent keeps
// toChild[1] and fromChild[0]. -1 when the pipes cannot be made.
pid_t startEngine(const std::string& workDir, int toChild[2], int fromChild[2]) {
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return -1;
    signal(SIGPIPE, SIG_IGN);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        execl(QEL_BINARY, QEL_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    return pid;
}

}  // namespace

EngineRun runEngine(const std::string& input, bool closeInput, int timeoutMs, const std::string& workDir) {
    EngineRun run;
    int toChild[2], fromChild[2];
    const pid_t pid = startEngine(workDir, toChild, fromChild);
    if (pid < 0) return run;

    size_t written = 0;
    while (written < input.size()) {
        ssize_t n = write(toChild[1], input.data() + written, input.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    if (closeInput) close(toChild[1]);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd pfd{fromChild[0], POLLIN, 0};
        if (poll(&pfd, 1, int(left.count())) <= 0) continue;
        ssize_t n = read(fromChild[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        run.output.append(buffer, size_t(n));
    }
    close(fromChild[0]);
    if (!closeInput) close(toChild[1]);

    int status = 0;
    waitpid(pid, &status, 0);
    if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

namespace {

// True once the output holds a complete line that starts with the text.
bool hasLineStartingWith(const std::string& output, const std::string& start) {
    size_t begin = 0;
    for (size_t end; (end = output.find('\n', begin)) != std::string::npos; begin = end + 1)
        if (output.compare(begin, start.size(), start) == 0 && end - begin >= start.size()) return true;
    return false;
}

}  // namespace

EngineRun runEngineDialog(const std::vector<DialogStep>& steps, int timeoutMs, const std::string& workDir) {
    EngineRun run;
    int toChild[2], fromChild[2];
    const pid_t pid = startEngine(workDir, toChild, fromChild);
    if (pid < 0) return run;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    // Reads what the engine has printed; false at the end of its output or
    // when the time is up.
    auto readSome = [&]() {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            return false;
        }
        pollfd pfd{fromChild[0], POLLIN, 0};
        if (poll(&pfd, 1, int(left.count())) <= 0) return true;
        ssize_t n = read(fromChild[0], buffer, sizeof(buffer));
        if (n <= 0) return false;
        run.output.append(buffer, size_t(n));
        return true;
    };

    bool open = true;
    for (const DialogStep& step : steps) {
        const std::string line = step.input + "\n";
        if (write(toChild[1], line.data(), line.size()) != ssize_t(line.size())) break;
        // Only what this step prints counts as its awaited line.
        const size_t from = run.output.size();
        while (open && !step.waitFor.empty() && !hasLineStartingWith(run.output.substr(from), step.waitFor))
            open = readSome();
        if (!open) break;
    }
    close(toChild[1]);
    while (open && readSome()) {
    }
    if (run.timedOut) kill(pid, SIGKILL);
    close(fromChild[0]);

    int status = 0;
    waitpid(pid, &status, 0);
    if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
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
    const fs::path dir = fs::temp_directory_path() / ("qel_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
