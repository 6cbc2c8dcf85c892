#include "tools/benchmark.h"

#include <algorithm>

#include "core/format.h"
#include "core/notation.h"
#include "engine/engine.h"
#include "engine/output.h"

namespace {

// Result files are named after the engine's version 3.0 and build 658.
const std::string BENCHMARK_NAME_PREFIX = "bm_v30-658";

const char* const BENCHMARK_USAGE[] = {
    "usage: benchmark [options] | -show <number> | -info | -read <fn> | -compare <fn1 fn2>",
    "  options:",
    "  -cnt  <number>      number of benchmark positions (default all)",
    "  -idx  <from to>     use benchmark positions from - to",
    "  -time <number>      time per position in ms (default 10.000 ms",
    "  -depth <number>\t   use depth instead of time",
    "  -nosave             don't save the results to a file",
    "  -show <number>      tell the stored EPD for that position",
    "  -showall <count>    tell the stored EPDs that are processed",
    "  -info               tell the number of stored positions",
    "  -read <filename>    read/display a previous benchmark summary",
    "  -compare <fn1 fn2>  compare two filed benchmarks",
    "  -quiet              output only the total points",
};

void sendLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) sendLine(line);
}

void sendUsage() {
    for (const char* line : BENCHMARK_USAGE) sendLine(line);
}

// A time run of no time would never end, so it takes the default time; a
// depth run searches at least one ply. Either way the search gets exactly the
// limit the reports state.
int adjustedPerPosition(int perPosition, bool byDepth) {
    if (byDepth) return std::max(perPosition, 1);
    return perPosition <= 0 ? BENCHMARK_DEFAULT_MS : perPosition;
}

// What the options of a "benchmark" line ask for when they ask for a run.
struct BenchmarkOptions {
    int count = BENCHMARK_MAX_ROWS;
    int time = BENCHMARK_DEFAULT_MS;
    int depth = 1;
    int from = -1;
    int to = -1;
    bool byDepth = false;
    bool save = true;
    bool terse = false;
};

bool isStoredLine(int index) { return index >= 0 && index < BENCHMARK_EPD_COUNT; }

// "-show": one stored line by its index; an index outside the ten lines
// (also the count of a full run, 10) gets the usage text.
void showStoredLine(int index) {
    if (!isStoredLine(index)) {
        sendUsage();
        return;
    }
    sendLine("Pos " + intToString(index) + ": " + BENCHMARK_EPDS[index]);
}

// "-showall": the lines a count run of n would take, numbered from 0.
// Building the runner leaves the board at the last line it set up.
void showSpacedLines(Board* board, int n) {
    if (n <= 0) {
        sendLine("Usage: benchmark -showall <count>");
        return;
    }
    BenchmarkRunner runner(board, n, 0);
    std::vector<std::string> lines;
    listSpacedEpds(n, lines);
    for (size_t j = 0; j < lines.size(); ++j) sendLine("Pos " + std::to_string(j) + ": " + lines[j]);
}

// "-read": the summary of a result file, as a run of its size would show it.
void showResultFile(Board* board, const std::string& fileName) {
    BenchmarkRunner runner(board, 1, 1);
    runner.loadResults(fileName);
    std::vector<std::string> lines;
    runner.summaryLines(lines);
    sendLines(lines);
    runner.moduleLines(lines);
    sendLines(lines);
}

// "-compare": two result files position by position and in totals.
void compareResultFiles(Board* board, const std::string& first, const std::string& second) {
    BenchmarkRunner runner(board, 1, 1);
    runner.loadResults(first);
    BenchRecord other[BENCHMARK_MAX_ROWS];
    const int otherCount = runner.readResultFile(second, other);
    std::vector<std::string> lines;
    runner.compareLines(other, otherCount, lines);
    sendLines(lines);
}

enum class OptionScan { RUN, DONE, USAGE };

// Reads the options in order. "-info", "-show", "-showall", "-read" and
// "-compare" do their work here and end the command; an unknown word asks for
// the usage text but the scan goes on, so a later word of the first kind
// still acts.
OptionScan scanBenchmarkOptions(Board* board, const std::vector<std::string>& words, BenchmarkOptions& o) {
    bool usage = false;
    const size_t n = words.size();
    for (size_t i = 1; i < n; ++i) {
        const std::string& word = words[i];
        const bool hasNext = i + 1 < n;
        if (word == "-cnt") {
            // A negative count would select no line, or read outside the set.
            if (hasNext) {
                o.count = stringToInt(words[++i], 0);
                if (o.count < 0) usage = true;
            }
        } else if (word == "-idx") {
            o.count = -1;
            if (i + 2 < n) {
                o.from = stringToInt(words[i + 1], 0);
                o.to = stringToInt(words[i + 2], 0);
                i += 2;
            }
        } else if (word == "-time") {
            if (hasNext) o.time = stringToInt(words[++i], BENCHMARK_DEFAULT_MS);
            o.byDepth = false;
        } else if (word == "-depth") {
            if (hasNext) o.depth = stringToInt(words[++i], 1);
            o.byDepth = true;
        } else if (word == "-nosave") {
            o.save = false;
        } else if (word == "-quiet") {
            o.terse = true;
        } else if (word == "-info") {
            sendLine(intToString(BENCHMARK_EPD_COUNT) + " positions on file");
            return OptionScan::DONE;
        } else if (word == "-show" || word == "-showall") {
            const int value = hasNext ? stringToInt(words[i + 1], 0) : o.count;
            if (word == "-show")
                showStoredLine(value);
            else
                showSpacedLines(board, value);
            return OptionScan::DONE;
        } else if (word == "-read") {
            if (!hasNext) return OptionScan::USAGE;
            showResultFile(board, words[i + 1]);
            return OptionScan::DONE;
        } else if (word == "-compare") {
            if (i + 2 >= n) return OptionScan::USAGE;
            compareResultFiles(board, words[i + 1], words[i + 2]);
            return OptionScan::DONE;
        } else {
            usage = true;
        }
    }
    // A range run needs both bounds, and neither may lie before the first line.
    if (o.count == -1 && (o.from < 0 || o.to < 0)) usage = true;
    return usage ? OptionScan::USAGE : OptionScan::RUN;
}

}  // namespace

// ---- the runner ----

BenchmarkRunner::BenchmarkRunner(Board* b, int value, bool depthRun)
    : perPosition(adjustedPerPosition(value, depthRun)), byDepth(depthRun), board(b) {}

BenchmarkRunner::BenchmarkRunner(Board* b, int count, int value, bool depthRun) : BenchmarkRunner(b, value, depthRun) {
    positionCount = count == 0 || count > BENCHMARK_MAX_ROWS ? BENCHMARK_MAX_ROWS : std::max(count, 0);
    if (positionCount > 0) {
        const int step = BENCHMARK_EPD_COUNT / positionCount;
        for (int i = 0; i < positionCount; ++i) setUpBenchRecord(*board, rows[i], i * step);
    }
    name = BENCHMARK_NAME_PREFIX + "_p" + intToString(positionCount) + "_t" + intToString(perPosition);
}

BenchmarkRunner BenchmarkRunner::forRange(Board* b, int from, int to, int value, bool depthRun) {
    BenchmarkRunner runner(b, value, depthRun);
    to = std::clamp(to, 0, BENCHMARK_EPD_COUNT - 1);
    from = std::clamp(from, 0, to);
    runner.fromIndex = from;
    runner.toIndex = to;
    runner.positionCount = to - from + 1;
    for (int i = 0; i < runner.positionCount; ++i) setUpBenchRecord(*b, runner.rows[i], from + i);
    runner.name = BENCHMARK_NAME_PREFIX + "_pidx" + intToString(from) + "-" + intToString(to) + "_t" +
                  intToString(runner.perPosition);
    return runner;
}

void setUpBenchRecord(Board& board, BenchRecord& record, int epdIndex) {
    record = BenchRecord{};
    record.info.epd = BENCHMARK_EPDS[epdIndex];
    record.info.bestMove = parseBenchEpd(board, record.info.epd, record.info.alternatives);
    record.key = board.state().key;
}

void BenchmarkRunner::storeResult(int index, u32 move, u32 elapsedMs, u32 bestMoveMs, u32 nodes, u32 depth, int score) {
    if (index < 0 || index >= positionCount) return;
    BenchRecord& record = rows[index];
    record.result = BenchResult{move, elapsedMs, bestMoveMs, nodes, depth, score, 0};
    record.result.points = u32(scoreEpdMove(record.info, move));
}

std::string BenchmarkRunner::goCommand() const {
    return (byDepth ? "go depth " : "go movetime ") + intToString(perPosition);
}

std::string BenchmarkRunner::epdText(int index) const {
    return index >= 0 && index < positionCount ? rows[index].info.epd : std::string();
}

int BenchmarkRunner::totalPoints() const {
    int points = 0;
    for (int i = 0; i < positionCount; ++i) points += scoreEpdMove(rows[i].info, rows[i].result.move);
    return points;
}

std::string benchmarkTableHeader() { return " Pos EPD bm   qel  Y/N      ms  ply      nodes   pts  score"; }

// A solved row shows the time to its best move, any other its whole time.
std::string BenchmarkRunner::resultLine(int index) const {
    if (index < 0 || index >= positionCount) return std::string();
    const BenchRecord& record = rows[index];
    const BenchResult& r = record.result;
    const bool solved = r.move != 0 && sameMove(r.move, record.info.bestMove);
    return formatThousandsRight(index, 4) + "  " + padRight(moveToString(record.info.bestMove & MOVE_MASK), 6) + " " +
           padRight(moveToString(r.move & MOVE_MASK), 5) + " " + (solved ? "Yes " : "No  ") +
           formatThousandsRight(solved ? r.bestMoveMs : r.elapsedMs, 7) + "  " + formatThousandsRight(r.depth, 3) +
           " " + formatThousandsRight(r.nodes / 1000, 7) + " kN  " + formatThousandsRight(r.points, 4) + "  " +
           scoreText(r.score, *board);
}

// A run takes at most the ten stored lines, so a larger count lists those
// ten once each, as such a run would take them.
void listSpacedEpds(int n, std::vector<std::string>& list) {
    if (n <= 0) return;
    n = std::min(n, BENCHMARK_MAX_ROWS);
    const int step = BENCHMARK_EPD_COUNT / n;
    for (int j = 0; j < n; ++j) list.push_back(BENCHMARK_EPDS[j * step]);
}

// ---- the command ----

// The positions are searched one after the other with the search's output
// silenced; the transposition table carries over from one to the next. A
// "stop" ends one position's search and the run goes on; a "quit" ends the
// run at once, with nothing shown or saved.
void Engine::onBenchmark(const std::string& line) {
    std::string text = line;
    const std::vector<std::string> words = splitString(text, " ");
    BenchmarkOptions options;
    const OptionScan scan = scanBenchmarkOptions(board, words, options);
    if (scan == OptionScan::USAGE) sendUsage();
    if (scan != OptionScan::RUN) return;

    // Step 1.
    const int value = options.byDepth ? options.depth : options.time;
    BenchmarkRunner runner = options.count != -1
                                 ? BenchmarkRunner(board, options.count, value, options.byDepth)
                                 : BenchmarkRunner::forRange(board, options.from, options.to, value, options.byDepth);

    // Step 2.
    onReset();
    quiet = 1;

    // Step 3.
    std::vector<std::string> lines;
    if (!options.terse) {
        runner.headerLines(lines);
        sendLines(lines);
        sendLine(benchmarkTableHeader());
    }

    // Step 4.
    const std::string limit = runner.goCommand();
    for (int i = 0; i < runner.positionCount; ++i) {
        parseEpdBestMove(*board, runner.epdText(i));
        onGo(limit);
        if (quitRequested) {
            quiet = 0;
            return;
        }
        runner.storeResult(i, stats.bestMove, stats.endTick - stats.startTick, stats.bestMoveTick, stats.nodes,
                           u32(std::max(stats.depth, 0)), stats.bestScore);
        if (!options.terse) sendLine(runner.resultLine(i));
    }

    // Step 5.
    if (!options.terse) {
        runner.summaryLines(lines);
        sendLines(lines);
        runner.moduleLines(lines);
        sendLines(lines);
    } else {
        sendLine(intToString(runner.totalPoints()));
    }

    // Step 6.
    if (options.save) {
        runner.saveReport();
        runner.saveBinary();
    }

    // Step 7.
    quiet = 0;
}
