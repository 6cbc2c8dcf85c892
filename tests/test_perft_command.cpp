// Transcripts of the move-tree counters "perft", "perftTT" and "divide"
// through the real binary. Times and speeds vary from run to run, so only
// the stable parts of those lines are compared exactly; the layout of every
// line is checked in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine_process.h"

namespace {

const std::string BANNER = "Qel 3.0 v658 x32 [2016.1.3]";
const std::string HEADER = "perft        Nodes    Time";
const std::string KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// A time in seconds as the engine prints it: the default float notation.
const std::string SECONDS = R"(-?[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?)";

// The engine's reply lines, without the banner.
std::vector<std::string> replyLines(const std::string& input) {
    EngineRun run = runEngine(input + "quit\n");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) {
        EXPECT_EQ(lines[0], BANNER);
        lines.erase(lines.begin());
    }
    return lines;
}

// The counts of one perft table: the header line at `at`, then one line per
// depth: two blanks, the depth, the count right-aligned in 15 characters
// with '.' between groups of three digits, four blanks, the time, " sec".
// Advances `at` past the table.
std::vector<std::string> tableCounts(const std::vector<std::string>& lines, size_t& at, int depth) {
    std::vector<std::string> counts;
    EXPECT_LT(at, lines.size());
    if (at >= lines.size()) return counts;
    EXPECT_EQ(lines[at++], HEADER);
    const std::regex row("  ([0-9]+)( *)([0-9.]+)    " + SECONDS + " sec");
    for (int d = 1; d <= depth; ++d, ++at) {
        std::smatch m;
        if (at >= lines.size() || !std::regex_match(lines[at], m, row)) {
            ADD_FAILURE() << "depth " << d << " line: " << (at < lines.size() ? lines[at] : "<missing>");
            return counts;
        }
        EXPECT_EQ(m[1].str(), std::to_string(d));
        EXPECT_EQ(m[2].length() + m[3].length(), 15u) << lines[at];
        counts.push_back(m[3].str());
    }
    return counts;
}

// The closing lines of "perft <depth>": an empty line, then the total time
// and the speed in Mnps with two decimals.
void expectPerftTotal(const std::vector<std::string>& lines, size_t& at, int depth) {
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at++], "");
    const std::regex total(" Perft 1 - " + std::to_string(depth) + " executed in " + SECONDS +
                           R"( sec  \( *[0-9]+\.[0-9][0-9] Mnps\))");
    EXPECT_TRUE(std::regex_match(lines[at], total)) << lines[at];
    ++at;
}

// The listing of "divide": move text and count per root move, then the total.
struct DivideListing {
    std::map<std::string, std::string> counts;
    std::string total;  // the total line without its time
};

DivideListing divideListing(const std::vector<std::string>& lines, size_t& at) {
    DivideListing listing;
    const std::regex row("(O-O|O-O-O|[NBRQK]?[a-h][1-8][ x][a-h][1-8][nbrq]?)  : ([0-9.]+)");
    const std::regex total("(Total Nodes of [0-9]+ moves : [0-9.]+), Time : " + SECONDS + " sec");
    std::smatch m;
    for (; at < lines.size(); ++at) {
        if (std::regex_match(lines[at], m, total)) {
            listing.total = m[1].str();
            ++at;
            return listing;
        }
        if (!std::regex_match(lines[at], m, row)) {
            ADD_FAILURE() << "divide line: " << lines[at];
            return listing;
        }
        EXPECT_TRUE(listing.counts.emplace(m[1].str(), m[2].str()).second) << "twice: " << lines[at];
    }
    ADD_FAILURE() << "no total line";
    return listing;
}

const std::vector<std::string> START_ROOT_MOVES = {
    "a2 a3", "a2 a4", "b2 b3", "b2 b4", "c2 c3", "c2 c4", "d2 d3", "d2 d4", "e2 e3",  "e2 e4",
    "f2 f3", "f2 f4", "g2 g3", "g2 g4", "h2 h3", "h2 h4", "Nb1 a3", "Nb1 c3", "Ng1 f3", "Ng1 h3",
};

TEST(PerftCommand, StartPositionToDepthFour) {
    std::vector<std::string> lines = replyLines("perft 4\n");
    size_t at = 0;
    EXPECT_EQ(tableCounts(lines, at, 4), (std::vector<std::string>{"20", "400", "8.902", "197.281"}));
    expectPerftTotal(lines, at, 4);
    EXPECT_EQ(at, lines.size());
}

TEST(PerftCommand, DivideSplitsTheCountByRootMove) {
    struct Case {
        int depth;
        const char* each;
        const char* total;
    };
    const Case cases[] = {
        {1, "1", "Total Nodes of 20 moves : 20"},
        {2, "20", "Total Nodes of 20 moves : 400"},
        {-1, "0", "Total Nodes of 20 moves : 0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = replyLines("divide " + std::to_string(c.depth) + "\n");
        size_t at = 0;
        DivideListing listing = divideListing(lines, at);
        EXPECT_EQ(at, lines.size());
        EXPECT_EQ(listing.total, c.total);
        std::vector<std::string> moves;
        for (const auto& [move, count] : listing.counts) {
            moves.push_back(move);
            EXPECT_EQ(count, c.each) << move << " at depth " << c.depth;
        }
        std::vector<std::string> expected = START_ROOT_MOVES;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(moves, expected) << "depth " << c.depth;
    }
}

// Kiwipete's divide at depth 2 has published counts per root move that sum
// to 2.039, including both castling moves and the captures.
TEST(PerftCommand, DivideWritesCastlingAndCaptures) {
    std::vector<std::string> lines = replyLines("position fen " + KIWIPETE + "\ndivide 2\n");
    size_t at = 0;
    DivideListing listing = divideListing(lines, at);
    EXPECT_EQ(listing.total, "Total Nodes of 48 moves : 2.039");
    EXPECT_EQ(listing.counts["O-O"], "43");
    EXPECT_EQ(listing.counts["O-O-O"], "43");
    EXPECT_EQ(listing.counts["Qf3xf6"], "39");
    EXPECT_EQ(listing.counts["d5xe6"], "46");
    EXPECT_EQ(listing.counts["Ne5xf7"], "44");
    EXPECT_EQ(listing.counts["g2xh3"], "43");
}

TEST(PerftCommand, KiwipeteToDepthThree) {
    std::vector<std::string> lines = replyLines("position fen " + KIWIPETE + "\nperft 3\n");
    size_t at = 0;
    EXPECT_EQ(tableCounts(lines, at, 3), (std::vector<std::string>{"48", "2.039", "97.862"}));
    expectPerftTotal(lines, at, 3);
    EXPECT_EQ(at, lines.size());
}

// The published counts of the standard perft positions, through both
// counters, from the data file: perft and perftTT must agree with them.
TEST(PerftCommand, StandardPositionsWithAndWithoutTheCache) {
    std::ifstream file(std::string(QEL_TEST_DATA) + "/perft-standard.epd");
    ASSERT_TRUE(file.is_open());
    constexpr int DEPTH = 3;
    int positions = 0;
    for (std::string record; std::getline(file, record);) {
        if (record.empty()) continue;
        std::string fen = record.substr(0, record.find(" ;"));
        std::vector<std::string> expected;
        for (int d = 1; d <= DEPTH; ++d) {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(record, m, std::regex(";D" + std::to_string(d) + " ([0-9]+)"))) << record;
            std::string digits = m[1].str(), grouped;
            for (size_t i = 0; i < digits.size(); ++i) {
                if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
                grouped += digits[i];
            }
            expected.push_back(grouped);
        }

        std::string depth = std::to_string(DEPTH);
        std::vector<std::string> lines =
            replyLines("position fen " + fen + "\nperft " + depth + "\nperftTT " + depth + "\n");
        size_t at = 0;
        EXPECT_EQ(tableCounts(lines, at, DEPTH), expected) << fen;
        expectPerftTotal(lines, at, DEPTH);
        EXPECT_EQ(tableCounts(lines, at, DEPTH), expected) << "perftTT: " << fen;
        ASSERT_LT(at, lines.size());
        EXPECT_TRUE(std::regex_match(lines[at], std::regex("TT Entries : [0-9.]+"))) << lines[at];
        ++positions;
    }
    EXPECT_EQ(positions, 7);
}

// A second run of perftTT on the same position meets only positions the
// first run has cached (one entry per key, holding the depth stored last),
// so it takes no new entries, and its counts are unchanged. The three
// spellings of the command are one command.
TEST(PerftCommand, PerftTTReusesItsEntries) {
    for (const char* word : {"perftTT", "perfttt", "ttperft"}) {
        std::string command = std::string(word) + " 5\n";
        std::vector<std::string> lines = replyLines(command + command + "perft 2\n");
        const std::vector<std::string> expected = {"20", "400", "8.902", "197.281", "4.865.609"};
        size_t at = 0;
        EXPECT_EQ(tableCounts(lines, at, 5), expected) << word;
        ASSERT_LT(at, lines.size());
        std::string firstEntries = lines[at++];
        EXPECT_TRUE(std::regex_match(firstEntries, std::regex("TT Entries : [1-9][0-9.]*"))) << firstEntries;
        EXPECT_EQ(tableCounts(lines, at, 5), expected) << word;
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at++], firstEntries);
        // The board is back where it was.
        EXPECT_EQ(tableCounts(lines, at, 2), (std::vector<std::string>{"20", "400"})) << word;
    }
}

// The counters make and take back every move: the position afterwards is
// the one before.
TEST(PerftCommand, CountersLeaveTheBoardAsTheyFoundIt) {
    std::vector<std::string> lines =
        replyLines("position fen " + KIWIPETE + "\nperft 3\ndivide 3\nperftTT 3\nperft 1\n");
    size_t at = 0;
    tableCounts(lines, at, 3);
    expectPerftTotal(lines, at, 3);
    DivideListing listing = divideListing(lines, at);
    EXPECT_EQ(listing.total, "Total Nodes of 48 moves : 97.862");
    tableCounts(lines, at, 3);
    ++at;  // TT Entries
    EXPECT_EQ(tableCounts(lines, at, 1), (std::vector<std::string>{"48"}));
}

// In check only the evasions count: after 1. e4 e5 2. Bb5 d5?? Black has
// c6, Nc6, Nd7, Bd7, Qd7 and Ke7.
TEST(PerftCommand, InCheckOnlyEvasionsCount) {
    std::vector<std::string> lines =
        replyLines("position fen rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3\ndivide 1\n");
    size_t at = 0;
    DivideListing listing = divideListing(lines, at);
    EXPECT_EQ(listing.total, "Total Nodes of 6 moves : 6");
    std::vector<std::string> moves;
    for (const auto& entry : listing.counts) moves.push_back(entry.first);
    EXPECT_EQ(moves, (std::vector<std::string>{"Bc8 d7", "Ke8 e7", "Nb8 c6", "Nb8 d7", "Qd8 d7", "c7 c6"}));
}

// Fixed replies: the usage lines, the refusal of depths beyond the move
// lists, and negative depths, which count nothing.
TEST(PerftCommand, UsageRefusalsAndNegativeDepths) {
    const std::pair<const char*, const char*> cases[] = {
        {"perft", "usage: perft <depth>"},
        {"perft 0", "usage: perft <depth>"},
        {"perft x", "usage: perft <depth>"},
        {"perft  4", "usage: perft <depth>"},
        {"perftTT", "usage: perftTT <depth>"},
        {"perfttt 0", "usage: perftTT <depth>"},
        {"ttperft abc", "usage: perftTT <depth>"},
        {"divide", "usage: divide <depth>"},
        {"divide 0", "usage: divide <depth>"},
        {"perft 128", "Depth must be at most 127 !"},
        {"perftTT 200", "Depth must be at most 127 !"},
        {"divide 99999999999", "Depth must be at most 127 !"},
        {"perft -2", "perft        Nodes    Time\n\n Perft 1 - -2 executed in 0 sec  (0.00 Mnps)"},
        {"perftTT -1", "perft        Nodes    Time\nTT Entries : 0"},
        {"perft -2147483648", "perft        Nodes    Time\n\n Perft 1 - -2147483648 executed in 0 sec  (0.00 Mnps)"},
        {"perftTT -99999999999", "perft        Nodes    Time\nTT Entries : 0"},
    };
    for (auto [command, reply] : cases) {
        EngineRun run = runEngine(std::string(command) + "\nquit\n");
        EXPECT_EQ(run.output, BANNER + "\n" + reply + "\n") << command;
        EXPECT_EQ(run.exitCode, 0) << command;
    }

    // A negative divide depth, the lowest one included, gives a zero line per
    // root move.
    for (const char* command : {"divide -1", "divide -2147483648"}) {
        const std::vector<std::string> lines = replyLines(std::string(command) + "\n");
        ASSERT_EQ(lines.size(), START_ROOT_MOVES.size() + 1) << command;
        std::vector<std::string> expected, got(lines.begin(), lines.end() - 1);
        for (const std::string& move : START_ROOT_MOVES) expected.push_back(move + "  : 0");
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << command;
        EXPECT_EQ(lines.back().rfind("Total Nodes of 20 moves : 0, Time : ", 0), 0u) << command;
    }
}

}  // namespace
