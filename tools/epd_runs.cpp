// The console commands that work on EPD files: "loadepd" keeps the valid
// lines of a file in the engine's stored list, "runepd" searches every
// position of a file (or of the stored list) to a fixed depth and counts how
// often the search finds the position's best move, optionally writing the
// solved and failed lines to "solved.epd" and "failed.epd".
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/board.h"
#include "core/clock.h"
#include "core/format.h"
#include "engine/engine.h"
#include "tools/epd.h"
#include "tools/text_file.h"

namespace {

// "loadepd" tries to open a file this often, one second apart.
constexpr int LOAD_ATTEMPTS = 6;
constexpr int LOAD_RETRY_PAUSE_MS = 1000;

// A progress line after every this many positions of "runepd".
constexpr int RUN_PROGRESS_EVERY = 1000;

const char* const FAILED_FILE = "failed.epd";
const char* const SOLVED_FILE = "solved.epd";

// The lines of a file that pass the FEN screen, in file order.
std::vector<std::string> validFenLines(const std::vector<std::string>& lines) {
    std::vector<std::string> valid;
    for (const std::string& line : lines)
        if (checkFen(line) == 0) valid.push_back(line);
    return valid;
}

// The depth of "runepd": 1, unless one of the texts -d2 to -d9 stands
// anywhere on the line; the highest digit found wins.
int runDepth(const std::string& line) {
    for (int d = 9; d >= 2; --d)
        if (line.find("-d" + intToString(d)) != std::string::npos) return d;
    return 1;
}

}  // namespace

// The stored list changes only when a whole file has been read; a file that
// is missing, cannot be opened or cannot be read leaves it as it was.
int Engine::onLoadEpd(const std::string& line) {
    // Step 1.
    std::string text = line;
    const std::vector<std::string> words = splitString(text, " ");
    if (words.size() < 2) {
        sendLine("usage: loadEPD <filename.epd>");
        return -1;
    }

    // Step 2.
    const std::string& name = words[1];
    if (!fileExists(name)) {
        sendLine("File " + name + " not found");
        return -1;
    }

    // Step 3. Another program may hold the file for a moment.
    std::vector<std::string> lines;
    const TextFileStatus status = readTextLinesWithRetries(name, lines, LOAD_ATTEMPTS, [&](int triesLeft) {
        sendLine("Error opening file " + name + " " + intToString(triesLeft) + " left ...");
        std::this_thread::sleep_for(std::chrono::milliseconds(LOAD_RETRY_PAUSE_MS));
    });
    if (status == TextFileStatus::OPEN_FAILED) {
        sendLine("No tries left. Giving up!");
        return -1;
    }
    if (status == TextFileStatus::READ_FAILED) {
        sendLine(readErrorMessage(name));
        return -1;
    }

    // Steps 4 and 5.
    storedEpds = validFenLines(lines);
    sendLine(uintToString(unsigned(storedEpds.size())) + " positions loaded");
    return int(storedEpds.size());
}

// No position is reset between lines: the table and the history carry over,
// and a line without a readable best move leaves the board at the previous
// line's position, which is searched again.
int Engine::onRunEpd(const std::string& line) {
    // Step 1.
    const int64_t start = tickCount();
    std::string text = line;
    const std::vector<std::string> words = splitString(text, " ");
    if (words.size() < 2) {
        sendLine("usage: runEPD <filename.epd | stored> [-q|-f|-s] [-dx]");
        sendLine("  -q: quiet  -f: output failed  -s: output solved");
        sendLine("     dx: search depth x");
        return -1;
    }

    // Step 2. Only the third word is a switch; the depth may stand anywhere.
    const std::string option = words.size() > 2 ? words[2] : std::string();
    const bool terse = option == "-q" || option == "-q0" || option == "-q1";
    const bool writeFailed = option == "-f";
    const bool writeSolved = option == "-s";
    const int depth = runDepth(line);

    // Step 3. The positions.
    const std::string& source = words[1];
    std::vector<std::string> epds;
    if (source == "stored") {
        epds = storedEpds;
    } else {
        std::vector<std::string> lines;
        const TextFileStatus status = readTextLines(source, lines);
        if (status == TextFileStatus::OPEN_FAILED) {
            sendLine("File " + source + " not found");
            return -1;
        }
        if (status == TextFileStatus::READ_FAILED) {
            sendLine(readErrorMessage(source));
            return -1;
        }
        if (!terse) sendLine("Reading FEN positions from epd file " + source + " ...");
        epds = validFenLines(lines);
    }

    // Step 4. The output file, replaced.
    std::ofstream out;
    if (writeFailed || writeSolved) {
        const char* name = writeFailed ? FAILED_FILE : SOLVED_FILE;
        out.open(name, std::ios::binary | std::ios::trunc);
        if (!out.is_open()) {
            sendLine(std::string("Output File ") + name + " could not be opend");
            return -1;
        }
    }

    // Step 5.
    const int count = int(epds.size());
    if (!terse) sendLine(formatThousands(count) + " valid FEN records read");

    // Step 6. The searches print nothing; their result is in the statistics.
    // A line without a best move is never solved, also when its position has
    // no legal move either.
    quiet = 1;
    const std::string go = "go depth " + intToString(depth);
    int solved = 0;
    for (int i = 0; i < count; ++i) {
        const Move expected = parseEpdBestMove(*board, epds[i]);
        onGo(go);
        if (quitRequested) {
            quiet = 0;
            return -1;
        }
        const bool hit = expected != 0 && sameMove(stats.bestMove, expected);
        solved += hit;
        if ((hit && writeSolved) || (!hit && writeFailed)) out << epds[i] << '\n';
        if (!terse && (i + 1) % RUN_PROGRESS_EVERY == 0)
            sendLine("After " + formatThousandsRight(i + 1, 5) + " positions   Score: " + intToString(solved) + " / " +
                     intToString(count));
    }

    // Step 7.
    quiet = 0;
    sendLine(intToString(solved));
    if (!terse) {
        const double seconds = double(tickCount() - start) / 1000.0;
        sendLine("Time: " + floatToFixedText(float(seconds), 3, 6) + " sec");
    }
    out.close();
    if (out.fail() && (writeFailed || writeSolved))
        sendLine(std::string("Output File ") + (writeFailed ? FAILED_FILE : SOLVED_FILE) + " could not be written");
    return solved;
}
