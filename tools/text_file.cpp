#include "tools/text_file.h"

namespace {

constexpr char CR = 13;
constexpr char LF = 10;

// A line ends at CR, LF, CR LF or LF CR: a pair of the two different bytes
// ends one line, as at the console. A last line without an end still counts;
// an end at the very end of the text starts no further line.
void splitLines(const unsigned char* text, size_t size, std::vector<std::string>& lines) {
    size_t start = 0;
    for (size_t p = 0; p < size; ++p) {
        const char c = char(text[p]);
        if (c != CR && c != LF) continue;
        lines.emplace_back(reinterpret_cast<const char*>(text) + start, p - start);
        if (p + 1 < size && char(text[p + 1]) == (c == CR ? LF : CR)) ++p;
        start = p + 1;
    }
    if (start < size) lines.emplace_back(reinterpret_cast<const char*>(text) + start, size - start);
}

}  // namespace

TextFileStatus readTextLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    FileBytes file;
    const TextFileStatus status = readWholeFile(path, file);
    if (status == TextFileStatus::OK) splitLines(file.data.get(), file.size, lines);
    return status;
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
