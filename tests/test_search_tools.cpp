// The console tools that search, through the real binary: "analyze",
// "nps", "vorn70", "profile" and "passers", the engine left idle after
// each, and the tools refused while a search runs.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine_process.h"

namespace {

const std::string REFUSAL = " not supported when engine is searching ! Send stop first !";
const std::string START_FEN = "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The index of the first line that is exactly the text, or the line count.
size_t indexOf(const std::vector<std::string>& lines, const std::string& wanted) {
    size_t i = 0;
    while (i < lines.size() && lines[i] != wanted) ++i;
    return i;
}

// Each result line: the move, the score in pawns (or a mate text) and the
// first line of the numbered variation.
const std::regex RESULT_LINE(R"(([a-h][1-8][a-h][1-8][qrbn]?) +(-?\d+\.\d\d|mate -?\d+ *)  1\. .*)");

// The analysis reads the input while it searches, as any search does, so
// the next command is typed only once its searches are over: the empty line
// after the header (or after the progress lines) comes when the last search
// has ended, and the result lines follow without a look at the input.

// One result per legal move, best first; no progress lines at depth 10 or
// less. The board is unchanged and the engine idle afterwards, so a new
// game is accepted.
TEST(Analyze, EveryMoveBestFirst) {
    const std::vector<std::string> out = splitLines(runEngineDialog({{"analyze depth 2", "Analysing 20 moves up to depth 2\n\n"},
                                                                     {"ucinewgame", ""},
                                                                     {"print", "Piece count"},
                                                                     {"quit", ""}})
                                                        .output);
    ASSERT_GE(out.size(), 23u);
    EXPECT_EQ(out[1], "Analysing 20 moves up to depth 2");
    EXPECT_EQ(out[2], "");
    double previous = 1e9;
    for (size_t i = 3; i < 23; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(out[i], m, RESULT_LINE)) << out[i];
        const double score = std::stod(m[2]);
        EXPECT_LE(score, previous) << out[i];
        previous = score;
    }
    for (const std::string& line : out) EXPECT_EQ(line.find(REFUSAL), std::string::npos) << line;
    EXPECT_TRUE(contains(out, START_FEN));
}

TEST(Analyze, OneMoveMatesAndNoMoves) {
    const std::vector<std::string> out =
        splitLines(runEngineDialog({{"analyze depth 4 move e2e4", "Analysing move e2e4 up to depth 4\n\n"},
                                    {"position fen 6k1/5ppp/8/8/8/8/8/3R2K1 w - -", ""},
                                    {"analyze depth 2 move d1d8", "Analysing move d1d8 up to depth 2\n\n"},
                                    {"position fen 7k/7P/6PK/8/8/8/8/8 b - -", ""},
                                    {"analyze", "Analysing 0 moves"},
                                    {"position startpos", ""},
                                    {"analyze move e2e5", "Illegal move"},
                                    {"analyze move e2e4 depth", "Analysing move e2e4 up to depth 6\n\n"},
                                    {"quit", ""}})
                       .output);
    size_t i = indexOf(out, "Analysing move e2e4 up to depth 4");
    ASSERT_LT(i + 2, out.size());
    EXPECT_EQ(out[i + 1], "");
    EXPECT_TRUE(std::regex_match(out[i + 2], std::regex(R"(e2e4  +-?\d\.\d\d  1\. e4 .*)"))) << out[i + 2];

    // A mate is shown by its text, padded to eight characters.
    i = indexOf(out, "Analysing move d1d8 up to depth 2");
    ASSERT_LT(i + 2, out.size());
    EXPECT_EQ(out[i + 2], "d1d8  mate 1    1. Rd8 ");

    // A stalemate has nothing to analyse.
    i = indexOf(out, "Analysing 0 moves up to depth 6");
    ASSERT_LT(i + 1, out.size());
    EXPECT_EQ(out[i + 1], "");

    // A move that is not legal is reported, not searched; a keyword without
    // a value is ignored.
    i = indexOf(out, "Illegal move : e2e5");
    ASSERT_LT(i + 2, out.size());
    EXPECT_EQ(out[i + 1], "Analysing move e2e4 up to depth 6");
}

// Deeper than ten plies a line is printed as each move's search ends.
TEST(Analyze, ProgressLinesAboveDepthTen) {
    const std::vector<std::string> out =
        splitLines(runEngineDialog({{"position fen 8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -", ""},
                                    {"analyze depth 11", "03/03 - "},
                                    {"quit", ""}})
                       .output);
    ASSERT_GE(out.size(), 9u);
    EXPECT_EQ(out[1], "Analysing 3 moves up to depth 11");
    const std::regex progress(R"(0[1-3]/03 - a1(a2|b1|b2): cp -?\d+)");
    for (size_t i = 2; i < 5; ++i) EXPECT_TRUE(std::regex_match(out[i], progress)) << out[i];
    EXPECT_EQ(out[5], "");
    EXPECT_TRUE(std::regex_match(out[6], RESULT_LINE)) << out[6];
}

// The speed line is five times the node count of a 200 ms search; the
// board is left at the start position and the engine idle.
TEST(Nps, ReportsSpeedAndLeavesStartPosition) {
    const std::vector<std::string> out =
        splitLines(runEngineDialog({{"position fen 8/8/8/8/8/2k5/8/K7 w - -", ""},
                                    {"nps", "info benchmark bm_nps "},
                                    {"ucinewgame", ""},
                                    {"print", "Piece count"},
                                    {"quit", ""}})
                       .output);
    std::smatch m;
    ASSERT_GE(out.size(), 2u);
    ASSERT_TRUE(std::regex_match(out[1], m, std::regex(R"(info benchmark bm_nps (\d+))"))) << out[1];
    const long long speed = std::stoll(m[1]);
    EXPECT_GT(speed, 0);
    EXPECT_EQ(speed % 5, 0);
    for (const std::string& line : out) EXPECT_EQ(line.find(REFUSAL), std::string::npos) << line;
    EXPECT_TRUE(contains(out, START_FEN));
}

TEST(Vorn70, SearchesThePawnEnding) {
    const std::vector<std::string> out =
        splitLines(runEngineDialog({{"vorn70", "info time"}, {"print", "Piece count"}, {"quit", ""}}, 60000).output);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[1], "go 26 ply at VORN70 = 8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -");
    bool deepest = false, reply = false;
    for (const std::string& line : out) {
        deepest = deepest || line.rfind("info depth 26 ", 0) == 0;
        reply = reply || line.rfind("bestmove ", 0) == 0;
    }
    EXPECT_TRUE(deepest);
    EXPECT_TRUE(reply);
    EXPECT_TRUE(contains(out, "FEN: 8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1"));
}

// The script runs a short benchmark, the evaluation test, four searches and
// the bench report, and the program goes on. Every search is stopped at
// its first poll.
TEST(Profile, RunsItsScriptAndTheProgramGoesOn) {
    std::vector<DialogStep> steps = {{"profile", ""}};
    for (int i = 0; i < 60; ++i) steps.push_back({"stop", ""});
    steps.back().waitFor = " Total ";
    steps.push_back({"isready", "readyok"});
    steps.push_back({"quit", ""});
    EngineRun run = runEngineDialog(steps, 120000);
    EXPECT_FALSE(run.timedOut);
    const std::vector<std::string> out = splitLines(run.output);
    int replies = 0;
    for (const std::string& line : out) replies += line.rfind("bestmove ", 0) == 0;
    // The benchmark's ten searches are silent; then four searches and thirty.
    EXPECT_EQ(replies, 34);
    EXPECT_TRUE(contains(out, "No filename specified. Using internal set of 10 positions"));
    EXPECT_TRUE(contains(out, "Benchmark results for Qel 3.0 v658 x32"));
    EXPECT_EQ(out.back(), "readyok");
    EXPECT_EQ(run.exitCode, 0);
}

// The first pair from seed 6, each search ended by a "stop"; the searches
// print nothing, and the output mask is back afterwards.
TEST(Passers, FirstPairWithAllLines) {
    EngineRun run = runEngineDialog({{"passers 1 -a", ""},
                                     {"stop", ""},
                                     {"stop", "Found "},
                                     {"go depth 1", "info time"},
                                     {"quit", ""}},
                                    60000);
    const std::vector<std::string> out = splitLines(run.output);
    ASSERT_GE(out.size(), 12u);
    EXPECT_EQ(out[1], "Looking for unstoppable passers in 2 positions");
    EXPECT_EQ(out[2], " Use: passers <POS_COUNT> [-a | -m] to change");
    EXPECT_EQ(out[3], "  -a ... display all info");
    EXPECT_EQ(out[4], "  -m ... display missed passers");
    const std::regex white(R"(FEN: 2K5/4pP2/p1p5/8/p5PP/1k6/1P6/8 w - - 0 1 USP: White  S: (cp -?\d+|mate -?\d+))");
    const std::regex black(R"(FEN: 2K5/4pP2/p1p5/8/p5PP/1k6/1P6/8 b - - 0 1 USP: White  S: (cp -?\d+|mate -?\d+))");
    size_t i = 5;
    EXPECT_TRUE(std::regex_match(out[i++], white)) << out[5];
    if (out[i].rfind("E   0: ", 0) == 0) ++i;
    EXPECT_TRUE(std::regex_match(out[i++], black)) << out[i - 1];
    if (out[i].rfind("E   0: ", 0) == 0) ++i;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out[i], m, std::regex(R"(   0: (\d) +(\d) +0 +0 +)"))) << out[i];
    EXPECT_EQ(std::stoi(m[1]) + std::stoi(m[2]), 2);
    EXPECT_EQ(out[i + 1], "Found     Error     Missed    Not exist.");
    EXPECT_EQ(out[i + 2].substr(0, 20), out[i].substr(6, 20));
    // Nothing of the searches themselves; the depth-1 search after the run
    // prints its line again.
    for (size_t k = 1; k < i; ++k) EXPECT_NE(out[k].rfind("info", 0), 0u) << out[k];
    EXPECT_EQ(out[i + 3].rfind("info depth 1 ", 0), 0u) << out[i + 3];
}

// Without "stop" every search runs for its five seconds under its own time
// control and then ends: two positions take about ten seconds.
TEST(Passers, SearchesEndByTheirTimeControl) {
    const auto start = std::chrono::steady_clock::now();
    EngineRun run = runEngineDialog({{"passers", "Found "}, {"quit", ""}}, 60000);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(run.timedOut);
    EXPECT_LT(seconds, 2 * 5 + 20);
    EXPECT_EQ(run.exitCode, 0);
}

// Every tool that searches reads the input while it searches, whatever ran
// in the process before it: "isready" is answered at once, and "quit" ends
// the run and the program without the rest of its report. Each case waits
// for the line the tool prints before its searches, then types.
TEST(SearchingTools, AnswerIsreadyAndEndOnQuitWhileTheySearch) {
    struct Case {
        std::vector<DialogStep> before;  // run to their end first
        std::string command;
        std::string started;       // printed before the searches
        std::string onlyAtTheEnd;  // printed only when the run completes, if anything
    };
    const DialogStep NPS = {"nps", "info benchmark bm_nps "};
    const Case cases[] = {
        {{}, "analyze depth 40", "Analysing 20 moves up to depth 40", "e2e4 "},
        {{NPS}, "analyze depth 40", "Analysing 20 moves up to depth 40", "e2e4 "},
        {{{"go depth 3", "bestmove "}}, "analyze depth 40", "Analysing 20 moves up to depth 40", "e2e4 "},
        // "quit" ends a "go" as "stop" does: its best move is still sent.
        {{NPS}, "go depth 100", "info depth 1 ", ""},
        {{}, "passers 4", "Looking for unstoppable passers in 4 positions", "Found "},
        {{NPS}, "runepd suite.epd -d9", "6 valid FEN records read", "Time: "},
        {{}, "bench", "Running Qel benchmark...", "Total "},
        {{NPS}, "benchmark -cnt 2 -nosave", " Pos EPD bm", "Total "},
        {{}, "profile", " Pos EPD bm", "Total "},
    };
    const std::string suite =
        "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - bm Qxf7#;\n"
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - bm e6;\n"
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - bm Bxf1;\n"
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - bm Rc1;\n"
        "2rq1rk1/pb2bppp/1pn1pn2/8/2PP4/P1NB1N2/1P3PPP/R1BQR1K1 w - - bm Bg5;\n"
        "r4rk1/1ppq1ppp/p1npbn2/4p3/2B1P3/2NP1N1P/PPPQ1PP1/R3K2R w KQ - bm Bxe6;\n";
    for (const Case& c : cases) {
        const std::string dir = makeWorkDir("tools-take-input");
        std::ofstream(dir + "/suite.epd") << suite;
        EngineSession engine(dir);
        for (const DialogStep& step : c.before) {
            const size_t start = engine.output.size();
            engine.send(step.input);
            ASSERT_TRUE(engine.waitFor(step.waitFor, start)) << step.input;
            ASSERT_TRUE(engine.waitFor("\n", engine.output.find(step.waitFor, start))) << step.input;
        }
        const size_t from = engine.output.size();
        engine.send(c.command);
        ASSERT_TRUE(engine.waitFor(c.started, from)) << c.command;
        engine.send("isready");
        EXPECT_TRUE(engine.waitFor("readyok", from, 20000)) << c.command;
        EXPECT_EQ(engine.quit(), 0) << c.command;
        if (!c.onlyAtTheEnd.empty())
            EXPECT_EQ(engine.output.find("\n" + c.onlyAtTheEnd, from), std::string::npos) << c.command;
    }
}

// "stop" ends the analysis at once in a fresh process and after "nps"; a
// move whose search it cut short is not listed. Closing the input ends the
// program as "quit" does.
TEST(Analyze, StopsOnStopAndEndsWithTheInput) {
    for (const std::vector<std::string>& before :
         std::vector<std::vector<std::string>>{{}, {"nps", "info benchmark bm_nps"}}) {
        std::vector<DialogStep> steps;
        if (!before.empty()) steps.push_back({before[0], before[1]});
        steps.push_back({"analyze depth 40", "Analysing 20 moves up to depth 40"});
        steps.push_back({"stop", ""});
        steps.push_back({"isready", "readyok"});
        steps.push_back({"quit", ""});
        const EngineRun run = runEngineDialog(steps, 20000);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0);
        const std::vector<std::string> out = splitLines(run.output);
        const size_t header = indexOf(out, "Analysing 20 moves up to depth 40");
        ASSERT_EQ(header + 3, out.size()) << run.output;
        EXPECT_EQ(out[header + 1], "");
        EXPECT_EQ(out[header + 2], "readyok");
    }
    const EngineRun closed = runEngine("analyze depth 40\n", true, 20000);
    EXPECT_FALSE(closed.timedOut);
    EXPECT_EQ(closed.exitCode, 0);
}

// Depths beyond the search's range are kept to it, 1 to 127, as "go"
// keeps them: no overflow, no stack exhaustion, and a search that a "stop"
// still ends.
TEST(Analyze, DepthsAreKeptToTheSearchRange) {
    const struct {
        const char* word;
        const char* header;
    } cases[] = {{"30000", "Analysing 20 moves up to depth 127"},
                 {"100000", "Analysing 20 moves up to depth 127"},
                 {"-2147483648", "Analysing 20 moves up to depth 1"},
                 {"-2147483647", "Analysing 20 moves up to depth 1"},
                 {"0", "Analysing 20 moves up to depth 1"}};
    for (const auto& c : cases) {
        const std::string command = std::string("analyze depth ") + c.word;
        const EngineRun run =
            runEngineDialog({{command, c.header}, {"stop", ""}, {"isready", "readyok"}, {"quit", ""}}, 20000);
        EXPECT_FALSE(run.timedOut) << command;
        EXPECT_EQ(run.exitCode, 0) << command;
    }
}

// While a search runs, the tools that search, set up positions or read
// files are refused; the display and the fixed-message commands act.
TEST(SearchingEngine, RefusesTheToolsThatWouldDisturbIt) {
    const char* const refused[] = {"analyze", "passers", "flip",    "flop",   "runepd x.epd", "runcmdfile x",
                                   "loadepd x.epd", "nps", "vorn70", "profile"};
    std::string input = "go infinite\n";
    for (const char* command : refused) input += std::string(command) + "\n";
    input += "print\nmove\neval\nverify\nbuild-eg-epds\nstop\nquit\n";
    const std::vector<std::string> out = splitLines(runEngine(input, true, 60000).output);
    for (const char* command : refused) {
        const std::string word = std::string(command).substr(0, std::string(command).find(' '));
        EXPECT_TRUE(contains(out, "Command " + word + REFUSAL)) << word;
    }
    const size_t reply = [&]() {
        size_t i = 0;
        while (i < out.size() && out[i].rfind("bestmove ", 0) != 0) ++i;
        return i;
    }();
    ASSERT_LT(reply, out.size());
    // The display shows the position the search is at, whatever it is.
    size_t display = 0;
    while (display < out.size() && out[display].rfind("Piece count : ", 0) != 0) ++display;
    EXPECT_LT(display, reply);
    for (const char* line : {"Move (4696593) : b5c6",
                             "Detailed evaluation information not available!", "Gaviota TableBase Support not compiled",
                             "Gaviota TableBase Support required but not compiled"})
        EXPECT_LT(indexOf(out, line), reply) << line;
}

}  // namespace
