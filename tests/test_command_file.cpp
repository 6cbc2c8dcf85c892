// Command files through the real binary: "runcmdfile" and the CommandFile
// option, nested files, files that would run themselves, line ends, and
// files that are missing or cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine_process.h"

namespace {

namespace fs = std::filesystem;

class CommandFile : public ::testing::Test {
protected:
    void SetUp() override { dir = makeWorkDir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream out(fs::path(dir) / name, std::ios::binary);
        out << text;
    }
    // The lines after the banner.
    std::vector<std::string> run(const std::string& commands) {
        std::vector<std::string> out = splitLines(runEngine(commands, true, 20000, dir).output);
        if (!out.empty()) out.erase(out.begin());
        return out;
    }
    std::string dir;
};

// A line of two characters and an empty line are skipped; "-q" as the third
// word leaves out the file's own two lines.
TEST_F(CommandFile, RunsLinesLongerThanTwoCharacters) {
    write("cmds.txt", "isready\nxx\n\nisready\n");
    EXPECT_EQ(run("runcmdfile cmds.txt\nruncmdfile cmds.txt -q\n"),
              (std::vector<std::string>{"Running commands from file cmds.txt ...", "readyok", "readyok",
                                        "Executed 2 commands", "readyok", "readyok"}));
    // "-q" counts only as the last of exactly three words.
    EXPECT_EQ(run("runcmdfile cmds.txt -q x\n").front(), "Running commands from file cmds.txt ...");
}

// The uci reply runs from a file like a typed command.
TEST_F(CommandFile, UciLineAndShortLines) {
    write("uci.txt", "uci\nab\n\n");
    const std::vector<std::string> out = run("runcmdfile uci.txt\n");
    EXPECT_EQ(out.front(), "Running commands from file uci.txt ...");
    EXPECT_TRUE(contains(out, "uciok"));
    EXPECT_EQ(out.back(), "Executed 1 commands");
}

// A CR before the line end is cut before the length test, so "ab" with CR
// LF is still too short, and every command reads as typed.
TEST_F(CommandFile, CrLineEnds) {
    write("dos.txt", "ab\r\nposition startpos moves e2e4\r\nprint\r\n");
    const std::vector<std::string> out = run("runcmdfile dos.txt\n");
    EXPECT_TRUE(contains(out, "Played moves : e2e4"));
    EXPECT_FALSE(contains(out, "Unknown command : ab"));
    EXPECT_EQ(out.back(), "Executed 2 commands");
}

// A file may run another one; the other file's lines run in between.
TEST_F(CommandFile, NestedFiles) {
    write("outer.txt", "showoption\nruncmdfile inner.txt -q\nisready\n");
    write("inner.txt", "setoption name MultiPV value 3\nshowoption\n");
    const std::vector<std::string> out = run("runcmdfile outer.txt -q\n");
    const std::string multiPv = "option name MultiPV type spin default 1 min 1 max 64 value ";
    std::vector<std::string> multiPvLines;
    for (const std::string& line : out)
        if (line.rfind(multiPv, 0) == 0) multiPvLines.push_back(line);
    EXPECT_EQ(multiPvLines, (std::vector<std::string>{multiPv + "1", multiPv + "3"}));
    EXPECT_EQ(out.back(), "readyok");
}

// A file that would run itself, directly, through another file or through
// the CommandFile option, is refused with a message, and the rest of each
// file still runs.
TEST_F(CommandFile, FilesThatWouldRunThemselvesAreRefused) {
    write("self.txt", "runcmdfile self.txt -q\nisready\n");
    EXPECT_EQ(run("runcmdfile self.txt -q\n"),
              (std::vector<std::string>{"Command file self.txt is already running; not running it again", "readyok"}));

    write("a.txt", "runcmdfile b.txt -q\nisready\n");
    write("b.txt", "runcmdfile ./a.txt -q\nuci\n");
    std::vector<std::string> out = run("runcmdfile a.txt -q\n");
    EXPECT_EQ(out.front(), "Command file ./a.txt is already running; not running it again");
    EXPECT_TRUE(contains(out, "uciok"));
    EXPECT_EQ(out.back(), "readyok");

    write("option.txt", "setoption name CommandFile value option.txt\nisready\n");
    out = run("setoption name CommandFile value option.txt\n");
    EXPECT_EQ(out, (std::vector<std::string>{"Command file option.txt is already running; not running it again",
                                             "readyok"}));
}

// "quit" in a file does not end the program; the rest of the file and the
// typed commands after it run.
TEST_F(CommandFile, QuitInAFileDoesNotEndTheProgram) {
    write("quit.txt", "quit\nisready\n");
    EXPECT_EQ(run("runcmdfile quit.txt -q\nisready\nquit\n"), (std::vector<std::string>{"readyok", "readyok"}));
}

// The option takes its whole value as the name: blanks and capitals too.
TEST_F(CommandFile, OptionValueWithBlanks) {
    write("My Commands.txt", "isready\n");
    EXPECT_EQ(run("setoption name CommandFile value My Commands.txt\n"), (std::vector<std::string>{"readyok"}));
    EXPECT_EQ(run("setoption name CommandFile value My  Commands.txt\n"),
              (std::vector<std::string>{"File: My  Commands.txt not found"}));
}

TEST_F(CommandFile, UsageMissingAndUnreadableFiles) {
    fs::create_directory(fs::path(dir) / "folder");
    EXPECT_EQ(run("runcmdfile\nruncmdfile missing.txt\nruncmdfile folder\nsetoption name CommandFile value folder\n"),
              (std::vector<std::string>{"usage: runCmdFile <filename> [-q]", "File missing.txt not found",
                                        "Error reading file folder", "Error reading file folder"}));
}

}  // namespace
