// The "evaltest" command: checks that the static evaluation is symmetric.
// A position, its colour flip, and that flip mirrored between the wings must
// all score alike from the side to move's view. It runs over the valid lines
// of an EPD or FEN file, or over the built-in benchmark EPD lines, prints the
// counts and, for a file, writes the details to "evaltest.log".
#include <fstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/format.h"
#include "engine/engine.h"
#include "engine/output.h"
#include "tools/test_positions.h"
#include "tools/text_file.h"

namespace {

const char* const EVALTEST_LOG = "evaltest.log";

// Appends the numbered entries of one list to the log lines.
void appendNumbered(std::vector<std::string>& log, const std::vector<std::string>& entries) {
    for (size_t k = 0; k < entries.size(); ++k) log.push_back(formatThousandsRight(int64_t(k + 1), 4) + "  " + entries[k]);
}

}  // namespace

void Engine::onEvalTest(const std::string& line) {
    // Step 1. The lines to test: the built-in set, or a file's valid lines.
    std::string text = line;
    const std::vector<std::string> words = splitString(text, " ");
    std::vector<std::string> lines;
    std::string fileName;
    if (words.size() == 1) {
        sendLine("usage: evaltest <filename.epd>");
        sendLine("No filename specified. Using internal set of " + intToString(BENCHMARK_EPD_COUNT) + " positions");
        for (const char* epd : BENCHMARK_EPDS) lines.push_back(epd);
    } else if (words.size() == 2) {
        fileName = words[1];
        std::vector<std::string> records;
        const TextFileStatus status = readTextLines(fileName, records);
        if (status == TextFileStatus::OPEN_FAILED) {
            sendLine("File " + fileName + " not found");
            return;
        }
        if (status == TextFileStatus::READ_FAILED) {
            sendLine(readErrorMessage(fileName));
            return;
        }
        sendLine("Reading FEN positions from epd file " + fileName + " ...");
        for (const std::string& record : records)
            if (checkFen(record) == 0) lines.push_back(record);
    }

    // Step 2. The count.
    sendLine(formatThousands(int64_t(lines.size())) + " valid FEN records read");

    // Step 3. Each line against its flip and the flip's mirror.
    std::vector<std::string> correct, errors, refused;
    int wins = 0, losses = 0, draws = 0;
    for (const std::string& record : lines) {
        // A line the board refuses is skipped: evaluating it would test the
        // previous position again under this line's name.
        if (board->setFen(record) != 0) {
            sendLine("Position refused, skipped : " + record);
            continue;
        }
        const int e1 = evaluator->evaluate();
        const std::string s1 = scoreText(e1, *board);
        if (e1 > 0)
            ++wins;
        else if (e1 < 0)
            ++losses;
        else
            ++draws;

        board->flip();
        const int e2 = evaluator->evaluate();
        const std::string s2 = scoreText(e2, *board);

        if (!board->flop(false)) {
            refused.push_back(record + "   flop failed");
            if (e1 == e2)
                correct.push_back(record + "  score = " + s1);
            else
                errors.push_back(record + "     scores = " + s1 + " : " + s2 + " : NO VALUE");
            continue;
        }
        const int e3 = evaluator->evaluate();
        const std::string s3 = scoreText(e3, *board);
        if (e1 == e2 && e2 == e3)
            correct.push_back(record + "  score = " + s1);
        else
            errors.push_back(record + "     scores = " + s1 + " : " + s2 + " : " + s3);
    }

    // Steps 4 and 5. The counts.
    const std::string results = "Wins : " + formatThousands(wins) + "  Losses : " + formatThousands(losses) +
                                "  Draws : " + formatThousands(draws);
    sendLine(results);
    sendLine(formatThousands(int64_t(correct.size())) + " positions correct");
    sendLine(formatThousands(int64_t(errors.size())) + " positions failed");
    sendLine(formatThousands(int64_t(refused.size())) + " positions could not be flopped (casteling rights present)");

    // Step 6. The log, only for a named file; a log that cannot be created
    // or written is reported instead of the count of its entries.
    if (fileName.empty()) return;
    std::ofstream out(EVALTEST_LOG, std::ios::trunc);
    if (!out.is_open()) {
        sendLine(std::string("Output File ") + EVALTEST_LOG + " could not be opend");
        return;
    }
    sendLine(std::string("Writing results to ") + EVALTEST_LOG);
    const std::string rule(74, '*');
    std::vector<std::string> log = {rule, " Evaluation Test on epd file " + fileName, rule, "", results, ""};
    log.push_back(" Eval Errors : " + uintToString(unsigned(errors.size())));
    log.push_back("");
    appendNumbered(log, errors);
    log.push_back("");
    log.push_back(" Correct Evaluations : " + uintToString(unsigned(correct.size())));
    log.push_back("");
    appendNumbered(log, correct);
    log.push_back("");
    log.push_back(" Failed flop positions : " + uintToString(unsigned(refused.size())));
    log.push_back("");
    appendNumbered(log, refused);
    for (const std::string& item : log) out << item << '\n';
    out.close();
    if (out.fail()) {
        sendLine(std::string("Output File ") + EVALTEST_LOG + " could not be written");
        return;
    }
    sendLine(formatThousands(int64_t(correct.size() + errors.size() + refused.size())) + "  entries written to logfile");
}
