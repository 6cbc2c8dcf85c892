// The text files the tools read (EPD files, command files), through the real
// binary: what is not a regular file is refused by every command that reads
// one, without waiting and without reading, and lines end at LF, CR LF,
// LF CR or CR alike.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine_dir_fixture.h"
#include "tests/engine_process.h"

namespace {

namespace fs = std::filesystem;

class TextFiles : public EngineDirTest {
protected:
    // The lines after the banner; the input is closed after the commands.
    std::vector<std::string> run(const std::string& commands) { return splitLines(replies(commands)); }
};

// A named pipe without a writer, a device that never ends, and a file
// larger than the machine's memory (sparse, so it costs no disk) are each
// refused with the read error by every command and by the option, and the
// engine answers again at once.
TEST_F(TextFiles, WhatIsNotARegularFileThatFitsIsRefused) {
    ASSERT_EQ(mkfifo((fs::path(dir) / "pipe").c_str(), 0600), 0);
    const uint64_t memory = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
    writeFile("huge", "");
    ASSERT_EQ(truncate((fs::path(dir) / "huge").c_str(), off_t(memory + (uint64_t(1) << 30))), 0);
    const std::vector<std::string> commands = {"loadepd ", "runepd ", "evaltest ", "runcmdfile ",
                                               "setoption name CommandFile value "};
    for (const std::string name : {"pipe", "/dev/zero", "huge"}) {
        for (const std::string& command : commands) {
            EXPECT_EQ(run(command + name + "\nisready\n"),
                      (std::vector<std::string>{"Error reading file " + name, "readyok"}))
                << command << name;
        }
    }
    EXPECT_FALSE(fs::exists(fs::path(dir) / "evaltest.log"));
}

// Three positions with CR line ends are three, and so are they with LF CR;
// a command file with CR line ends runs each line as a command.
TEST_F(TextFiles, LinesEndAtCrAndLfAlike) {
    const std::string a = "6k1/5ppp/8/8/8/8/8/3R2K1 w - - bm Rd8#;";
    const std::string b = "k7/8/1K6/8/8/8/8/7R w - - bm Rh8#;";
    const std::string c = "7k/8/8/8/8/8/8/K6R w - - bm Kb2;";
    writeFile("cr.epd", a + "\r" + b + "\r" + c + "\r");
    writeFile("lfcr.epd", a + "\n\r" + b + "\n\r" + c);
    writeFile("mixed.epd", a + "\r\n" + b + "\r" + c + "\n");
    EXPECT_EQ(run("loadepd cr.epd\nloadepd lfcr.epd\nloadepd mixed.epd\n"),
              (std::vector<std::string>{"3 positions loaded", "3 positions loaded", "3 positions loaded"}));
    EXPECT_EQ(run("runepd cr.epd -q\n"), (std::vector<std::string>{"2"}));

    writeFile("cmds.txt", "isready\rshowoption\r");
    const std::vector<std::string> out = run("runcmdfile cmds.txt -q\n");
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out[0], "readyok");
    EXPECT_EQ(out[1].rfind("option name Ponder ", 0), 0u) << out[1];
    for (const std::string& line : out) EXPECT_EQ(line.find('\r'), std::string::npos) << line;
}

}  // namespace
