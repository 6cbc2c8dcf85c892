// Command files: "runcmdfile" and the "CommandFile" option run the lines of
// a text file as if they had been typed.
#include <filesystem>
#include <string>
#include <vector>

#include "core/format.h"
#include "engine/engine.h"
#include "tools/text_file.h"

namespace {

// Lines of two characters or fewer are skipped.
constexpr size_t SHORTEST_COMMAND = 3;

// One name per file, so that a file reached under another name (a relative
// path, a link) is still recognised as the same file.
std::string fileIdentity(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical.string();
}

}  // namespace

// The words: the file name, then "-q" as the third and last word for a run
// without messages of its own. A file name with blanks cannot be given
// here; the CommandFile option takes its whole value as the name.
int Engine::onRunCmdFile(const std::string& line) {
    std::string text = line;
    const std::vector<std::string> words = splitString(text, " ");
    if (words.size() < 2) {
        sendLine("usage: runCmdFile <filename> [-q]");
        return -1;
    }
    return runCommandFile(words[1], words.size() == 3 && words[2] == "-q");
}

// Every line is read before the first one runs, so a file that cannot be
// read runs nothing. The dispatcher's result is ignored, so "quit" and
// "bench" in a file do not end the program; a "quit" that a search of the
// file takes from the input does, and ends the file too. A file that is
// already running (directly, or through other files or the CommandFile
// option) is refused, since it would run itself without end.
int Engine::runCommandFile(const std::string& path, bool quietRun) {
    std::vector<std::string> lines;
    const TextFileStatus status = readTextLines(path, lines);
    if (status == TextFileStatus::OPEN_FAILED) {
        sendLine("File " + path + " not found");
        return -1;
    }
    if (status == TextFileStatus::READ_FAILED) {
        sendLine(readErrorMessage(path));
        return -1;
    }
    const std::string identity = fileIdentity(path);
    for (const std::string& running : runningCommandFiles) {
        if (running == identity) {
            sendLine("Command file " + path + " is already running; not running it again");
            return -1;
        }
    }

    if (!quietRun) sendLine("Running commands from file " + path + " ...");
    runningCommandFiles.push_back(identity);
    int dispatched = 0;
    for (const std::string& command : lines) {
        if (quitRequested) break;
        if (command.size() < SHORTEST_COMMAND) continue;
        dispatchCommand(command);
        ++dispatched;
    }
    runningCommandFiles.pop_back();
    if (!quietRun) sendLine("Executed " + intToString(dispatched) + " commands");
    return 0;
}
