#include "tools/text_file.h"

#include <fstream>

// A directory, say, opens like a file and fails on the first read; that
// leaves the stream bad rather than at its end.
TextFileStatus readTextLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return TextFileStatus::OPEN_FAILED;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (in.bad()) {
        lines.clear();
        return TextFileStatus::READ_FAILED;
    }
    return TextFileStatus::OK;
}

TextFileStatus readTextLinesWithRetries(const std::string& path, std::vector<std::string>& lines, int attempts,
                                        const std::function<void(int triesLeft)>& onOpenFailure) {
    TextFileStatus status = TextFileStatus::OPEN_FAILED;
    for (int triesLeft = attempts - 1; triesLeft >= 0; --triesLeft) {
        status = readTextLines(path, lines);
        if (status != TextFileStatus::OPEN_FAILED) return status;
        onOpenFailure(triesLeft);
    }
    return status;
}

std::string readErrorMessage(const std::string& path) { return "Error reading file " + path; }
