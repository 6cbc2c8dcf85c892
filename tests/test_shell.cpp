// Transcripts of the engine shell through the real binary.
#include <gtest/gtest.h>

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

}  // namespace
