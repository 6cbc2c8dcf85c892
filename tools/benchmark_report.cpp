// The reports of a benchmark run (header, summary, sub-totals per module,
// comparison of two runs) and its two files: "<name>.txt", the report as the
// console shows it, and "<name>.bin", the raw results, one 28-byte record of
// seven 32-bit little-endian fields per row with no header.
#include <algorithm>
#include <climits>
#include <fstream>

#include "core/format.h"
#include "engine/engine.h"
#include "tools/benchmark.h"

namespace {

constexpr int BENCH_RESULT_FIELDS = 7;
constexpr int MODULE_COUNT = 10;
// Lines of a range run fall into modules of a hundred EPD indexes each.
constexpr int RANGE_MODULE_SIZE = 100;
// The time per position of a file read back is rounded down to this step.
constexpr u32 READ_TIME_STEP = 500;
// Run 1's texts of a comparison are padded to this width.
constexpr int COMPARE_COLUMN = 20;

const std::string RULE_42(42, '-');

void putU32(unsigned char* bytes, u32 value) {
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<unsigned char>(value >> (8 * k));
}

u32 getU32(const unsigned char* bytes) {
    u32 value = 0;
    for (int k = 0; k < 4; ++k) value |= u32(bytes[k]) << (8 * k);
    return value;
}

bool isSolved(const BenchRecord& record) {
    return record.result.move != 0 && sameMove(record.result.move, record.info.bestMove);
}

// The figures of one run that the summary and the comparison show. A run of
// no rows counts as one row, so that no average divides by zero.
struct RunTotals {
    int n = 1;
    int solved = 0;
    int points = 0;
    int good = 0;
    u64 solutionMs = 0;
    u64 totalMs = 0;
    u64 nodes = 0;
    u64 plies = 0;

    // Nodes per second over the whole run; 0 when no time was measured.
    u64 speed() const { return totalMs ? nodes * 1000 / totalMs : 0; }
};

RunTotals totalsOf(const BenchRecord* rows, int count) {
    RunTotals t;
    t.n = std::max(count, 1);
    for (int i = 0; i < count; ++i) {
        const BenchResult& r = rows[i].result;
        const bool solved = isSolved(rows[i]);
        const int points = scoreEpdMove(rows[i].info, r.move);
        t.solved += solved;
        t.points += points;
        t.good += points > 0;
        t.solutionMs += solved ? r.bestMoveMs : r.elapsedMs;
        t.totalMs += r.elapsedMs;
        t.nodes += r.nodes;
        t.plies += r.depth;
    }
    return t;
}

// A count out of a total with its whole-number percentage: "7/10  (70%)".
std::string shareText(int part, int whole) {
    return intToString(part) + "/" + intToString(whole) + "  (" + floatToText(float(part * 100 / whole)) + "%)";
}

// The seven figures that the summary lists and the comparison sets side by
// side, each with its label.
struct Figure {
    const char* label;
    std::string (*text)(const RunTotals&);
};

const Figure FIGURES[] = {
    {"Solved positions   : ", [](const RunTotals& t) { return shareText(t.solved, t.n); }},
    {"Awarded points     : ", [](const RunTotals& t) { return shareText(t.points, t.n * EPD_BEST_MOVE_POINTS); }},
    {"Good moves (1+ pts): ", [](const RunTotals& t) { return shareText(t.good, t.n); }},
    {"Avg. solution time : ",
     [](const RunTotals& t) { return floatToText(float(t.solutionMs / u64(t.n) / 1000)) + " sec"; }},
    {"Total Nodes        : ", [](const RunTotals& t) { return formatThousands(int64_t(t.nodes / 1000)) + " kN"; }},
    {"Avg. speed         : ", [](const RunTotals& t) { return formatThousands(int64_t(t.speed())) + " nps"; }},
    {"Avg. reached ply   : ", [](const RunTotals& t) { return floatToText(float(double(t.plies) / t.n)) + " ply"; }},
};

}  // namespace

void encodeBenchResult(const BenchResult& r, unsigned char* bytes) {
    const u32 fields[BENCH_RESULT_FIELDS] = {r.move,  r.elapsedMs,  r.bestMoveMs, r.nodes,
                                             r.depth, u32(r.score), r.points};
    for (int f = 0; f < BENCH_RESULT_FIELDS; ++f) putU32(bytes + 4 * f, fields[f]);
}

BenchResult decodeBenchResult(const unsigned char* bytes) {
    return BenchResult{getU32(bytes),      getU32(bytes + 4),           getU32(bytes + 8), getU32(bytes + 12),
                       getU32(bytes + 16), int32_t(getU32(bytes + 20)), getU32(bytes + 24)};
}

std::string utcDateText(const UtcTime& t) {
    return intToString(t.day) + "-" + intToString(t.month) + "-" + intToString(t.year) + "-" + intToString(t.hour) +
           "-" + intToString(t.minute);
}

std::string utcDateText() { return utcDateText(utcNow()); }

std::string epdId(const std::string& epd) {
    const std::string mark = "id \"";
    const size_t at = epd.find(mark);
    if (at == std::string::npos) return std::string();
    const size_t start = at + mark.size();
    return epd.substr(start, epd.find('"', start) - start);
}

std::string BenchmarkRunner::runText() const {
    return byDepth ? " positions with depth " + formatThousands(perPosition)
                   : " positions for " + formatThousands(perPosition) + " ms";
}

void BenchmarkRunner::headerLines(std::vector<std::string>& lines) const { headerLines(lines, utcDateText()); }

// A time run also estimates how long it takes; a depth run cannot.
void BenchmarkRunner::headerLines(std::vector<std::string>& lines, const std::string& dateText) const {
    lines.clear();
    lines.push_back("Benchmark run " + dateText + " with engine " + engineName());
    lines.push_back("Running benchmark on " + intToString(positionCount) + runText());
    if (!byDepth) {
        const u32 s = u32(perPosition) * u32(positionCount) / 1000;
        lines.push_back("Estimated running time " + twoDigitText(int(s / 3600)) + ":" +
                        twoDigitText(int(s % 3600 / 60)) + ":" + twoDigitText(int(s % 60)));
    }
    lines.push_back("");
}

void BenchmarkRunner::summaryLines(std::vector<std::string>& lines) const {
    const RunTotals t = totalsOf(rows, positionCount);
    lines = {"", "Summary:", RULE_42, ""};
    lines.push_back("Benchmark run on " + intToString(t.n) + runText());
    lines.push_back("Total Benchmark Time " + formatThousands(int64_t(t.totalMs / 1000)) + " sec");
    for (const Figure& figure : FIGURES) lines.push_back(figure.label + figure.text(t));
    lines.push_back("");
}

// A count run spreads its rows evenly over ten modules, so with fewer than
// ten rows some modules are empty and are not listed; a range run groups its
// lines by EPD index.
void BenchmarkRunner::moduleLines(std::vector<std::string>& lines) const {
    lines = {"Sub Totals per Module"};
    const bool countRun = fromIndex == -1 && toIndex == -1;
    for (int m = 0; m < MODULE_COUNT; ++m) {
        int inModule = 0, solved = 0;
        for (int i = 0; i < positionCount; ++i) {
            const bool member =
                countRun ? i >= positionCount * m / MODULE_COUNT && i < positionCount * (m + 1) / MODULE_COUNT
                         : (fromIndex + i) / RANGE_MODULE_SIZE == m;
            if (!member) continue;
            ++inModule;
            solved += isSolved(rows[i]);
        }
        if (inModule == 0) continue;
        lines.push_back("Modul " + intToString(m) + "   Solved : " + intToString(solved) + "/" + intToString(inModule) +
                        "   (" + floatToText(float(solved * 100.0 / inModule)) + "%)");
    }
    lines.push_back("");
}

void BenchmarkRunner::compareLines(const BenchRecord* otherRows, int otherCount,
                                   std::vector<std::string>& lines) const {
    if (otherCount != positionCount) {
        lines = {"", "Number of positions do not match!. Benchmarks are not comparable!"};
        return;
    }
    const RunTotals first = totalsOf(rows, positionCount), second = totalsOf(otherRows, otherCount);

    // Step 2. The positions that only one of the runs solved.
    std::vector<std::string> gained, lost;
    for (int i = 0; i < positionCount; ++i) {
        const bool solvedFirst = isSolved(rows[i]), solvedSecond = isSolved(otherRows[i]);
        if (solvedSecond && !solvedFirst) gained.push_back(epdId(rows[i].info.epd));
        if (solvedFirst && !solvedSecond) lost.push_back(epdId(rows[i].info.epd));
    }

    // Step 3.
    lines = {"", "Positional Differences:", RULE_42, "", "additional positions solved:"};
    lines.insert(lines.end(), gained.begin(), gained.end());
    lines.push_back("");
    lines.push_back("positions solved not any longer:");
    lines.insert(lines.end(), lost.begin(), lost.end());
    for (const char* text : {"", "Comparison Summary:", RULE_42.c_str(), ""}) lines.push_back(text);
    lines.push_back("Benchmark run on " + intToString(first.n) + runText());
    lines.push_back("");
    lines.push_back("\t\t     BM-1                BM-2");

    // Step 4 and 5.
    for (const Figure& figure : FIGURES)
        lines.push_back(figure.label + padRight(figure.text(first), COMPARE_COLUMN) + figure.text(second));
    lines.push_back("");
    lines.push_back("Speed Differenz    : " + formatThousands(int64_t(second.speed()) - int64_t(first.speed())) +
                    " nps");
}

// Files are written without a check of success: a report that cannot be
// created is simply not there.
void BenchmarkRunner::saveReport() const {
    std::ofstream out(name + ".txt");
    std::vector<std::string> lines;
    auto write = [&out](const std::vector<std::string>& block) {
        for (const std::string& line : block) out << line << '\n';
    };
    headerLines(lines);
    write(lines);
    summaryLines(lines);
    write(lines);
    moduleLines(lines);
    write(lines);
    out << benchmarkTableHeader() << '\n';
    for (int i = 0; i < positionCount; ++i) out << resultLine(i) << '\n';
}

// Field by field in little-endian order, so the file reads the same on any
// machine.
void BenchmarkRunner::saveBinary() const {
    std::ofstream out(name + ".bin", std::ios::binary);
    unsigned char bytes[BENCH_RESULT_BYTES];
    for (int i = 0; i < positionCount; ++i) {
        encodeBenchResult(rows[i].result, bytes);
        out.write(reinterpret_cast<const char*>(bytes), BENCH_RESULT_BYTES);
    }
}

// The file holds no EPD lines, so they are rebuilt as a count run of the
// same size takes them; a file written by a range run is matched against
// those lines too. A record cut short by the end of the file is not counted.
int BenchmarkRunner::readResultFile(const std::string& fileName, BenchRecord* target) const {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        sendLine("File " + fileName + " not found");
        return 0;
    }
    BenchResult results[BENCHMARK_MAX_ROWS];
    int count = 0;
    unsigned char bytes[BENCH_RESULT_BYTES];
    while (count < BENCHMARK_MAX_ROWS) {
        in.read(reinterpret_cast<char*>(bytes), BENCH_RESULT_BYTES);
        const std::streamsize got = in.gcount();
        if (got == BENCH_RESULT_BYTES) {
            results[count++] = decodeBenchResult(bytes);
            continue;
        }
        if (got > 0)
            sendLine("File " + fileName + " ends inside a record: " + intToString(count) + " whole records read");
        break;
    }
    if (count == 0) return 0;

    const int step = BENCHMARK_EPD_COUNT / count;
    for (int i = 0; i < count; ++i) {
        setUpBenchRecord(*board, target[i], i * step);
        target[i].result = results[i];
    }
    return count;
}

int BenchmarkRunner::loadResults(const std::string& fileName) {
    positionCount = readResultFile(fileName, rows);
    if (positionCount > 0) {
        const u32 ms = rows[0].result.elapsedMs / READ_TIME_STEP * READ_TIME_STEP;
        perPosition = int(std::min<u32>(ms, INT_MAX));
    }
    return positionCount;
}
