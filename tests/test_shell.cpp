// Transcripts of the engine shell through the real binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine_process.h"

namespace {

const std::string BANNER = "Qel 3.0 v658 x32 [2016.1.3]\n";

TEST(Shell, BannerIsTheOnlyStartUpLine) {
    EngineRun run = runEngine("quit\n");
    EXPECT_EQ(run.output, BANNER);
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Shell, QuitEndsTheProgramWithInputStillOpen) {
    EngineRun run = runEngine("foo\nquit\n", /*closeInput=*/false, 5000);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, BANNER + "Unknown command : foo\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Shell, EndOfInputEndsTheProgram) {
    EngineRun run = runEngine("foo\n", /*closeInput=*/true, 5000);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, BANNER + "Unknown command : foo\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Shell, LastLineWithoutLineEndStillRuns) {
    EngineRun run = runEngine("foo\nbar", /*closeInput=*/true, 5000);
    EXPECT_EQ(run.output, BANNER + "Unknown command : foo\nUnknown command : bar\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Shell, DispatcherWordsAndLineEnds) {
    struct Case {
        const char* input;
        const char* replies;
    };
    const Case cases[] = {
        {"Quit\n", "Unknown command : Quit\n"},
        {" quit\n", "Unknown command : \n"},
        {"   \n", "Unknown command : \n"},
        {"foo bar baz\n", "Unknown command : foo\n"},
        {"foo\r\nbar\n\rbaz\r\r", "Unknown command : foo\nUnknown command : bar\nUnknown command : baz\n"},
        {"foo  \t\n", "Unknown command : foo\n"},
        {"stop\nponderless\n", "Unknown command : ponderless\n"},
        {"setweight a b\nsetparam 1 2\nrunwdlfen\nfilterfen x\n", ""},
        {"quit now please\nfoo\n", ""},
    };
    for (const Case& c : cases) {
        EngineRun run = runEngine(c.input);
        EXPECT_EQ(run.output, BANNER + c.replies) << "input: " << c.input;
        EXPECT_EQ(run.exitCode, 0) << "input: " << c.input;
    }
}

// A burst of lines in one write is handed over one line at a time and each
// is run in its turn; none is lost, doubled or reordered.
TEST(Shell, BurstOfLinesIsRunInOrder) {
    std::string input, replies;
    for (int i = 0; i < 300; ++i) {
        input += i % 3 == 2 ? "word" + std::to_string(i) + "\n" : "isready\n";
        replies += i % 3 == 2 ? "Unknown command : word" + std::to_string(i) + "\n" : "readyok\n";
    }
    EngineRun run = runEngine(input + "quit\n", /*closeInput=*/false);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, BANNER + replies);
    EXPECT_EQ(run.exitCode, 0);
}

// The large tables are mapped in after the banner while the first commands
// come in: commands that touch them wait for it, "isready" included, so the
// first search starts with the tables ready. A resized table is mapped in
// again, and "quit" during the mapping ends the program at once.
TEST(Shell, StartUpTablesAndTheFirstCommands) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> replies;  // in this order
    };
    const Case cases[] = {
        {"quit at once", "quit\n", {}},
        {"uci and quit", "uci\nquit\n", {"uciok\n"}},
        {"first search right after readyok", "isready\ngo movetime 50\n", {"readyok\n", "bestmove "}},
        {"search before any isready", "go depth 3\n", {"bestmove "}},
        {"resized at once", "setoption name Hash value 1\nisready\ngo depth 3\n", {"readyok\n", "bestmove "}},
        {"resized twice", "setoption name Hash value 16\nsetoption name Hash value 2\ngo depth 3\n", {"bestmove "}},
        {"new game at once", "ucinewgame\nposition startpos moves e2e4\ngo depth 3\n", {"bestmove "}},
        {"perftTT at once", "perftTT 3\n", {"  3          8.902"}},
        {"cleared at once", "setoption name Clear Hash value x\nisready\n", {"readyok\n"}},
    };
    for (const Case& c : cases) {
        EngineSession s;
        ASSERT_TRUE(s.waitFor(BANNER)) << c.name;
        for (size_t start = 0, end; (end = c.input.find('\n', start)) != std::string::npos; start = end + 1)
            s.send(c.input.substr(start, end - start));
        size_t at = 0;
        for (const std::string& reply : c.replies) {
            ASSERT_TRUE(s.waitFor(reply, at)) << c.name << ": " << s.output;
            at = s.output.find(reply, at) + reply.size();
            if (reply == "bestmove ") {
                ASSERT_TRUE(s.waitFor("info time ", at)) << c.name;
            }
        }
        if (c.input.find("quit") == std::string::npos) s.send("quit");
        EXPECT_EQ(s.waitForExit(), 0) << c.name;
    }
}

}  // namespace
