// Transcripts of the identification and option commands through the real
// binary, plus the Hash bound that keeps huge values away from the table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "tests/engine_dir_fixture.h"
#include "tests/engine_process.h"

namespace {

namespace fs = std::filesystem;


// Compared as one string, so the order of the lines, each blank and the final newline all count.
// It lists two entries that showOption() below leaves out: the Clear Hash button and CommandFile.
const std::string UCI_REPLY =
    "id name Qel 3.0 v658 x32\n"
    "id author the Qel developers\n"
    "option name Ponder type check default true\n"
    "option name Hash type spin default 128 min 1 max 8192\n"
    "option name Clear Hash type button\n"
    "option name OwnBook type check default true\n"
    "option name Book File type string default medium.qbk\n"
    "option name Fallback to Internal Book type check default true\n"
    "option name MultiPV type spin default 1 min 1 max 64\n"
    "option name Output Search Depth Info type check default true\n"
    "option name Output Current Move Info type check default false\n"
    "option name Output Total Time and Nodes type check default true\n"
    "option name CommandFile type string default <none>\n"
    "option name Console Mode type check default false\n"
    "info internal book positions 58282 moves 79384\n"
    "uciok\n";

// Expected only from lines that are too short; it is then followed directly by the full option
// listing, as ShortLinesPrintUsageAndTheOptions checks.
const std::string USAGE = "Usage: setoption name <name> value <value>\n";

// The current option values, in "showoption" order, with the defaults an
// engine started in a directory without "medium.qbk" has.
struct OptionValues {
    // Differs on purpose from the advertised "default true": a freshly started engine shows Ponder
    // as false until a setoption turns it on.
    std::string ponder = "false";
    std::string hash = "128";
    std::string ownBook = "true";
    // Empty when no book file is in use. The expected line then ends in "value " with its trailing
    // blank, which the comparison also checks.
    std::string bookFile = "";
    std::string internalBook = "true";
    std::string multiPv = "1";
    std::string searchDepthInfo = "true";
    std::string currentMoveInfo = "false";
    std::string totalTimeAndNodes = "true";
    std::string consoleMode = "false";
};

// Builds the whole expected listing. Only the text after the last "value" on each line comes from
// v; the type, default and range before it stay fixed whatever has been set, so Hash at 64 still
// reads "default 128 ... value 64".
std::string showOption(const OptionValues& v) {
    return "option name Ponder type check default true value " + v.ponder + "\n" +
           "option name Hash type spin default 128 min 1 max 8192 value " + v.hash + "\n" +
           "option name OwnBook type check default true value " + v.ownBook + "\n" +
           "option name Book File type string default medium.qbk value " + v.bookFile + "\n" +
           "option name Fallback to Internal Book type check default true value " + v.internalBook + "\n" +
           "option name MultiPV type spin default 1 min 1 max 64 value " + v.multiPv + "\n" +
           "option name Output Search Depth Info type check default true value " + v.searchDepthInfo + "\n" +
           "option name Output Current Move Info type check default false value " + v.currentMoveInfo + "\n" +
           "option name Output Total Time and Nodes type check default true value " + v.totalTimeAndNodes +
           "\n" + "option name Console Mode type check default false value " + v.consoleMode + "\n";
}

// A fresh, empty working directory per test, so that whether "medium.qbk"
// or any other file exists is decided by the test alone.
class UciTest : public EngineDirTest {};

// The next test expects the same text from a script without "quit", so "quit" may not add a line
// of its own.
TEST_F(UciTest, UciReplyListsIdentificationAndEveryOption) {
    EXPECT_EQ(replies("uci\nquit\n"), UCI_REPLY);
}

// Hash is 64 and MultiPV is 3 by the time "uci" is read, yet the reply must still say 128 and 1.
// The two setoption lines must also print nothing, or the output would no longer equal the bare
// reply.
TEST_F(UciTest, UciReplyAdvertisesDefaultsNotCurrentValues) {
    EXPECT_EQ(replies("setoption name Hash value 64\nsetoption name MultiPV value 3\nuci\n"), UCI_REPLY);
}

TEST_F(UciTest, IsReadyAnswersReadyOk) {
    EXPECT_EQ(replies("isready\nisready\n"), "readyok\nreadyok\n");
}

TEST_F(UciTest, ShowOptionAfterStartUpShowsPonderFalseAndNoBookFile) {
    EXPECT_EQ(replies("showoption\n"), showOption({}));
}

TEST_F(UciTest, StandardBookFileIsTheDefaultWhenPresent) {
    // An empty file is enough: the shown name depends on the file being there, not on what it
    // holds. It is written before replies() because the default is settled at start-up.
    writeFile("medium.qbk", "");
    OptionValues v;
    v.bookFile = "medium.qbk";
    EXPECT_EQ(replies("showoption\n"), showOption(v));
}

// One option change per case, checked through the value "showoption" shows.
TEST_F(UciTest, SetOptionChangesTheShownValue) {
    // Gives the Book File cases one name that exists. "My.Book" is accepted, while "my.book" and
    // "My.Book extra" name no file here and leave the value empty. The lower-case one relies on a
    // file system that tells case apart.
    writeFile("My.Book", "");
    struct Case {
        const char* line;
        // A pointer to member, so each row can name the one OptionValues field it expects to
        // change while a single loop handles them all.
        std::string OptionValues::*field;
        const char* shown;
    };
    // Numbers out of range go to the nearest limit (Hash -5 to 1, MultiPV 65 to 64), and text that
    // is no number leaves the default showing. Words after a number or a check value are dropped,
    // but in Book File they belong to the name. Ponder takes "TRUE" as true, whereas OwnBook reads
    // "True" and "1" as false.
    const Case cases[] = {
        {"setoption name Hash value 100", &OptionValues::hash, "100"},
        {"setoption name hash value 64", &OptionValues::hash, "64"},
        {"setoption NAME HASH VALUE 32", &OptionValues::hash, "32"},
        {"setoption name Hash value abc", &OptionValues::hash, "128"},
        {"setoption name Hash value 0", &OptionValues::hash, "1"},
        {"setoption name Hash value -5", &OptionValues::hash, "1"},
        {"setoption name Hash value 16 more words", &OptionValues::hash, "16"},
        {"setoption name Ponder value true", &OptionValues::ponder, "true"},
        {"setoption name Ponder value TRUE", &OptionValues::ponder, "true"},
        {"setoption name Ponder value true extra", &OptionValues::ponder, "true"},
        {"setoption name OwnBook value True", &OptionValues::ownBook, "false"},
        {"setoption name OwnBook value 1", &OptionValues::ownBook, "false"},
        {"setoption name Fallback to Internal Book value false", &OptionValues::internalBook, "false"},
        {"setoption name fallback TO internal book value no", &OptionValues::internalBook, "false"},
        {"setoption name MultiPV value 4", &OptionValues::multiPv, "4"},
        {"setoption name MultiPV value 64", &OptionValues::multiPv, "64"},
        {"setoption name MultiPV value 65", &OptionValues::multiPv, "64"},
        {"setoption name MultiPV value 1000", &OptionValues::multiPv, "64"},
        {"setoption name MultiPV value 0", &OptionValues::multiPv, "1"},
        {"setoption name MultiPV value -3", &OptionValues::multiPv, "1"},
        {"setoption name MultiPV value x", &OptionValues::multiPv, "1"},
        {"setoption name Output Search Depth Info value false", &OptionValues::searchDepthInfo, "false"},
        {"setoption name Output Current Move Info value true", &OptionValues::currentMoveInfo, "true"},
        {"setoption name Output Total Time and Nodes value false", &OptionValues::totalTimeAndNodes, "false"},
        {"setoption name Console Mode value true", &OptionValues::consoleMode, "true"},
        {"setoption name Book File value My.Book", &OptionValues::bookFile, "My.Book"},
        {"setoption name Book File value my.book", &OptionValues::bookFile, ""},
        {"setoption name Book File value My.Book extra", &OptionValues::bookFile, ""},
    };
    for (const Case& c : cases) {
        // Starts from the defaults in every round, so the nine other options are checked as
        // unchanged too. This needs each replies() call to begin with a new engine: the Ponder
        // rows expect Hash 128 although the row before them set 16.
        OptionValues v;
        v.*c.field = c.shown;
        EXPECT_EQ(replies(std::string(c.line) + "\nshowoption\n"), showOption(v)) << c.line;
    }
}

TEST_F(UciTest, SeveralChangesAccumulate) {
    writeFile("medium.qbk", "");
    OptionValues v;
    v.ponder = "true";
    v.hash = "256";
    // With "medium.qbk" present the engine would start with that name shown. Choosing "my
    // book.qbk", which does not exist, must clear it rather than keep the earlier book.
    v.bookFile = "";
    v.multiPv = "2";
    v.searchDepthInfo = "false";
    v.currentMoveInfo = "true";
    v.consoleMode = "true";
    // All changes go to one engine and are read back once at the end, so a later setoption that
    // reset an earlier one would show. Here "0" counts as false and "TRUE" as true.
    EXPECT_EQ(replies("setoption name Ponder value true\n"
                      "setoption name Hash value 256\n"
                      "setoption name Book File value my book.qbk\n"
                      "setoption name MultiPV value 2\n"
                      "setoption name Output Search Depth Info value 0\n"
                      "setoption name Output Current Move Info value TRUE\n"
                      "setoption name Console Mode value true\n"
                      "showoption\n"),
              showOption(v));
}

TEST_F(UciTest, OutputOptionsSetAndClearTheirBitsOnly) {
    OptionValues v;
    v.searchDepthInfo = "true";
    v.currentMoveInfo = "false";
    v.totalTimeAndNodes = "false";
    // Written as depth, current move, totals, the values start at true, false, true and go through
    // true-true-true, false-true-true, false-true-false and true-true-false to true-false-false. A
    // switch that touched a neighbour's bit would end in another state.
    EXPECT_EQ(replies("setoption name Output Current Move Info value true\n"
                      "setoption name Output Search Depth Info value false\n"
                      "setoption name Output Total Time and Nodes value false\n"
                      "setoption name Output Search Depth Info value true\n"
                      "setoption name Output Current Move Info value false\n"
                      "showoption\n"),
              showOption(v));
}

// Lines too short to carry a name and a value explain themselves; the
// valueless button line is the one short line that acts instead.
TEST_F(UciTest, ShortLinesPrintUsageAndTheOptions) {
    // None of these has more than four words. Threads and Move Overhead are not options of this
    // engine but get the usage text all the same, so the length of the line decides before the
    // name does.
    const char* lines[] = {"setoption", "setoption name", "setoption name Hash", "setoption name Hash value",
                           "setoption name Ponder value", "setoption name Threads value",
                           "setoption name Move Overhead"};
    for (const char* line : lines) {
        // No "showoption" is sent here; the listing after the usage line comes from the short
        // setoption itself.
        EXPECT_EQ(replies(std::string(line) + "\n"), USAGE + showOption({})) << line;
    }
}

TEST_F(UciTest, LinesThatChangeNothingPrintNothing) {
    // Apart from the two bare Clear Hash lines, these have at least five words, so they get no
    // usage text. A wrong keyword, a missing "value", a doubled blank before the name or bytes
    // outside ASCII make the line match no option, and Hash stays at 128.
    const char* lines[] = {
        "setoption name UCI_Chess960 value true",
        "setoption name Hash 64 and more",
        "setoption nom Hash value 64",
        "setoption name Hash extra value",
        "setoption name  Hash value 64",
        "setoption name H\xc3\xa4sh value 64",
        "setoption name \xff\xfe\x80 value 64",
        "setoption name Clear Hash",
        "setoption name clear hash",
        "setoption name Clear Hash value",
        "setoption name Clear Hash value now",
    };
    for (const char* line : lines) {
        // The added "showoption" proves both halves at once: any message would come before the
        // listing, and any change would appear inside it. For Clear Hash only the silence is
        // checked, since the listing has no entry for it.
        EXPECT_EQ(replies(std::string(line) + "\nshowoption\n"), showOption({})) << line;
    }
}

// The UCI commands the engine does not know are answered as unknown, and an
// option it does not have, a standard UCI_ one or any other, is ignored
// without a word; neither changes an option.
TEST_F(UciTest, CommandsAndOptionsItDoesNotHave) {
    struct Case {
        const char* line;
        const char* reply;
    };
    // The unknown-command reply repeats just the first word, so the arguments of "register" do not
    // come back. An empty reply stands for a setoption that is passed over silently.
    const Case cases[] = {
        {"debug on", "Unknown command : debug\n"},
        {"debug off", "Unknown command : debug\n"},
        {"debug", "Unknown command : debug\n"},
        {"register later", "Unknown command : register\n"},
        {"register name Some One code 1234", "Unknown command : register\n"},
        {"setoption name Threads value 4", ""},
        {"setoption name SyzygyPath value /tmp", ""},
        {"setoption name Move Overhead value 100", ""},
        {"setoption name UCI_AnalyseMode value true", ""},
        {"setoption name UCI_LimitStrength value true", ""},
        {"setoption name UCI_Elo value 1500", ""},
        {"setoption name UCI_ShowCurrLine value true", ""},
        {"setoption name UCI_ShowRefutations value true", ""},
        {"setoption name UCI_Opponent value GM 2800 human Some One", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replies(std::string(c.line) + "\nshowoption\n"), c.reply + showOption({})) << c.line;
    }
}

TEST_F(UciTest, CommandFileThatDoesNotExistIsReported) {
    // The missing file is the only thing reported; neither the usage text nor the option listing
    // follows.
    EXPECT_EQ(replies("setoption name CommandFile value nothing.txt\n"), "File: nothing.txt not found\n");
    // The whole value names the file, blanks and case as typed.
    EXPECT_EQ(replies("setoption name CommandFile value Two  Words.txt\n"), "File: Two  Words.txt not found\n");
}

// The file runs quietly: only what its commands print appears.
TEST_F(UciTest, CommandFileThatExistsIsRun) {
    writeFile("commands.txt", "isready\n");
    EXPECT_EQ(replies("setoption name CommandFile value commands.txt\n"), "readyok\n");
    // The carriage return of a Windows line end must not become part of the command, or "isready"
    // would not be recognised. This case also covers a file name with a blank and the option name
    // in lower case.
    writeFile("two words.txt", "isready\r\n");
    EXPECT_EQ(replies("setoption name commandfile value two words.txt\n"), "readyok\n");
}

// Calls the bound directly and needs neither a directory nor an engine process, so it is a plain
// TEST and can try the extremes of int.
TEST(UciHashBound, KeepsValuesInsideTheAdvertisedRange) {
    struct Case {
        int requested;
        int bounded;
    };
    // Both limits are tried together with their outer neighbours: 0 becomes 1 while 1 stays, and
    // 8193 becomes 8192 while 8192 stays.
    const Case cases[] = {{INT_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {100, 100}, {8192, 8192}, {8193, 8192}, {INT_MAX, 8192}};
    for (const Case& c : cases) EXPECT_EQ(boundHashMegabytes(c.requested), c.bounded) << c.requested;
}

}  // namespace
